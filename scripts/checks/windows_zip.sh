#!/usr/bin/env bash
# The Windows ZIPs used as a new sysop would use them, for each architecture
# (win64, and win32 on the 32-bit Wine): cpack makes the ZIP, which is
# unpacked into the C:\ of a fresh Wine prefix; its files are the ones the
# guide (README.TXT) lists, its texts are Windows text (CR LF, plain ASCII)
# without a Linux-only instruction; DEMO.BAT runs through cmd and the
# bulletin it wrote lists the sample's callers, leaves out the excluded one
# and ends with the statistics; the manual's door batch file, taken from
# VISITLOG.TXT by its name, records the callers of two nodes, and its first
# run on a store of yesterday keeps that day beside the store, which the
# manual's commands show and copy; no text asks for a scheduled task; and
# --check passes on the
# sample board and names its display directory, its data directory and its
# drive letter when each is missing. The door batch file also runs on four
# nodes whose calls end together, twelve times over, and records all 48
# callers (as printed, and with the door's line that keeps each node's
# standard error in its own file), where one output file shared by the
# nodes loses callers; and the batch file for a node on a second machine
# records on the board's share (\\BOARD\WC through the prefix's
# dosdevices/unc), not in that machine's own old C:\WC, which the run
# without its VISITLOG_DRIVE_C would use. CHANGES.TXT is a Windows change
# list.
#
# Ends with "windows_zip: N passed, M failed".
set -uo pipefail
cd "$(dirname "$0")/../.."
source scripts/need-packages.sh

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
fi
need_packages cmake ninja-build g++ g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest \
  wine wine64 wine32:i386 unzip

check_log_end=1
source scripts/checks/lib/counted_checks.sh

work=$(mktemp -d)
trap 'wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer

# wine_run OUT COMMAND...: a Wine program with its standard output in OUT,
# its exit status returned. Once in some thousand starts Wine fails before
# the program runs (the program always writes something first): such a run
# is started again.
wine_run() {
  local out=$1
  shift
  local status
  for _ in 1 2; do
    timeout 120 "$@" </dev/null >"$out" 2>"$out.err"
    status=$?
    [ -s "$out" ] || [ -s "$out.err" ] && return $status
    [ $status -eq 0 ] && return 0
  done
  return $status
}

# The count in a caller store's header (bytes 8 to 11, little-endian).
store_count() {
  od -A n -t d4 -j 8 -N 4 "$1" | tr -d ' '
}

# Every line of FILE ends in CR LF and holds printable ASCII only.
windows_text() {
  local file=$1
  [ -s "$file" ] || { echo "$file is empty"; return 1; }
  if [ "$(tail -c 2 "$file" | od -A n -t x1 | tr -d ' ')" != "0d0a" ]; then
    echo "$file does not end in CR LF"
    return 1
  fi
  if LC_ALL=C grep -naP '[^\r]$|\r.' "$file" | head -3 | grep .; then
    echo "lines of $file above do not end in CR LF"
    return 1
  fi
  if LC_ALL=C grep -naP '[^\x20-\x7e\r]' "$file" | head -3 | grep .; then
    echo "lines of $file above hold bytes other than printable ASCII"
    return 1
  fi
}

# No instruction that only works on Linux: shell scripts, Linux paths and
# tools, the TZ setting (Windows keeps its own zone).
no_linux_instructions() {
  tr -d '\r' <"$1" | LC_ALL=C grep -naE -e '#!/bin/' -e '(^|[ "=])/(srv|usr|var|etc|home|tmp|opt)/' \
    -e '\b(apt-get|apt|sudo|dpkg|crontab|cron|logrotate|chmod|chown|systemctl|groff)\b' \
    -e '\bman (visitlog|bbsview)' -e '\bexport [A-Z]' -e '\.sh\b' -e '\bTZ=' -e '\$\{?[A-Z]' \
    -e '~/' -e '\bbuild/' -e '\bcmake\b' && return 1
  return 0
}

