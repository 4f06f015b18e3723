#!/usr/bin/env bash
# The Linux manual's scripts do what the manual says, taken from the man
# page as a sysop reads it (scripts/runnable-text.sh) and moved from
# /srv/wildcat to a sample board: the door script records the caller of
# each node, deletes its DOOR.SYS (-k) and adds one run-log line, and ends
# quietly for a node that is not there; the door script of a board on drive
# C: kept in another directory, on Berlin time, records its callers; the
# door script's first run on a store of yesterday keeps yesterday's calls in
# ARCHIVE/VLyymmdd.DAT beside the store and says so, the manual's commands
# show that day, and its copy command copies the kept days; the manual holds
# no crontab line; and logrotate takes the manual's entry. (windows_zip.sh runs the Windows manual's batch
# files.)
#
# Ends with "manual_scripts: N passed, M failed".
set -uo pipefail
cd "$(dirname "$0")/../.."
source scripts/need-packages.sh
need_packages cmake ninja-build g++ libgtest-dev man-db groff-base logrotate

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@" >"$work/last.log" 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "manual_scripts: FAILED: $what"
    sed 's/^/    /' "$work/last.log" | head -30
  fi
}

if ! cmake --preset default >/dev/null ||
  ! cmake --build --preset default --target visitlog bbsview make_sample_board >/dev/null; then
  echo "manual_scripts: FAILED: the programs did not build"
  exit 1
fi
# The installed programs' names, as the scripts call them.
export PATH="$PWD/build:$PATH"

# The sample's calls are of today, here and in Berlin: a run after either
# midnight would start the next day's store.
while [ "$(date +%H%M)" -ge 2357 ] || [ "$(TZ=Europe/Berlin date +%H%M)" -ge 2357 ]; do sleep 10; done

# manual_text NAME: the runnable text NAME as the door's man page prints it.
manual_text() {
  scripts/runnable-text.sh man/visitlog.1 "$1"
}
store_count() {  # the count in a caller store's header (bytes 8 to 11)
  od -A n -t d4 -j 8 -N 4 "$1" | tr -d ' '
}

# The door script, on a sample board of three nodes made just now.
board="$work/board"
make_sample_board "$board" --nodes 3 >/dev/null
manual_text /srv/wildcat/visitlog-door.sh |
  sed -e "s|/srv/wildcat|$board/WC|g" -e "s|/var/log/visitlog/visitlog.log|$work/visitlog.log|g" \
    >"$work/visitlog-door.sh"
door_runs() {
  local node
  for node in 1 2 3 7; do
    sh "$work/visitlog-door.sh" $node </dev/null >"$work/door$node.out" 2>&1 ||
      { echo "node $node: status $?"; cat "$work/door$node.out"; return 1; }
  done
}
recorded_each() {
  cat "$work/visitlog.log"
  [ "$(store_count "$board/WC/DATA/VISITLOG.DAT")" = 6 ] &&
    [ "$(grep -c ' | recorded ' "$work/visitlog.log")" = 3 ] && [ "$(wc -l <"$work/visitlog.log")" = 3 ]
}
no_door_sys() {
  ! ls "$board"/WC/NODES/NODE*/DOOR.SYS 2>/dev/null
}
lists_callers() {
  local bulletin=$board/WC/DISPLAY/C0/TODAY.BBS
  grep -qF "Mary O'Hara" "$bulletin" && grep -qF "Peter Van Dam" "$bulletin" &&
    ! grep -qF "Trouble Maker" "$bulletin"
}
check "the manual's door script ends with status 0 on every node, and on one not there" door_runs
check "the door script recorded each node's caller, one run-log line each" recorded_each
check "the door script's -k deleted each DOOR.SYS" no_door_sys
check "the display file lists the callers, not the excluded one" lists_callers

# The same on a board whose files name drive C:, kept elsewhere, on Berlin
# time (its DOOR.SYS written on that time too).
drive="$work/dos-c"
TZ=Europe/Berlin make_sample_board "$drive" --nodes 2 --drive C >/dev/null
manual_text /srv/dos-c/visitlog-door.sh |
  sed -e "s|/srv/dos-c|$drive|g" -e "s|/var/log/visitlog/visitlog.log|$work/drive.log|g" \
    >"$work/drive-door.sh"
drive_runs() {
  local node
  for node in 1 2; do
    sh "$work/drive-door.sh" $node </dev/null >"$work/drive$node.out" 2>&1 || return 1
  done
  cat "$work/drive.log"
  [ "$(store_count "$drive/WC/DATA/VISITLOG.DAT")" = 5 ] && [ "$(grep -c ' | recorded ' "$work/drive.log")" = 2 ]
}
check "the door script of a board on drive C: and Berlin time records its callers" drive_runs

