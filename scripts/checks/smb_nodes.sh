#!/usr/bin/env bash
# Nodes on several machines through a real SMB file server. A private Samba
# server (smbd in the foreground with its own configuration, port and state
# under build-smb/smb-nodes/, stopped by its process id at the end) shares sample
# boards; Windows nodes are stood in for on the wire by tools/smb_node.py,
# which sends the SMB2 CREATE and LOCK requests that the program's
# CreateFileW and LockFileEx become, with the parameters hold_file
# prints from the program's own table; Linux nodes run the real program and
# hold_file on the server's directory. On each share:
#
#   board    oplocks = no (what the sysop's guide recommends): the mode
#            matrix both ways for the store and the display file, whole runs
#            against a Windows node holding the store, letting it go, and
#            holding the display file, and a race of Linux and Windows nodes;
#            then the race again with the Linux nodes' clocks across midnight
#            (20 seconds apart, one a day ahead and one a day behind for a few
#            rounds): every caller in exactly one of the store and the days
#            kept beside it, none twice in any file
#   kernel   kernel oplocks = yes, Windows nodes asking for batch oplocks:
#            the same, and whole runs while a Windows node reads each board
#            file under an oplock the run's open must break
#   nolock   posix locking = no, the control: the race must lose callers
#   cut      on the board share, a Windows node on another machine (a
#            network namespace of the check's own, joined by a veth pair)
#            holds the store, then nftables drops all its packets: with the
#            guide's socket options (TCP keepalive after 20 s, 3 probes 5 s
#            apart) the server lets its lock go and the next Linux run
#            records within 60 s
#
#   scripts/checks/smb_nodes.sh [race seconds]   (default 60; the other
#                                                shares' races a half and a
#                                                third of it)
#
# SMB_NODES_STEPS="board midnight race,board cut" runs only the steps named
# (as they are printed), on boards of their own as always.
#
# Ends with "smb_nodes: N passed, M failed".
set -uo pipefail
cd "$(dirname "$0")/../.."
source scripts/need-packages.sh
label=smb_nodes
race_seconds=${1:-60}
only_steps=${SMB_NODES_STEPS:-}
# Whether step NAME is to run: all of them, or those SMB_NODES_STEPS names.
wanted() { [ -z "$only_steps" ] || [[ ",$only_steps," == *",$1,"* ]]; }

# Samba's server, and impacket for the Windows nodes' side of the wire: a
# Debian-packaged SMB2 client library that lets a request be built field by
# field (smbclient and the kernel's cifs client choose their own access,
# share and lock parameters), with Debian's Python 3.
need_packages cmake ninja-build g++ faketime samba python3-impacket iproute2 nftables bc ||
  { echo "$label: 0 passed, 1 failed"; exit 1; }
python=/usr/bin/python3
faketime_lib=""
for candidate in /usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 \
  /usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1; do
  [ -e "$candidate" ] && { faketime_lib=$candidate; break; }
done

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "$label $1: $2"; }
fail() { failed=$((failed + 1)); echo "$label $1: FAILED"; }

# A build directory of its own: the check runs under a lock of its own,
# beside other checks that rebuild build/.
build="$PWD/build-smb"
cmake --preset default -B "$build" >/dev/null &&
  cmake --build "$build" -j4 --target visitlog hold_file make_sample_board >/dev/null ||
  { echo "$label: build failed"; echo "$label: 0 passed, 1 failed"; exit 1; }

