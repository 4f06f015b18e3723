#!/usr/bin/env bash
# Builds the libFuzzer harnesses (fuzz/*_fuzz.cc) with clang in build-fuzz and
# runs them side by side, each for the given number of seconds (default 60)
# on its seed corpus, made from the sample board's builders. A crash, a sanitizer report or an
# input that takes longer than the time-out (a hang) fails the harness; its
# input is kept as build-fuzz/findings/<harness>/crash-... to be turned into
# a regression test under tests/.
#
#   scripts/fuzz.sh [seconds-per-harness] [harness...]
#
# Prints one line per harness and ends with "fuzz: N passed, M failed".
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-60}
shift || true
build=${VISITLOG_FUZZ_BUILD:-$root/build-fuzz}

cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  >"$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "$(nproc)" >"$build.build.log" 2>&1 || { tail -50 "$build.build.log"; exit 1; }

seeds="$build/seeds"
rm -rf "$seeds"
VISITLOG_GOLDEN_BBS="$root/tests/viewer/golden/sample_bulletin.bbs" "$build/make_seeds" "$seeds"

harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  for source in fuzz/*_fuzz.cc; do harnesses+=("$(basename "$source" .cc)"); done
fi

# One harness: runs it and leaves its exit status beside its log.
run_harness() {
  local harness=$1
  local corpus="$build/corpus/$harness"
  local findings="$build/findings/$harness"
  local scratch="$build/tmp/$harness"
  local log="$build/logs/$harness.log"
  mkdir -p "$corpus" "$findings" "$seeds/$harness" "$(dirname "$log")"
  rm -rf "$scratch" && mkdir -p "$scratch"
  # -timeout: one input taking 10 s is a hang; -rss_limit_mb: memory runaway.
  TMPDIR="$scratch" ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/$harness" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=8192 -print_final_stats=1 -artifact_prefix="$findings/" \
    "$corpus" "$seeds/$harness" >"$log" 2>&1
  echo $? >"$log.status"
  rm -rf "$scratch"
}

# The harnesses are independent (each its own corpus, findings and scratch
# directory), so they run side by side: the whole takes about one harness's
# time. VISITLOG_FUZZ_JOBS caps how many run at once (default: all).
jobs=${VISITLOG_FUZZ_JOBS:-${#harnesses[@]}}
running=0
for harness in "${harnesses[@]}"; do
  rm -f "$build/logs/$harness.log.status"
  run_harness "$harness" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

passed=0
failed=0
for harness in "${harnesses[@]}"; do
  log="$build/logs/$harness.log"
  findings="$build/findings/$harness"
  status=$(cat "$log.status" 2>/dev/null || echo 1)
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  if [ "$status" -eq 0 ]; then
    passed=$((passed + 1))
    echo "fuzz $harness: ok, ${runs:-?} inputs in ${seconds}s"
  else
    failed=$((failed + 1))
    echo "fuzz $harness: FAILED (status $status), findings in $findings"
    grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$log" | head -10
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ $failed -eq 0 ]
