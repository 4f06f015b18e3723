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
#
#   scripts/checks/smb_nodes.sh [race seconds]   (default 60; the other
#                                                shares' races a half and a
#                                                third of it)
#
# Ends with "smb_nodes: N passed, M failed".
set -uo pipefail
cd "$(dirname "$0")/../.."
source scripts/need-packages.sh
label=smb_nodes
race_seconds=${1:-60}

# Samba's server, and impacket for the Windows nodes' side of the wire: a
# Debian-packaged SMB2 client library that lets a request be built field by
# field (smbclient and the kernel's cifs client choose their own access,
# share and lock parameters), with Debian's Python 3.
need_packages cmake ninja-build g++ faketime samba python3-impacket ||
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
conf="$work/smb.conf"
cat >"$conf" <<EOF
[global]
  server role = standalone server
  netbios name = VISITLOGCHECK
  smb ports = $port
  interfaces = 127.0.0.1
  bind interfaces only = yes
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
trap stop_smbd EXIT
trap 'stop_smbd; exit 1' INT TERM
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

started=$SECONDS
run_step "board matrix" board matrix
run_step "board runs" board runs
run_step "board race" board race --seconds "$race_seconds"
run_step "board midnight race" board race --midnight --seconds $((race_seconds / 2))
run_step "kernel matrix" kernel --oplock matrix
run_step "kernel runs" kernel --oplock runs --oplock-readers
run_step "kernel race" kernel race --seconds $((race_seconds / 2))
run_step "nolock race" nolock race --seconds $((race_seconds / 3)) --expect-loss
echo "$label: $((SECONDS - started)) s against the server"
stop_smbd
echo "$label: $passed passed, $failed failed"
[ $failed -eq 0 ]