# Four nodes whose calls end together, ROUNDS times over: each round gives
# every node's DOOR.SYS a call of its own (the caller's number of calls
# counts up, log-on and log-off are now) and starts the door batch file
# BATCH on the four nodes at once, as a board's four nodes would when their
# callers hang up together. Their runs' lines go to OUT.
kept_door_sys() {  # the sample's DOOR.SYS of nodes 1 to 4, kept under $work/door-sys
  mkdir -p "$work/door-sys"
  for node in 1 2 3 4; do cp "$root/SAMPLE/WC/NODES/NODE$node/DOOR.SYS" "$work/door-sys/$node"; done
}
nodes_end_together() {  # nodes_end_together BATCH ROUNDS OUT
  local batch=$1 rounds=$2 out=$3 round node now pids
  for round in $(seq "$rounds"); do
    now=$(date +%H:%M)
    for node in 1 2 3 4; do
      awk -v calls=$((100 + round)) -v now="$now" \
        'NR == 16 { $0 = calls "\r" } NR == 44 || NR == 45 { $0 = now "\r" } 1' \
        "$work/door-sys/$node" >"$root/SAMPLE/WC/NODES/NODE$node/DOOR.SYS"
    done
    pids=()
    for node in 1 2 3 4; do
      timeout 120 wine cmd /c "$batch" $node </dev/null >>"$out.$node" 2>&1 &
      pids+=($!)
    done
    for node in 1 2 3 4; do wait "${pids[$((node - 1))]}" || echo "node $node, round $round: status $?"; done
  done
}
all_recorded() {  # all_recorded LOG COUNT: COUNT calls recorded, COUNT lines in the run log
  local recorded
  recorded=$(tr -d '\r' <"$1" | grep -c ' | recorded ')
  echo "$recorded of $2 recorded; the store holds $(store_count "$store")"
  [ "$recorded" = "$2" ] && [ "$(wc -l <"$1")" = "$2" ] && store_holds "$store" $((3 + $2))
}
some_lost() {  # some_lost LOG COUNT: fewer than COUNT calls recorded
  local recorded
  recorded=$(tr -d '\r' <"$1" | grep -c ' | recorded ')
  echo "$recorded of $2 recorded"
  [ "$recorded" -lt "$2" ]
}
own_error_files() {  # each node's VISITLOG.ERR is there, and empty: no run had a line to say
  for node in 1 2 3 4; do
    [ -e "$root/SAMPLE/WC/NODES/NODE$node/VISITLOG.ERR" ] && [ ! -s "$root/SAMPLE/WC/NODES/NODE$node/VISITLOG.ERR" ] ||
      { ls -l "$root/SAMPLE/WC/NODES/NODE$node"; return 1; }
  done
}
fresh_sample() {  # fresh_sample NODES: the sample board anew, without a run log
  wine_run "$work/make.out" wine 'C:\VISITLOG\make_sample_board.exe' 'C:\VISITLOG\SAMPLE' --nodes "$1" &&
    rm -f "$root/SAMPLE/WC/VISITLOG.LOG"
}

# The second machine's batch file, saved where the manual says, as printed.
# The board's share \\BOARD\WC is a board whose files name drive C:
# (C:\SHARED\WC, reached through the prefix's dosdevices/unc), and the
# machine keeps an old board of its own in C:\WC.
second_machine_boards() {
  wine_run "$work/make.out" wine 'C:\VISITLOG\make_sample_board.exe' 'C:\SHARED' --drive C &&
    wine_run "$work/make.out" wine 'C:\VISITLOG\make_sample_board.exe' 'C:\' --drive C || return 1
  rm -f "$drive_c/SHARED/WC/VISITLOG.LOG"
  mkdir -p "$WINEPREFIX/dosdevices/unc/BOARD"
  ln -sfn "$drive_c/SHARED/WC" "$WINEPREFIX/dosdevices/unc/BOARD/WC"
}
second_machine_runs() {  # second_machine_runs BATCH NODES...
  local batch=$1 node
  shift
  for node in "$@"; do
    wine_run "$work/net$node.out" wine cmd /c "$batch" "$node" ||
      { echo "node $node: status $?"; cat "$work/net$node.out"*; return 1; }
  done
}
on_the_share() {  # the share's board took the two calls; the machine's own C:\WC nothing
  local shared="$drive_c/SHARED/WC" own="$drive_c/WC"
  tr -d '\r' <"$shared/VISITLOG.LOG"
  echo "share's store: $(store_count "$shared/DATA/VISITLOG.DAT"), own store: $(store_count "$own/DATA/VISITLOG.DAT")"
  store_holds "$shared/DATA/VISITLOG.DAT" 5 && store_holds "$own/DATA/VISITLOG.DAT" 3 &&
    [ "$(tr -d '\r' <"$shared/VISITLOG.LOG" | grep -c ' node [12] | recorded ')" = 2 ] &&
    holds "$shared/DISPLAY/C0/TODAY.BBS" "Mary O'Hara" && [ ! -e "$own/DISPLAY/C0/TODAY.BBS" ] &&
    [ ! -e "$shared/NODES/NODE1/DOOR.SYS" ] && [ ! -e "$shared/NODES/NODE2/DOOR.SYS" ]
}
own_c_without_setting() {  # without VISITLOG_DRIVE_C the call goes to the machine's own C:\WC
  store_holds "$drive_c/WC/DATA/VISITLOG.DAT" 4 && store_holds "$drive_c/SHARED/WC/DATA/VISITLOG.DAT" 3
}

