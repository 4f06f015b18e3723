#!/usr/bin/env bash
# Builds visitlog and runs its main job on a bundled sample board: a board
# tree under sample/ with today's callers on three nodes, an exclusion list
# and one dropped carrier. visitlog runs once from each node's work
# directory, as the board runs it after each call, and the display file it
# wrote is then shown as a caller would see it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/need-packages.sh
need_packages cmake ninja-build g++ libgtest-dev

cmake --preset default >/dev/null
cmake --build --preset default --target visitlog make_sample_board bbsview

board=sample
rm -rf "$board"
build/make_sample_board "$board" --nodes 3 >/dev/null
home="$board/WC"
for node in 1 2 3; do
  echo "== node $node: visitlog TODAY -p -q"
  (cd "$home/NODES/NODE$node" && WCNODEID=$node ../../../../build/visitlog TODAY -p -q)
done
echo
echo "== the day's callers, as the board shows $home/DISPLAY/C0/TODAY.BBS"
if [ -t 1 ]; then
  # In colour, without stopping at the board's pause codes.
  build/bbsview --term "$home/DISPLAY/C0/TODAY.BBS" | cat
else
  build/bbsview --text "$home/DISPLAY/C0/TODAY.BBS"
fi
echo
echo "== the caller store $home/DATA/VISITLOG.DAT"
build/bbsview --store "$home/DATA/VISITLOG.DAT" --table
echo
# Each node's DOOR.SYS has been recorded and goes stale two minutes after
# its call, so the next thing to try is the check, which tells that too.
echo "What a run on node 1 would use now, writing nothing:"
echo "    (cd $home/NODES/NODE1 && WCNODEID=1 ../../../../build/visitlog --check TODAY -p)"
echo "See the bulletin in colour, page by page:"
echo "    build/bbsview $home/DISPLAY/C0/TODAY.BBS"
