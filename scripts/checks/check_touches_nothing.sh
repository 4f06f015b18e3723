#!/usr/bin/env bash
# visitlog --check touches nothing, shown from outside the program on sound
# and hostile boards: strace sees no open for writing or creating and no
# call that changes a file, a lock or a lease; inotifywait sees no file of
# the board written, made, moved, removed or changed; a read lease and a
# write lease held by another process on board files are not broken.
# Ends with "check_touches_nothing: N passed, M failed".
set -uo pipefail
cd "$(dirname "$0")/../.."
source scripts/need-packages.sh
need_packages cmake ninja-build g++ strace inotify-tools python3

label=check_touches_nothing
cmake --preset default >/dev/null && cmake --build --preset default --target visitlog make_sample_board >/dev/null ||
  { echo "$label: build failed"; exit 1; }
program=$PWD/build/visitlog
work=$(mktemp -d /tmp/visitlog-check-XXXXXX)
chmod 0755 "$work"  # the board's account below reaches its board
holder_pid=
watch_pid=
cleanup() {
  [ -n "$holder_pid" ] && kill "$holder_pid" 2>/dev/null
  [ -n "$watch_pid" ] && kill "$watch_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "ok   $1"; }
fail() { failed=$((failed + 1)); echo "FAIL $1"; shift; printf '     %s\n' "$@"; }

# Every call that makes, changes or removes a file, or takes a lock or a lease.
traced=open,openat,openat2,creat,truncate,ftruncate,unlink,unlinkat,rename,renameat,renameat2
traced=$traced,mkdir,mkdirat,rmdir,chmod,fchmod,fchmodat,chown,fchown,fchownat,lchown,fcntl,flock
traced=$traced,utimensat,link,linkat,symlink,symlinkat,mknod,mknodat
# What of it changes anything: an open that may write or create, a lock or
# a lease taken, or any of the calls that change files.
forbidden='O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|F_SETLEASE|F_OFD_SETLK|F_SETLK|F_SETLKW|LOCK_EX|LOCK_SH'
forbidden="$forbidden|^[0-9]+ +(creat|truncate|ftruncate|unlink|unlinkat|rename|renameat|renameat2"
forbidden="$forbidden|mkdir|mkdirat|rmdir|chmod|fchmod|fchmodat|chown|fchown|fchownat|lchown"
forbidden="$forbidden|utimensat|link|linkat|symlink|symlinkat|mknod|mknodat)\("

# A lease holder: a read lease on $1, a write lease on $2; says "taken",
# then on its input's end whether any lease was broken.
lease_holder() {
  python3 -c '
import fcntl, os, signal, sys
F_SETLEASE = 1024
broken = []
signal.signal(signal.SIGIO, lambda *_: broken.append(1))
read_fd = os.open(sys.argv[1], os.O_RDONLY)
write_fd = os.open(sys.argv[2], os.O_RDONLY)
fcntl.fcntl(read_fd, F_SETLEASE, fcntl.F_RDLCK)
fcntl.fcntl(write_fd, F_SETLEASE, fcntl.F_WRLCK)
print("taken", flush=True)
sys.stdin.read()
print("broken" if broken else "kept", flush=True)
' "$@"
}

# check_board NAME SETUP [USER]: makes a sample board, runs SETUP in its
# home, then --check in node 1 under strace and inotifywait.
check_board() {
  local name=$1 setup=$2 user=${3:-}
  local tree=$work/$name
  mkdir -p "$tree"
  build/make_sample_board "$tree" >/dev/null || { fail "$name: no sample board"; return; }
  (cd "$tree/WC" && eval "$setup") || { fail "$name: setup failed"; return; }
  [ -n "$user" ] && chown -R "$user" "$tree" && eval "${4:-true}"
  local events=$work/$name.events trace=$work/$name.strace
  inotifywait -m -r -e modify,attrib,close_write,create,delete,moved_to,moved_from,delete_self \
    --format '%e %w%f' "$tree" >"$events" 2>"$work/$name.watch" &
  watch_pid=$!
  for _ in $(seq 200); do
    grep -q "Watches established" "$work/$name.watch" 2>/dev/null && break
    sleep 0.05
  done
  local as=()
  [ -n "$user" ] && as=(-u "$(id -nu "$user")")
  local out
  out=$(cd "$tree/WC/NODES/NODE1" &&
    timeout 30 strace "${as[@]}" -f -qq -e trace="$traced" -o "$trace" "$program" --check TODAY 2>&1)
  local status=$?
  sleep 0.3
  kill "$watch_pid" 2>/dev/null
  wait "$watch_pid" 2>/dev/null
  watch_pid=
  if [ "$status" -gt 1 ]; then
    fail "$name: the check ended with $status" "$out"
  else
    pass "$name: the check ran (exit status $status)"
  fi
  local bad
  [ -s "$trace" ] || { fail "$name: strace left no trace"; return; }
  bad=$(grep -E "$forbidden" "$trace" | grep -v -E '"/(dev|proc|etc|usr|lib)[/"]' | grep -v -E 'F_GETFL|F_SETFL|F_SETFD|F_GETFD')
  if [ -z "$bad" ]; then
    pass "$name: strace shows no write, creation, lock or lease"
  else
    fail "$name: strace shows a change" "$bad"
  fi
  if [ -s "$events" ]; then
    fail "$name: inotifywait saw the board change" "$(cat "$events")"
  else
    pass "$name: inotifywait saw no change"
  fi
  last_out=$out
}

last_out=
check_board sound true
check_board without_store "rm DATA/VISITLOG.DAT"
# Something else in the board files' places: a FIFO as DOOR.SYS and as the
# store, a directory as the display file and as the exclusion list.
check_board odd_files "rm NODES/NODE1/DOOR.SYS DATA/VISITLOG.DAT VISITLOG.NOT &&
  mkfifo NODES/NODE1/DOOR.SYS DATA/VISITLOG.DAT && mkdir DISPLAY/C0/TODAY.BBS VISITLOG.NOT"
if [ "$(id -u)" -eq 0 ]; then
  # The board's account may not write: root's store and display directory.
  check_board denied "printf 'old\r\n' >DISPLAY/C0/TODAY.BBS" 65534 \
    'chown 0:0 "$tree/WC/DATA/VISITLOG.DAT" "$tree/WC/DISPLAY/C0" "$tree/WC/DISPLAY/C0/TODAY.BBS" &&
     chmod 0644 "$tree/WC/DATA/VISITLOG.DAT" "$tree/WC/DISPLAY/C0/TODAY.BBS" &&
     chmod 0755 "$tree/WC/DISPLAY/C0"'
  if grep -q "PROBLEM: every run now ends with the error-line report 10020" <<<"$last_out"; then
    pass "denied: the store the account may only read is a problem"
  else
    fail "denied: no problem for the store" "$last_out"
  fi
fi

# Leases another process holds: a read lease on the store (a run's open for
# writing would break it) and a write lease on the user file (any open
# would). The check leaves both alone.
tree=$work/leased
mkdir -p "$tree" && build/make_sample_board "$tree" >/dev/null
coproc LEASES { lease_holder "$tree/WC/DATA/VISITLOG.DAT" "$tree/WC/DATA/ALLUSERS.DAT"; }
holder_pid=$LEASES_PID
read -r -t 10 taken <&"${LEASES[0]}"
if [ "${taken:-}" != taken ]; then
  fail "leased: the holder took no lease (leases not available here?)"
else
  out=$(cd "$tree/WC/NODES/NODE1" && timeout 30 "$program" --check TODAY 2>&1)
  eval "exec ${LEASES[1]}>&-"
  read -r -t 10 verdict <&"${LEASES[0]}"
  if [ "${verdict:-}" = kept ]; then
    pass "leased: no lease was broken"
  else
    fail "leased: a lease was broken (${verdict:-no answer})" "$out"
  fi
  if grep -q "NOTE: VISITLOG.DAT is held by another process now" <<<"$out" &&
    grep -q "NOTE: ALLUSERS.DAT is held by another process now" <<<"$out"; then
    pass "leased: both holds are told"
  else
    fail "leased: the holds are not told" "$out"
  fi
fi
wait "$holder_pid" 2>/dev/null
holder_pid=

echo "$label: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
