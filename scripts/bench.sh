#!/usr/bin/env bash
# The benchmarks in one command: builds the default (RelWithDebInfo) build in
# build-bench and prints the table of whole runs of the program against the
# floor and the physical floor on stores of 0 to 4,000,000 records, the empty
# store against a minimal program, and 256 runs at once (bench/run_bench.cc);
# then normal (screen) mode against quiet mode in a pseudo-terminal, the
# allocations of both and how soon ESC ends a long run
# (bench/console_bench.cc); then the instructions of one whole run of a
# million records against the floor's, as callgrind counts them, the same
# figure on every run (bench/run_instructions.cc). --quick uses smaller
# stores.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/need-packages.sh
need_packages valgrind
build=${VISITLOG_BENCH_BUILD:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVISITLOG_TESTS=OFF \
  -DVISITLOG_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target visitlog floor physical_floor minimal_open \
  minimal_run run_bench console_bench run_instructions count_allocations >/dev/null
"$build/run_bench" "$@"
"$build/console_bench" "$@"
records=1000000
[ "${1:-}" = --quick ] && records=100000
"$build/run_instructions" --records "$records"