# Keeping every day's calls: the door script's first run on a store of
# yesterday keeps that day beside the store, and the manual's commands
# show and copy it.
days="$work/days"
make_sample_board "$days" --nodes 1 >/dev/null
manual_text /srv/wildcat/visitlog-door.sh |
  sed -e "s|/srv/wildcat|$days/WC|g" -e "s|/var/log/visitlog/visitlog.log|$work/days.log|g" \
    >"$work/days-door.sh"
yesterday=$(date -d yesterday +%y%m%d)
store="$days/WC/DATA/VISITLOG.DAT"
kept="$days/WC/DATA/ARCHIVE/VL$yesterday.DAT"
# The store's day (bytes 4 to 7) set to yesterday: its calls are yesterday's.
python3 -c 'import struct, sys; f = open(sys.argv[1], "r+b"); f.seek(4); f.write(struct.pack("<i", int(sys.argv[2])))' \
  "$store" "$yesterday"
cp "$store" "$work/yesterday.dat"
keeps_yesterday() {
  sh "$work/days-door.sh" 1 </dev/null >"$work/days.out" 2>&1 || return 1
  cat "$work/days.out"
  cmp "$kept" "$work/yesterday.dat" &&
    grep -qF "are kept in $kept" "$work/days.out" && grep -qF "are kept in $kept" "$work/days.log" &&
    [ "$(store_count "$store")" = 1 ]
}
check "the first run of a day keeps yesterday's calls beside the store and says where" keeps_yesterday
shows_the_day() {
  manual_text look-at-a-day | sed -e "s|/srv/wildcat|$days/WC|g" -e "s|VL261230|VL$yesterday|g" \
    >"$work/look-at-a-day"
  sh "$work/look-at-a-day" >"$work/look.out" 2>&1 || { cat "$work/look.out"; return 1; }
  cat "$work/look.out"
  grep -q "version 3.30, day $((10#$yesterday)), 3 calls" "$work/look.out" &&
    [ "$(grep -c "^20${yesterday:0:2}-${yesterday:2:2}-${yesterday:4:2}," "$work/look.out")" = 3 ]
}
check "the manual's commands show the kept day as a table and as CSV" shows_the_day
copies_the_days() {
  mkdir -p "$work/backup"
  manual_text copy-the-days | sed -e "s|/srv/wildcat|$days/WC|g" -e "s|/mnt/backup/wildcat-days|$work/backup|g" \
    >"$work/copy-the-days"
  sh "$work/copy-the-days" && cmp "$kept" "$work/backup/VL$yesterday.DAT"
}
check "the manual's copy command copies the kept days" copies_the_days
no_schedule() {
  ! scripts/runnable-text.sh man/visitlog.1 | grep -x -e crontab -e /usr/local/bin/visitlog-archive &&
    ! MANWIDTH=200 man -l man/visitlog.1 2>/dev/null | grep -i -e crontab -e 'cron job'
}
check "the manual asks for no nightly job" no_schedule

# -k: the help's caution and the manual's advice to give it agree.
k_words() {
  visitlog --help | grep -F -- '-k ' | grep -qF '(use with caution)' || return 1
  MANWIDTH=200 LC_ALL=C.UTF-8 man -l man/visitlog.1 2>/dev/null |
    awk '/^ +-l( |$)/ { exit } /^ +-k( |$)/ { on = 1 } on' | tr -s ' \n' ' ' >"$work/k.txt"
  cat "$work/k.txt"
  grep -qF 'use with caution' "$work/k.txt" && grep -qF 'give -k in the door' "$work/k.txt"
}
check "the manual's -k says what the help's \"use with caution\" means, and to give it" k_words

# The logrotate entry, as logrotate reads it (its debug mode changes nothing).
manual_text /etc/logrotate.d/visitlog | sed "s|/var/log/visitlog/visitlog.log|$work/visitlog.log|" \
  >"$work/logrotate.conf"
rotation_read() {
  /usr/sbin/logrotate --debug --state "$work/logrotate.state" "$work/logrotate.conf" >"$work/rotate.out" 2>&1
  cat "$work/rotate.out"
  grep -qF "rotating pattern: $work/visitlog.log" "$work/rotate.out" && ! grep -qi '^error' "$work/rotate.out"
}
check "logrotate takes the manual's entry without an error" rotation_read

echo "manual_scripts: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
