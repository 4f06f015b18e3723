#!/usr/bin/env bash
# The benchmarks in one command: builds the default (RelWithDebInfo) build in build-bench and
# prints the table of whole runs of the program against the floor on stores
# of 0 to 4,000,000 records, the empty store against a minimal program, and
# 256 runs at once (bench/run_bench.cc). --quick stops at 100,000 records.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VISITLOG_BENCH_BUILD:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVISITLOG_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target visitlog floor minimal_open run_bench >/dev/null
"$build/run_bench" "$@"
