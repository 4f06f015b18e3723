#!/usr/bin/env bash
# The floors of src/, drawn from the sources' own includes: each directory
# may include only itself and the floors beneath it.
#
#   run/                       the top: the run's order, the command line, --check
#   board/ store/ bulletin/    the subsystems (they may include one another)
#   console/
#   base/                      the ground: failures and their handlers, text rules,
#                              the board's file names, the run's options and outcome
#   platform/                  the host: files, paths, clock, console, keyboard
#
# The viewer (src/viewer/, when present) stands beside the subsystems: it may
# read the board, the store and the platform, never the run. Ends with
# "layers: N passed, M failed" (a source file each).
set -uo pipefail
cd "$(dirname "$0")/../.."

allowed() {  # allowed FLOOR: the floors FLOOR may include
  case "$1" in
    platform) echo "platform" ;;
    base) echo "base platform" ;;
    board | store | bulletin | console) echo "board store bulletin console base platform" ;;
    viewer) echo "viewer board store base platform" ;;
    run) echo "run board store bulletin console base platform" ;;
    *) echo "" ;;
  esac
}

passed=0
failed=0
while IFS= read -r file; do
  rel=${file#src/}
  floor=${rel%%/*}
  [ "$floor" = "$rel" ] && floor=main  # src/main.cc stands above everything
  ok=1
  while IFS= read -r included; do
    target=${included%%/*}
    [ "$target" = "$included" ] && continue  # a system header or a file beside it
    [ "$floor" = main ] && continue
    case " $(allowed "$floor") " in
      *" $target "*) ;;
      *)
        echo "layers: $file includes $included, but $floor/ may include only: $(allowed "$floor")"
        ok=0
        ;;
    esac
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
  if [ $ok -eq 1 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
done < <(git ls-files 'src/*.cc' 'src/*.h')
echo "layers: $passed passed, $failed failed"
[ $failed -eq 0 ]