# smbd needs root to serve a user's files as that user.
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
user=$(id -un)
password="check-$$-$RANDOM"
work="$build/smb-nodes"
$sudo rm -rf "$work"
mkdir -p "$work"/{lock,state,cache,private,pid,ncalrpc}
port=$($python -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

for share in board kernel nolock; do
  "$build/make_sample_board" "$work/$share" --nodes 16 >/dev/null ||
    { echo "$label: no sample board"; echo "$label: 0 passed, 1 failed"; exit 1; }
done
# A second machine for the cut connection: a network namespace of the
# check's own, joined to this one by a veth pair, whose packets nftables
# can drop. Removed at the end (with it, the pair).
cut_ns="visitlog-cut-$$"
cut_host=10.253.213.1
cut_client=10.253.213.2
cut_link="vlc$$"
cut_link=${cut_link:0:11}
$sudo ip netns add "$cut_ns" &&
  $sudo ip link add "${cut_link}h" type veth peer name "${cut_link}c" &&
  $sudo ip link set "${cut_link}c" netns "$cut_ns" &&
  $sudo ip addr add "$cut_host/30" dev "${cut_link}h" && $sudo ip link set "${cut_link}h" up &&
  $sudo ip netns exec "$cut_ns" ip addr add "$cut_client/30" dev "${cut_link}c" &&
  $sudo ip netns exec "$cut_ns" ip link set "${cut_link}c" up &&
  $sudo ip netns exec "$cut_ns" ip link set lo up ||
  { echo "$label: no network namespace for the cut connection"; $sudo ip netns del "$cut_ns" 2>/dev/null;
    echo "$label: 0 passed, 1 failed"; exit 1; }
cut_holder=""
remove_cut_ns() {  # the holder ended first: a namespace lives while a process is in it
  [ -n "$cut_holder" ] && $sudo kill "$cut_holder" 2>/dev/null && wait "$cut_holder" 2>/dev/null
  $sudo ip netns del "$cut_ns" 2>/dev/null
  $sudo ip link del "${cut_link}h" 2>/dev/null
  return 0
}

# Node 1's call as the sample made it, for the cut connection's runs.
cp "$work/board/WC/NODES/NODE1/DOOR.SYS" "$work/cut-door.sys"
conf="$work/smb.conf"
cat >"$conf" <<EOF
[global]
  server role = standalone server
  netbios name = VISITLOGCHECK
  smb ports = $port
  interfaces = 127.0.0.1 $cut_host
  bind interfaces only = yes
  # What the sysop's guide gives for a client whose connection is cut:
  # TCP keepalive after 20 s idle, 3 probes 5 s apart (TCP_NODELAY is
  # Samba's own default, which the setting would otherwise replace).
  socket options = TCP_NODELAY SO_KEEPALIVE TCP_KEEPIDLE=20 TCP_KEEPINTVL=5 TCP_KEEPCNT=3
  disable netbios = yes
  lock directory = $work/lock
  state directory = $work/state
  cache directory = $work/cache
  private dir = $work/private
  pid directory = $work/pid
  ncalrpc dir = $work/ncalrpc
  passdb backend = tdbsam:$work/private/passdb.tdb
  log file = $work/smbd.log
  log level = 1
  load printers = no
  printcap name = /dev/null
  disable spoolss = yes
  registry shares = no
  usershare path =
  map to guest = never
[board]
  path = $work/board
  read only = no
  oplocks = no
[kernel]
  path = $work/kernel
  read only = no
  kernel oplocks = yes
[nolock]
  path = $work/nolock
  read only = no
  posix locking = no
EOF
# The check's own user, in the server's private password database.
if ! said=$(printf '%s\n%s\n' "$password" "$password" |
  $sudo smbpasswd -c "$conf" -s -a "$user" 2>&1); then
  echo "$label: smbpasswd failed: $said"
  echo "$label: 0 passed, 1 failed"
  exit 1
fi

# In its own process group (smbd's default), which it signals as it ends.
$sudo smbd --foreground --debug-stdout -s "$conf" </dev/null >"$work/smbd.out" 2>&1 &
smbd_pid=$!
# Whether process PID is still one of this server's (running, not a zombie,
# and an smbd: an id that has ended may be reused).
alive_smbd() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  [[ $stat == *"(smbd"* ]] && [ "$(echo "$stat" | sed 's/.*) //' | cut -d' ' -f1)" != Z ]
}
# Stopped by its id; its helper processes (its children) end with it, and
# any still there after a few seconds are ended by theirs.
stop_smbd() {
  [ -n "$smbd_pid" ] || return 0
  local children
  children=$(pgrep -P "$smbd_pid" 2>/dev/null | tr '\n' ' ')
  $sudo kill -TERM "$smbd_pid" 2>/dev/null
  for _ in $(seq 50); do
    alive_smbd "$smbd_pid" || break
    sleep 0.1
  done
  alive_smbd "$smbd_pid" && $sudo kill -KILL "$smbd_pid" 2>/dev/null
  wait "$smbd_pid" 2>/dev/null
  for child in $children; do
    for _ in $(seq 30); do
      alive_smbd "$child" || break
      sleep 0.1
    done
    alive_smbd "$child" && $sudo kill -KILL "$child" 2>/dev/null
  done
  smbd_pid=""
  local left=0
  for child in $children; do alive_smbd "$child" && left=$((left + 1)); done
  echo "$label: smbd stopped, $left of its processes left running"
}
trap 'stop_smbd; remove_cut_ns' EXIT
trap 'stop_smbd; remove_cut_ns; exit 1' INT TERM
ready=0
for _ in $(seq 100); do
  if $python -c "import socket; socket.create_connection(('127.0.0.1', $port), 1)" 2>/dev/null; then
    ready=1
    break
  fi
  [ -e "/proc/$smbd_pid" ] || break
  sleep 0.1
done
if [ $ready -eq 0 ]; then
  echo "$label: smbd did not start; its output:"
  tail -20 "$work/smbd.out"
  echo "$label: 0 passed, 1 failed"
  exit 1
fi
echo "$label: smbd $(smbd --version | sed 's/^Version //') on 127.0.0.1:$port (pid $smbd_pid)"

# run_step NAME SHARE [--oplock] COMMAND...: one counted step of smb_node.py
# on SHARE's board; its figures are shown, and on failure what went wrong.
run_step() {
  local name=$1 share=$2
  shift 2
  wanted "$name" || return 0
  local log status
  log=$(timeout 600 $python tools/smb_node.py --port "$port" --user "$user" \
    --password "$password" --hold-file "$build/hold_file" --visitlog "$build/visitlog" \
    --faketime "$faketime_lib" --log "$work/$share.log" --share "$share" --dir "$work/$share" \
    "$@" 2>&1)
  status=$?
  if [ $status -eq 0 ]; then
    echo "$log" | sed -e '$d' -e "s/^/$label $name: /"
    pass "$name" "$(echo "$log" | tail -1)"
  else
    fail "$name"
    echo "$log" | tail -30
  fi
}

