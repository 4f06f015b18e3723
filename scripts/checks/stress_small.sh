#!/usr/bin/env bash
# A small multi-node stress round for the checks: 16 nodes, 3 rounds, in each
# mode of scripts/stress.sh. Ends with "stress_small: N passed, M failed".
set -uo pipefail
cd "$(dirname "$0")/../.."
VISITLOG_STRESS_LABEL=stress_small exec scripts/stress.sh 16 3
