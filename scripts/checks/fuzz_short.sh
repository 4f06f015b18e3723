#!/usr/bin/env bash
# Short fuzz runs: every libFuzzer harness for about 15 seconds on its seed
# corpus, all at once, so the check takes about 15 seconds (scripts/fuzz.sh
# does the work; longer runs by hand with
# scripts/fuzz.sh 600). Ends with "fuzz_short: N passed, M failed".
set -uo pipefail
cd "$(dirname "$0")/../.."
source scripts/need-packages.sh
need_packages clang libclang-rt-14-dev
seconds=${VISITLOG_FUZZ_SECONDS:-15}
output=$(scripts/fuzz.sh "$seconds" 2>&1)
status=$?
echo "$output" | grep -v '^fuzz: '
summary=$(echo "$output" | grep '^fuzz: ' | tail -1)
if [ -z "$summary" ]; then
  echo "$output" | tail -30
  echo "fuzz_short: 0 passed, 1 failed"
  exit 1
fi
echo "fuzz_short: ${summary#fuzz: }"
exit $status
