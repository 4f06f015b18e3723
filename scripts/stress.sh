#!/usr/bin/env bash
# Multi-node stress with tools/stress_nodes: real runs of the program started
# at once on one board, the store checked after every round (no caller of a
# completed run lost, none twice, the count within the file, the right day),
# on today's store, with runs killed by SIGKILL, across a change of day
# (faketime), and with the display file read while it is rewritten.
#
#   scripts/stress.sh [nodes] [rounds]     (default 64 nodes, 20 rounds)
#
# Ends with "stress: N passed, M failed" (one per mode). VISITLOG_STRESS_BUILD
# names the build directory (default: build, the default preset).
set -uo pipefail
cd "$(dirname "$0")/.."
nodes=${1:-64}
rounds=${2:-20}
label=${VISITLOG_STRESS_LABEL:-stress}
build=${VISITLOG_STRESS_BUILD:-build}
if [ "$build" = build ]; then
  cmake --preset default >/dev/null && cmake --build --preset default --target visitlog stress_nodes >/dev/null ||
    { echo "$label: build failed"; exit 1; }
fi
passed=0
failed=0
run_mode() {
  local name=$1
  shift
  local log
  log=$("$build/stress_nodes" --nodes "$nodes" --rounds "$rounds" "$@" 2>&1)
  local status=$?
  local last
  last=$(echo "$log" | tail -1)
  if [ $status -eq 0 ]; then
    passed=$((passed + 1))
    echo "$label $name: $last"
  else
    failed=$((failed + 1))
    echo "$label $name: FAILED"
    echo "$log" | grep -v ' 0 missing, 0 twice, 0 unknown, 0 reports$' | tail -20
  fi
  echo "$log" | grep '^display reads:' | sed "s/^/$label $name: /"
}
run_mode today
run_mode killed --kill-some
run_mode day-change --day-change --readers 4
run_mode day-change-killed --day-change --kill-some --readers 2
echo "$label: $passed passed, $failed failed"
[ $failed -eq 0 ]
