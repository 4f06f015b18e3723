#!/usr/bin/env bash
# Windows nodes beside Linux nodes, through Wine: the Windows builds (64-bit
# and, where it builds, 32-bit) against the Linux build on alike sample
# boards (every file of the board tree, the reports and the failure numbers
# the same), the share checks between Linux and Windows processes holding
# the same file, and mixed rounds of 32 nodes at once on one board, half of
# them Windows, on today's store, on no store, across a change of day and
# with runs of both kinds killed.
#
#   scripts/checks/windows_nodes.sh [nodes] [rounds]   (default 32 nodes, 3 rounds)
#
# Ends with "windows_nodes: N passed, M failed". The Wine prefix is private,
# under build-win64/, with a wineserver kept running while the check runs.
set -uo pipefail
cd "$(dirname "$0")/../.."
source scripts/need-packages.sh
nodes=${1:-32}
rounds=${2:-3}
label=${VISITLOG_WINDOWS_LABEL:-windows_nodes}

# The 32-bit Wine and faketime's 32-bit library come from the i386 architecture.
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
fi
need_packages cmake ninja-build g++ faketime g++-mingw-w64-x86-64-posix \
  g++-mingw-w64-i686-posix googletest wine wine64 wine32:i386 libfaketime:i386

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "$label $1: $2"; }
fail() { failed=$((failed + 1)); echo "$label $1: FAILED"; }

cmake --preset default >/dev/null &&
  cmake --build --preset default -j4 --target visitlog hold_file compare_hosts stress_nodes >/dev/null ||
  { echo "$label: Linux build failed"; echo "$label: 0 passed, 1 failed"; exit 1; }
arches=()
for arch in win64 win32; do
  if cmake --preset "$arch" >/dev/null 2>&1 &&
    cmake --build --preset "$arch" -j4 --target visitlog hold_file >/dev/null 2>&1; then
    arches+=("$arch")
  elif [ "$arch" = win64 ]; then
    fail "build ($arch)"
  else
    echo "$label: no $arch build here; the 32-bit checks are left out"
  fi
done
[ ${#arches[@]} -gt 0 ] || { echo "$label: $passed passed, $failed failed"; exit 1; }

export WINEPREFIX="$PWD/build-win64/wine-nodes-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer while the prefix is made
mkdir -p "$WINEPREFIX"
# The prefix is made once; then one wineserver serves every Wine process of
# the check (each start is short then) and ends with it. The server and
# Wine's services get no pipe of ours to hold open. One program runs alone
# first: Wine starts its services with it.
# (Making it ends only when its server does: until then Wine is still setting
# the prefix up, and every program started meanwhile is slow.)
if [ ! -e "$WINEPREFIX/system.reg" ]; then
  timeout 180 wineboot -i </dev/null >/dev/null 2>&1
  timeout 180 wineserver -w
fi
# Once made, the prefix is not brought up to date behind a run's back (an
# update started by a run would hold that run's output open).
echo disable >"$WINEPREFIX/.update-timestamp"
wineserver -p </dev/null >/dev/null 2>&1
trap 'wineserver -k 2>/dev/null' EXIT
timeout 60 wine cmd.exe /c exit </dev/null >/dev/null 2>&1

# run_step NAME COMMAND...: one counted step, bounded in time; its last line
# is shown, and on failure the lines that tell why.
run_step() {
  local name=$1
  shift
  local log status
  log=$(timeout 300 "$@" 2>&1)
  status=$?
  if [ $status -eq 0 ]; then
    pass "$name" "$(echo "$log" | tail -1)"
  else
    fail "$name"
    echo "$log" | grep -v -e '^same:' -e '^share: .*: \(held\|refused 70\)$' \
      -e ' 0 missing, 0 twice, 0 unknown, 0 reports$' -e ' 0 reports; second kind' | tail -30
  fi
}

for arch in "${arches[@]}"; do
  if [ "$arch" = win64 ]; then
    loader=/usr/lib/wine/wine64
    clock=()
  else
    # faketime does not reach Debian's 32-bit Wine (it reads the clock through
    # the 64-bit time calls), so its comparisons run at the host's minute and
    # its mixed rounds leave the change of day out.
    loader=/usr/lib/wine/wine
    clock=(--real-clock)
  fi
  windows="$loader build-$arch/visitlog.exe"
  run_step "$arch compare" build/compare_hosts --first build/visitlog --second "$windows" \
    --second-holder "$loader build-$arch/hold_file.exe" "${clock[@]}"
  mixed=(build/stress_nodes --nodes "$nodes" --rounds "$rounds" --second-program "$windows")
  run_step "$arch mixed today" "${mixed[@]}"
  run_step "$arch mixed no-store" "${mixed[@]}" --no-store
  run_step "$arch mixed killed" "${mixed[@]}" --kill-some
  if [ "$arch" = win64 ]; then
    run_step "$arch mixed day-change" "${mixed[@]}" --day-change --readers 2
    run_step "$arch mixed day-change-killed" "${mixed[@]}" --day-change --kill-some
  fi
done
echo "$label: $passed passed, $failed failed"
[ $failed -eq 0 ]
