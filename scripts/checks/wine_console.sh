#!/usr/bin/env bash
# The Windows build's console in a real terminal: builds the 64-bit
# visitlog.exe and bbsview.exe with mingw-w64 and runs the Wine terminal
# tests (build/tests/visitlog_wine_tests from tests/*/wine_*_posix_test.cc):
# tmux panes of 80 x 25 running the programs under Wine (the door's opening
# screen, quiet line, ESC halt, Ctrl-C, the terminal afterwards, plain
# output into a pipe; the viewer's pages, glyphs, colours and keys).
# Installs what it needs; every wait is bounded. Ends with
# "wine_console: N passed, M failed".
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/need-packages.sh
need_packages cmake ninja-build g++ libgtest-dev googletest tmux faketime g++-mingw-w64-x86-64-posix wine wine64

jobs=$(nproc)
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs" --target visitlog visitlog_wine_tests
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j "$jobs" --target visitlog bbsview

# A Wine prefix of this check's own, made once; a wineserver that stays up
# between the runs keeps each start short.
export WINEPREFIX="$PWD/build-win64/wine-console-prefix" WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
wineserver -p 30
timeout 300 /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1 || true

status=0
results=build/wine-console-results.json
rm -f "$results"
VISITLOG_WINDOWS_COMMAND="/usr/lib/wine/wine64 $PWD/build-win64/visitlog.exe" \
  VISITLOG_WINDOWS_VIEWER="/usr/lib/wine/wine64 $PWD/build-win64/bbsview.exe" timeout 900 \
  build/tests/visitlog_wine_tests --gtest_brief=1 --gtest_output="json:$results" || status=$?
wineserver -k || true
# The checks' last line, from GoogleTest's own count; a binary that never
# wrote its results (a crash, the time-out) is one failure.
tests=$(sed -n 's/^  "tests": \([0-9]*\),$/\1/p' "$results" 2>/dev/null | head -1)
failures=$(sed -n 's/^  "failures": \([0-9]*\),$/\1/p' "$results" 2>/dev/null | head -1)
if [ -n "$tests" ] && [ -n "$failures" ]; then
  echo "wine_console: $((tests - failures)) passed, $failures failed"
else
  echo "wine_console: 0 passed, 1 failed"
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
