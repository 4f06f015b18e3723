#!/usr/bin/env bash
# The program against its independent model (tools/model/README.md): 1,000
# random boards of seed 1, each run by the real binary on faketime's clock
# and compared file by file, with its plain console output and exit status.
# Ends with "model_compare: N passed, M failed".
set -euo pipefail
cd "$(dirname "$0")/../.."
exec tools/model/compare.sh "${VISITLOG_MODEL_CASES:-1000}" 1