# The cut connection: a Windows node on the other machine holds the store
# for update, then every packet of that machine is dropped (as when its
# cable is pulled or it loses power). The server's smbd keeps the lock until
# its keepalive gives up on the connection; then the next Linux run
# records its caller. Runs of node 1 are started every few seconds, each
# with a call of its own that ended just then, as the board starts them.
now() { date +%s.%N; }
fresh_call() {  # fresh_call N: node 1's DOOR.SYS a call of its own, ended now
  local door="$work/board/WC/NODES/NODE1/DOOR.SYS" at
  at=$(date +%H:%M)
  awk -v n="$1" -v at="$at" 'NR == 10 { $0 = "CUT CALLER " n "\r" } NR == 16 { $0 = (500 + n) "\r" }
    NR == 44 || NR == 45 { $0 = at "\r" } 1' "$work/cut-door.sys" >"$door"
}
store_reader() { "$build/hold_file" "$work/board/WC/DATA/VISITLOG.DAT" reader </dev/null; }
cut_connection() {
  wanted "board cut" || return 0
  local holder cut_at freed="" recorded="" answer log="$work/cut.log"
  $sudo ip netns exec "$cut_ns" timeout 300 $python tools/smb_node.py --host "$cut_host" --port "$port" \
    --user "$user" --password "$password" --hold-file "$build/hold_file" --share board \
    --dir "$work/board" hold WC/DATA/VISITLOG.DAT update >"$work/cut-holder.out" 2>&1 &
  holder=$!
  cut_holder=$holder
  for _ in $(seq 300); do grep -q . "$work/cut-holder.out" && break; sleep 0.1; done
  answer=$(store_reader)
  if ! grep -qx held "$work/cut-holder.out" || [ "$answer" != "refused 70" ]; then
    fail "board cut"
    echo "the other machine's node: $(cat "$work/cut-holder.out"); a Linux reader: $answer"
    $sudo kill "$holder" 2>/dev/null
    return
  fi
  # Two seconds for what the server still sends the holder after the
  # reader's open to be delivered: a connection with data in flight at the
  # cut is given up by TCP's retransmissions (minutes), not the keepalive.
  sleep 2
  $sudo ip netns exec "$cut_ns" nft -f - <<'NFT'
table inet cut {
  chain input { type filter hook input priority 0; policy drop; }
  chain output { type filter hook output priority 0; policy drop; }
}
NFT
  cut_at=$(now)
  sleep 5
  local after_five
  after_five=$(store_reader)
  # A Linux reader tries the store twice a second until it is let go; then
  # node 1's run records a call that ended just then.
  while [ -z "$freed" ] && [ "$(echo "$(now) - $cut_at < 90" | bc)" = 1 ]; do
    if [ "$(store_reader)" = held ]; then
      freed=$(echo "$(now) - $cut_at" | bc)
    else
      sleep 0.5
    fi
  done
  if [ -n "$freed" ]; then
    fresh_call 1
    (cd "$work/board/WC/NODES/NODE1" && VISITLOG_LOG="$log" WCNODEID=1 "$build/visitlog" TODAY -q \
      </dev/null >/dev/null 2>&1)
    grep -qE " \| recorded Cut Caller 1( |;)" "$log" 2>/dev/null && recorded=$(echo "$(now) - $cut_at" | bc)
  fi
  $sudo kill "$holder" 2>/dev/null
  wait "$holder" 2>/dev/null
  printf '%s board cut: 5 s after the cut a Linux reader was %s; the lock was let go after %s s; the next run %s\n' \
    "$label" "$after_five" "$(printf '%.1f' "${freed:-90}")" \
    "${recorded:+recorded its caller $(printf '%.1f' "$recorded") s after the cut}"
  if [ "$after_five" = "refused 70" ] && [ -n "$recorded" ] && [ "$(echo "$recorded <= 60" | bc)" = 1 ]; then
    pass "board cut" "sound: with the keepalive setting the next Linux run recorded within 60 s of the cut"
  else
    fail "board cut"
    tail -5 "$log" 2>/dev/null
  fi
}

started=$SECONDS
run_step "board matrix" board matrix
run_step "board runs" board runs
run_step "board race" board race --seconds "$race_seconds"
run_step "board midnight race" board race --midnight --seconds $((race_seconds / 2))
run_step "kernel matrix" kernel --oplock matrix
run_step "kernel runs" kernel --oplock runs --oplock-readers
run_step "kernel race" kernel race --seconds $((race_seconds / 2))
run_step "nolock race" nolock race --seconds $((race_seconds / 3)) --expect-loss
cut_connection
echo "$label: $((SECONDS - started)) s against the server"
stop_smbd
echo "$label: $passed passed, $failed failed"
[ $failed -eq 0 ]