# Wine's cmd starts a Linux program (start /unix) but returns before it
# ends, even with /wait: the door's Linux script started so from a board
# under Wine would not be waited for, as the Linux manual says.
unix_start_no_wait() {
  local mark="$work/unix-started"
  rm -f "$mark"
  wine_run "$work/unix.out" wine cmd /c start /wait /unix /bin/sh -c "sleep 3; : >'$mark'" || return 1
  [ ! -e "$mark" ] || { echo "start /wait /unix waited"; return 1; }
  for _ in $(seq 100); do [ -e "$mark" ] && return 0; sleep 0.1; done
  echo "the Linux program never ran"
  return 1
}

# The checks' own steps; each says why when it fails.
one_folder() { [ "$(unzip -Z1 "$1" | cut -d/ -f1 | sort -u)" = VISITLOG ]; }
as_listed() {  # the folder's entries are those the guide's list of the ZIP names
  diff <(tr -d '\r' <"$root/README.TXT" | sed -n '/^What is in the ZIP/,/^There is one ZIP/p' |
    sed -n 's/^  C:\\VISITLOG\\\([^ \\]*\).*/\1/p' | LC_ALL=C sort -u) <(cd "$root" && ls | LC_ALL=C sort)
}
sample_files() {
  (cd "$root/SAMPLE/WC" && ls MAKEWILD.DAT CONFDESC.DAT VISITLOG.NOT DATA/ALLUSERS.DAT \
    DISPLAY/C0 BULLETIN/C0 NODES/NODE1/DOOR.SYS NODES/NODE2/DOOR.SYS NODES/NODE3/DOOR.SYS)
}
windows_changes() {  # CHANGES.TXT: this version's heading and items, no Debian fields
  local changes
  changes=$(tr -d '\r' <"$root/CHANGES.TXT")
  grep -qE "^VISITLOG $version, [0-9]{1,2} [A-Z][a-z]+ 20[0-9][0-9]\$" <<<"$changes" &&
    grep -q '^  - ' <<<"$changes" &&
    ! grep -nE 'urgency=|unstable;|^ -- |^visitlog \(|^  \* ' <<<"$changes"
}
door_sys_lines() {  # the manual's DOOR.SYS table: 52 numbered lines
  [ "$(tr -d '\r' <"$root/VISITLOG.TXT" | grep -cE '^     [* ] +[0-9]{1,2}  ')" = 52 ]
}
times_found() { [ "$(grep -c "$2" "$1")" = "$3" ]; }
holds() { grep -qF -- "$2" "$1"; }
lacks() { ! grep -qiF -- "$2" "$1"; }
store_holds() { [ "$(store_count "$1")" = "$2" ]; }
statistics() {
  holds "$1" '5 calls recorded' && holds "$1" 'Average connection was' &&
    holds "$1" 'Total System usage' && holds "$1" 'System usage efficiency'
}
board_check() {  # board_check NODE_DIR: --check there, its status returned
  (cd "$1" && WCNODEID=1 wine_run "$work/check.out" wine 'C:\VISITLOG\visitlog.exe' --check TODAY -c:0)
}
no_problem() {
  board_check "$1"
  local status=$?
  tr -d '\r' <"$work/check.out"
  [ $status -eq 0 ] && tr -d '\r' <"$work/check.out" | grep -qx 'No problem found.'
}
batch_check() {  # the manual's batch file as "VISITLOG.BAT 1 check": --check, nothing written
  wine_run "$work/batch-check.out" wine cmd /c 'C:\VISITLOG\SAMPLE\WC\VISITLOG.BAT' 1 check
  local status=$?
  tr -d '\r' <"$work/batch-check.out"
  [ $status -eq 0 ] && tr -d '\r' <"$work/batch-check.out" | grep -qx 'No problem found.' &&
    tr -d '\r' <"$work/batch-check.out" | grep -q '^run log  *C:\\VISITLOG\\SAMPLE\\WC\\VISITLOG.LOG (VISITLOG_LOG)' &&
    [ -e "$root/SAMPLE/WC/NODES/NODE1/DOOR.SYS" ] && [ ! -e "$root/SAMPLE/WC/VISITLOG.LOG" ]
}
batch_check_problem() {  # a PROBLEM seen through the batch file ends it with exit code 1
  mv "$root/SAMPLE/WC/DATA/ALLUSERS.DAT" "$root/SAMPLE/WC/DATA/ALLUSERS.DAT.away"
  wine_run "$work/batch-problem.out" wine cmd /c 'C:\VISITLOG\SAMPLE\WC\VISITLOG.BAT' 1 check
  local status=$?
  mv "$root/SAMPLE/WC/DATA/ALLUSERS.DAT.away" "$root/SAMPLE/WC/DATA/ALLUSERS.DAT"
  tr -d '\r' <"$work/batch-problem.out"
  echo "exit code $status"
  [ $status -eq 1 ] && tr -d '\r' <"$work/batch-problem.out" | grep -q '^PROBLEM: '
}
missing_named() {  # missing_named PATH NODE_DIR TEXT: PATH moved away, a PROBLEM names TEXT
  mv "$1" "$1.away"
  board_check "$2"
  local status=$?
  mv "$1.away" "$1"
  tr -d '\r' <"$work/check.out"
  [ $status -eq 1 ] && tr -d '\r' <"$work/check.out" | grep -E '^PROBLEM: ' | grep -qF -- "$3"
}
read_only_named() {  # read_only_named WINDOWS_PATH NODE_DIR TEXT: attrib +r, a PROBLEM names TEXT
  wine_run "$work/attrib.out" wine cmd /c attrib +r "$1"
  board_check "$2"
  local status=$?
  wine_run "$work/attrib.out" wine cmd /c attrib -r "$1"
  tr -d '\r' <"$work/check.out"
  [ $status -eq 1 ] && tr -d '\r' <"$work/check.out" | grep -E '^PROBLEM: ' | grep -F -- "$3" |
    grep -qF 'fix: clear the file'"'"'s Read-only attribute (attrib -r '
}
share_named() {  # --check in the drive-letter board reached through network drive N:
  wine_run "$work/share.out" wine cmd /c \
    'cd /d N:\WC\NODES\NODE1 & C:\VISITLOG\visitlog.exe --check TODAY -c:0'
  tr -d '\r' <"$work/share.out"
  tr -d '\r' <"$work/share.out" | grep -E '^PROBLEM: the board home N:\\WC\\ is on a share' |
    grep -F 'data directory "W:\WC\DATA\"' | grep -qF 'fix: set VISITLOG_DRIVE_W to the share'
}
log_lines() {
  [ "$(tr -d '\r' <"$1" | grep -c ' node [12] | recorded ')" = 2 ] && [ "$(wc -l <"$1")" = 2 ]
}
door_kept() {
  [ ! -e "$root/SAMPLE/WC/NODES/NODE1/DOOR.SYS" ] && [ ! -e "$root/SAMPLE/WC/NODES/NODE2/DOOR.SYS" ] &&
    [ -e "$root/SAMPLE/WC/NODES/NODE3/DOOR.SYS" ]
}
# The manual's batch file named NAME (its "rem NAME:" line), moved to the
# sample board, as Windows text.
manual_batch() {
  scripts/runnable-text.sh "$root/VISITLOG.TXT" "$1" | sed 's/C:\\WC\\/C:\\VISITLOG\\SAMPLE\\WC\\/g' |
    sed 's/$/\r/'
}

