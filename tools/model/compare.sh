#!/usr/bin/env bash
# Whole runs of visitlog on random boards against an independent model of
# the program's behaviour (tools/model/README.md).
#
#   tools/model/compare.sh [CASES [SEED]]      default: 300 cases of seed 1
#
# Builds the default preset's binary, runs the cases in parallel on
# faketime's clock and ends with "model_compare: N passed, M failed"; each
# differing case is printed with the command that reruns it and keeps its
# board tree.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/need-packages.sh
need_packages faketime python3

cases=${1:-300}
seed=${2:-1}
cmake --preset default >/dev/null
cmake --build --preset default --target visitlog >/dev/null
exec python3 tools/model/run_compare.py --binary build/visitlog --seed "$seed" --cases "$cases" --quiet