# The viewer's exports are the Linux viewer's, byte for byte; its forms for
# people (the table, the text) are the Linux viewer's text as Windows text:
# code page 437, CR LF; its CSV the Linux viewer's as Excel takes it: UTF-8
# behind a byte-order mark, CR LF.
as_windows_csv() {
  printf '\xEF\xBB\xBF'
  sed 's/$/\r/'
}
same_export() {  # same_export NAME WINDOWS_ARGUMENTS... -- LINUX_ARGUMENTS...
  local name=$1
  shift
  local windows=() linux=()
  while [ "$1" != -- ]; do windows+=("$1"); shift; done
  shift
  linux=("$@")
  wine_run "$work/$name.windows" wine 'C:\VISITLOG\bbsview.exe' "${windows[@]}" || return 1
  build/bbsview "${linux[@]}" >"$work/$name.linux" || return 1
  if [ "$name" = store--table ]; then
    iconv -f UTF-8 -t CP437 <"$work/$name.linux" | sed 's/$/\r/' >"$work/$name.linux.txt"
    mv "$work/$name.linux.txt" "$work/$name.linux"
  fi
  if [ "$name" = store--csv ]; then
    as_windows_csv <"$work/$name.linux" >"$work/$name.linux.csv"
    mv "$work/$name.linux.csv" "$work/$name.linux"
  fi
  cmp "$work/$name.windows" "$work/$name.linux"
}
# Every line of a file ends in CR LF.
crlf_lines() {
  [ -s "$1" ] && ! LC_ALL=C grep -naP '[^\r]$|^$' "$1" | head -3 | grep .
}
writes_page() {
  wine_run "$work/page.out" wine 'C:\VISITLOG\bbsview.exe' \
    'C:\VISITLOG\SAMPLE\WC\DISPLAY\C0\TODAY.BBS' -o 'C:\VISITLOG\SAMPLE\TODAY.HTM' &&
    cmp "$root/SAMPLE/TODAY.HTM" "$work/html.linux"
}
refuses_display_as_store() {
  wine_run "$work/refused.out" wine 'C:\VISITLOG\bbsview.exe' \
    --store 'C:\VISITLOG\SAMPLE\WC\DISPLAY\C0\TODAY.BBS'
  [ $? -eq 1 ]
}
# Keeping every day's calls: the door batch file's first run on a store of
# yesterday keeps that day in ARCHIVE\VLyymmdd.DAT beside the store, and
# the manual's commands show and copy it.
keeps_yesterday() {
  local yesterday=$1 kept="$root/SAMPLE/WC/DATA/ARCHIVE/VL$1.DAT"
  wine_run "$work/days.out" wine cmd /c 'C:\VISITLOG\SAMPLE\WC\VISITLOG.BAT' 3 || return 1
  cat "$work/days.out"
  cmp "$kept" "$work/yesterday.dat" && store_holds "$store" 1 &&
    grep -q "VL$yesterday.DAT" "$root/SAMPLE/WC/VISITLOG.LOG"
}
# bbsview.exe --history in a node's work directory finds the board as the
# door does: the kept day and today's store, each with its calls, in the
# CSV form Excel takes.
history_of_the_board() {
  local yesterday=$1 today kept
  today=$(date +%F)
  kept=$(store_count "$root/SAMPLE/WC/DATA/ARCHIVE/VL$yesterday.DAT")
  (cd "$root/SAMPLE/WC/NODES/NODE1" &&
    wine_run "$work/history.csv" wine 'C:\VISITLOG\bbsview.exe' --history --csv) || return 1
  cat "$work/history.csv.err"
  [ "$(head -c 3 "$work/history.csv")" = $'\xEF\xBB\xBF' ] && crlf_lines "$work/history.csv" &&
    grep -qa "^day,20${yesterday:0:2}-${yesterday:2:2}-${yesterday:4:2},$kept," "$work/history.csv" &&
    grep -qa "^day,$today,$(store_count "$store")," "$work/history.csv"
}
shows_the_day() {
  local yesterday=$1
  manual_batch look-at-a-day | sed "s/VL261230/VL$yesterday/g" >"$root/SAMPLE/LOOK.BAT"
  (cd "$root/SAMPLE" && wine_run "$work/look.out" wine cmd /c 'C:\VISITLOG\SAMPLE\LOOK.BAT') || return 1
  cat "$work/look.out"
  holds "$work/look.out" "version 3.30, day $((10#$yesterday)), 5 calls" || return 1
  build/bbsview --store "$root/SAMPLE/WC/DATA/ARCHIVE/VL$yesterday.DAT" --csv | as_windows_csv |
    cmp - "$root/SAMPLE/CALLS.CSV"
}
copies_the_days() {
  local yesterday=$1
  mkdir -p "$drive_c/BACKUP"
  manual_batch copy-the-days | sed 's/E:\\WILDCAT-DAYS\\/C:\\BACKUP\\/g' >"$root/SAMPLE/COPYDAYS.BAT"
  wine_run "$work/copy.out" wine cmd /c 'C:\VISITLOG\SAMPLE\COPYDAYS.BAT' || { cat "$work/copy.out"; return 1; }
  cmp "$root/SAMPLE/WC/DATA/ARCHIVE/VL$yesterday.DAT" "$drive_c/BACKUP/VL$yesterday.DAT"
}
no_schedule() {
  ! grep -il -e schtasks -e nightly -e ARCHIVE.BAT "$root"/*.TXT "$root"/*.BAT
}
# The guide's lock test on one machine: one holder as a node updating, a
# second as a node waiting for it, a third as a node reading the display.
locks_meet() {
  local fifo="$work/hold.fifo" holder
  rm -f "$fifo"
  mkfifo "$fifo"
  wine 'C:\VISITLOG\hold_file.exe' 'C:\VISITLOG\LOCKTEST.TMP' update <"$fifo" >"$work/holder.out" 2>&1 &
  holder=$!
  exec 7>"$fifo"
  for _ in $(seq 600); do grep -q held "$work/holder.out" && break; sleep 0.1; done
  wine_run "$work/waiter.out" wine 'C:\VISITLOG\hold_file.exe' 'C:\VISITLOG\LOCKTEST.TMP' reader
  wine_run "$work/reader.out" wine 'C:\VISITLOG\hold_file.exe' 'C:\VISITLOG\LOCKTEST.TMP' display
  exec 7>&-
  wait $holder
  cat "$work/holder.out" "$work/waiter.out" "$work/reader.out"
  grep -qx held <(tr -d '\r' <"$work/holder.out") &&
    grep -qx 'refused 70' <(tr -d '\r' <"$work/waiter.out") &&
    grep -qx held <(tr -d '\r' <"$work/reader.out")
}

# Waits out the last minutes of the day: the sample's calls are of today,
# and a run after midnight would start the store of the next day.
while [ "$(date +%H%M)" -ge 2357 ]; do sleep 10; done

if ! cmake --preset default >/dev/null || ! cmake --build --preset default --target bbsview >/dev/null; then
  echo "windows_zip: FAILED: the Linux viewer, which the exports are compared with, did not build"
  exit 1
fi

for arch in win64 win32; do
  check_name="windows_zip $arch"
  echo "== windows_zip $arch (at $(date '+%Y-%m-%d %H:%M:%S %Z'))"
  build="build-$arch"
  if ! { cmake --preset "$arch" >/dev/null && cmake --build --preset "$arch" -j "$(nproc)" >/dev/null &&
    (cd "$build" && cpack -G ZIP >/dev/null); }; then
    failed=$((failed + 1))
    echo "windows_zip $arch: FAILED: the build or cpack"
    continue
  fi
  version=$(sed -n 's/^project(visitlog VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  zip="$build/visitlog-$version-$arch.zip"
  check "cpack made $zip" test -s "$zip"
  [ -s "$zip" ] || continue

  # A fresh prefix for every run, copied from one made once per build.
  template="$PWD/$build/wine-zip-template"
  export WINEARCH=$arch
  if [ ! -e "$template/system.reg" ]; then
    rm -rf "$template"
    WINEPREFIX="$template" timeout 300 wineboot -i </dev/null >/dev/null 2>&1
    WINEPREFIX="$template" timeout 300 wineserver -w
    echo disable >"$template/.update-timestamp"
  fi
  export WINEPREFIX="$work/prefix-$arch"
  cp -a "$template" "$WINEPREFIX"
  wineserver -p </dev/null >/dev/null 2>&1
  timeout 120 wine cmd.exe /c exit </dev/null >/dev/null 2>&1
  drive_c="$WINEPREFIX/drive_c"
  root="$drive_c/VISITLOG"

  # Unpacked into C:\ as the guide says: one folder, VISITLOG, holding what
  # the guide lists.
  check "the ZIP holds one folder, VISITLOG" one_folder "$zip"
  unzip -q "$zip" -d "$drive_c"
  check "the ZIP holds exactly what the guide lists" as_listed
  check "the sample board holds the board's files" sample_files
  for text in "$root"/*.TXT "$root"/*.BAT; do
    check "$(basename "$text") is Windows text" windows_text "$text"
    check "$(basename "$text") holds no Linux-only instruction" no_linux_instructions "$text"
  done
  check "LICENSE.TXT is the MIT licence" holds "$root/LICENSE.TXT" "Permission is hereby granted"
  check "CHANGES.TXT is a Windows change list, not a Debian changelog" windows_changes
  check "the manual shows all 52 lines of DOOR.SYS" door_sys_lines

  # The demonstration: unpack, run DEMO.BAT.
  check "DEMO.BAT ends with status 0" wine_run "$work/demo.out" wine cmd /c 'C:\VISITLOG\DEMO.BAT'
  bulletin="$root/SAMPLE/WC/DISPLAY/C0/TODAY.BBS"
  store="$root/SAMPLE/WC/DATA/VISITLOG.DAT"
  check "DEMO.BAT ran every node" times_found "$work/demo.out" 'Processing Callers' 3
  check "DEMO.BAT wrote the bulletin" test -s "$bulletin"
  for caller in "Anna Schmidt" "Bob Miller" "John Doe" "Mary O'Hara" "Peter Van Dam"; do
    check "the bulletin lists $caller" holds "$bulletin" "$caller"
  done
  check "the bulletin leaves out the excluded caller" lacks "$bulletin" "Trouble Maker"
  check "the bulletin shows the dropped carriers" times_found "$bulletin" 'DROPPED CARRIER' 2
  check "the bulletin ends with the statistics" statistics "$bulletin"
  check "the store holds the day's six calls" store_holds "$store" 6
  check "DEMO.BAT showed the bulletin with the viewer" holds "$work/demo.out" "5 calls recorded"
  check "DEMO.BAT listed the store" holds "$work/demo.out" "VISITLOG.DAT, version 3.30, day"
  check "DEMO.BAT's output, the door's and the viewer's lines too, ends each line in CR LF" \
    crlf_lines "$work/demo.out"

  # The viewer's exports, as the guide and BBSVIEW.TXT give them.
  for form in --csv --json --table; do
    check "bbsview.exe --store $form is the Linux viewer's" same_export "store$form" \
      --store 'C:\VISITLOG\SAMPLE\WC\DATA\VISITLOG.DAT' "$form" -- --store "$store" "$form"
  done
  check "bbsview.exe --html is the Linux viewer's" same_export html \
    --html 'C:\VISITLOG\SAMPLE\WC\DISPLAY\C0\TODAY.BBS' -- --html "$bulletin"
  check "bbsview.exe -o TODAY.HTM writes the web page" writes_page
  check "bbsview.exe refuses a display file as a store" refuses_display_as_store

  check "no text of the ZIP asks for a scheduled task" no_schedule
  check "the manual's lock test: a node waits for another's hold" locks_meet
  check "Wine's start /wait /unix runs a Linux program without waiting for it" unix_start_no_wait

  # --check on the sample board made afresh, and with a part missing.
  wine_run "$work/make.out" wine 'C:\VISITLOG\make_sample_board.exe' 'C:\VISITLOG\SAMPLE'
  node1="$root/SAMPLE/WC/NODES/NODE1"
  check "--check on the sample board finds no problem" no_problem "$node1"
  check "--check names a missing display directory" \
    missing_named "$root/SAMPLE/WC/DISPLAY/C0" "$node1" "display directory"
  check "--check names a missing data directory" \
    missing_named "$root/SAMPLE/WC/DATA" "$node1" "data directory"
  check "--check names the store's Read-only attribute, and attrib -r as the fix" \
    read_only_named 'C:\VISITLOG\SAMPLE\WC\DATA\VISITLOG.DAT' "$node1" \
    "VISITLOG.DAT (host path C:\VISITLOG\SAMPLE\WC\DATA\VISITLOG.DAT: the file has the Read-only attribute)"
  # A board whose files name drive W:, which shows C:\DRIVEBRD.
  wine_run "$work/make.out" wine 'C:\VISITLOG\make_sample_board.exe' 'C:\DRIVEBRD' --drive W
  ln -s ../drive_c/DRIVEBRD "$WINEPREFIX/dosdevices/w:"
  drive_node="$drive_c/DRIVEBRD/WC/NODES/NODE1"
  check "--check on a board by drive letter finds no problem" no_problem "$drive_node"
  check "--check names a missing drive letter" \
    missing_named "$WINEPREFIX/dosdevices/w:" "$drive_node" "W:"
  # The same board reached through N:, a drive Wine calls a network drive,
  # while W: stays this machine's own: the store a node there would keep is
  # its own, and the fix is the drive's setting.
  ln -s ../drive_c/DRIVEBRD "$WINEPREFIX/dosdevices/n:"
  # In the 64-bit prefix the key is the 64-bit registry's (/reg:64).
  wine reg add 'HKLM\Software\Wine\Drives' /v 'n:' /t REG_SZ /d network /f >/dev/null 2>&1
  wine reg add 'HKLM\Software\Wine\Drives' /v 'n:' /t REG_SZ /d network /f /reg:64 >/dev/null 2>&1
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  check "--check through a network drive names the data directory on this machine's disk" share_named

  # The manual's door batch file for several nodes, on the sample board.
  wine_run "$work/make.out" wine 'C:\VISITLOG\make_sample_board.exe' 'C:\VISITLOG\SAMPLE'
  door="$root/SAMPLE/WC/VISITLOG.BAT"
  manual_batch 'C:\WC\VISITLOG.BAT' >"$door"
  check "the manual holds the door batch file for several nodes" holds "$door" 'set LINE=TODAY'
  check "the door batch file with check runs --check with its settings, no problem found" \
    batch_check
  check "the door batch file with check ends with the check's exit code" batch_check_problem
  for node in 1 2; do
    check "the door batch file runs node $node" \
      wine_run "$work/door$node.out" wine cmd /c 'C:\VISITLOG\SAMPLE\WC\VISITLOG.BAT' $node
  done
  check "the door batch file ends quietly for a node that is not there" \
    wine_run "$work/door7.out" wine cmd /c 'C:\VISITLOG\SAMPLE\WC\VISITLOG.BAT' 7
  check "the run log holds one line for each node's run" log_lines "$root/SAMPLE/WC/VISITLOG.LOG"
  check "the run log's lines end in CR LF" crlf_lines "$root/SAMPLE/WC/VISITLOG.LOG"
  check "the door batch file deleted the two nodes' DOOR.SYS (-k)" door_kept
  check "the bulletin lists the two nodes' callers" holds "$bulletin" "Mary O'Hara"
  check "the bulletin lists no caller of the third node" lacks "$bulletin" "Peter Van Dam"
  check "the store holds the two new calls" store_holds "$store" 5

  # The first run of a new day keeps yesterday's calls beside the store.
  yesterday=$(date -d yesterday +%y%m%d)
  python3 -c 'import struct, sys; f = open(sys.argv[1], "r+b"); f.seek(4); f.write(struct.pack("<i", int(sys.argv[2])))' \
    "$store" "$yesterday"
  cp "$store" "$work/yesterday.dat"
  check "the door batch file's first run of a day keeps yesterday's calls" keeps_yesterday "$yesterday"
  check "the manual's commands show the kept day, and its CSV is the Linux viewer's" \
    shows_the_day "$yesterday"
  check "the manual's copy command copies the kept days" copies_the_days "$yesterday"
  check "bbsview.exe --history in a node's directory sums the kept day and today's store" \
    history_of_the_board "$yesterday"

  # The manual's door batch file on four nodes whose calls end together,
  # twelve times over: every caller recorded, as printed and with the
  # door's line that keeps standard error in each node's own file.
  fresh_sample 4
  kept_door_sys
  manual_batch 'C:\WC\VISITLOG.BAT' >"$door"
  nodes_end_together 'C:\VISITLOG\SAMPLE\WC\VISITLOG.BAT' 12 "$work/together"
  check "four nodes ending together 12 times: 48 of 48 recorded" all_recorded "$root/SAMPLE/WC/VISITLOG.LOG" 48
  fresh_sample 4
  manual_batch door-line-with-errors | tail -n 1 >"$work/door-line"
  manual_batch 'C:\WC\VISITLOG.BAT' | door_line="$work/door-line" awk '
    BEGIN { getline line < ENVIRON["door_line"] }
    /visitlog\.exe %LINE%/ { print line; next } 1' >"$door"
  check "the door batch file holds the door's line that keeps standard error" holds "$door" 'VISITLOG.ERR'
  nodes_end_together 'C:\VISITLOG\SAMPLE\WC\VISITLOG.BAT' 12 "$work/together-err"
  check "with each node's own VISITLOG.ERR: 48 of 48 recorded" all_recorded "$root/SAMPLE/WC/VISITLOG.LOG" 48
  check "each node's VISITLOG.ERR is its own, and empty after runs that did their job" own_error_files

  # The one output file for every node that the manual warns of: while one
  # node's cmd holds it, another's refuses the redirect and never starts
  # the door, and the batch file still ends with 0.
  fresh_sample 4
  manual_batch 'C:\WC\VISITLOG.BAT' |
    sed 's/visitlog\.exe %LINE%/& >> C:\\VISITLOG\\SAMPLE\\WC\\VISITLOG.OUT 2>\&1/' >"$door"
  check "the door's line with one shared output file" holds "$door" 'VISITLOG.OUT 2>&1'
  nodes_end_together 'C:\VISITLOG\SAMPLE\WC\VISITLOG.BAT' 12 "$work/together-shared"
  check "with one output file for every node, callers are lost, as the manual warns" \
    some_lost "$root/SAMPLE/WC/VISITLOG.LOG" 48

  # The manual's batch file for a node on a second machine.
  net_batch="$drive_c/WCNET/VISITLOG.BAT"
  mkdir -p "$drive_c/WCNET"
  scripts/runnable-text.sh "$root/VISITLOG.TXT" 'C:\WCNET\VISITLOG.BAT' | sed 's/$/\r/' >"$net_batch"
  check "the manual holds the second machine's batch file" holds "$net_batch" 'pushd \\BOARD\WC\NODES\NODE%1'
  if second_machine_boards; then
    check "the second machine's batch file runs nodes 1 and 2, and ends quietly for node 7" \
      second_machine_runs 'C:\WCNET\VISITLOG.BAT' 1 2 7
    check "the second machine records on the share, not in its own old C:\WC" on_the_share
    # The same batch file without the drive setting: the fault it prevents.
    second_machine_boards
    grep -v 'VISITLOG_DRIVE_C' "$net_batch" >"$drive_c/WCNET/NODRIVE.BAT"
    second_machine_runs 'C:\WCNET\NODRIVE.BAT' 1 >/dev/null
    check "without VISITLOG_DRIVE_C the second machine would record into its own C:\WC" own_c_without_setting
  else
    check "the sample boards of the second machine" false
  fi
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
done
unset WINEPREFIX
echo "windows_zip: $passed passed, $failed failed"
[ $failed -eq 0 ]
