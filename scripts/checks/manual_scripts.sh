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
# no crontab line; -k's words agree with the help's. The account recipe
# runs as printed (as root, in a mount namespace whose /etc is a copy, so
# the account goes with it) and gives the board's tree and the run log's
# directory to the board's account, closed to others; the door script run
# as that account creates its files with its umask 027; logrotate takes the
# manual's entry and rotates the run log, and the next run starts a new
# one, all under the one path the door scripts log to. (windows_zip.sh runs
# the Windows manual's batch files.)
#
# Ends with "manual_scripts: N passed, M failed".
set -uo pipefail
cd "$(dirname "$0")/../.."
source scripts/need-packages.sh
need_packages cmake ninja-build g++ libgtest-dev man-db groff-base logrotate passwd util-linux
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
check_name=manual_scripts
source scripts/checks/lib/counted_checks.sh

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
# "visitlog-door.sh N check": the door's check, with the script's settings,
# before any call is recorded: no problem, and nothing written.
door_check() {
  sh "$work/visitlog-door.sh" 1 check </dev/null >"$work/check1.out" 2>&1
  local status=$?
  cat "$work/check1.out"
  [ "$status" = 0 ] && grep -q "^No problem found.$" "$work/check1.out" &&
    grep -q "^run log  *$work/visitlog.log (VISITLOG_LOG): a run adds its line$" "$work/check1.out" &&
    [ -e "$board/WC/NODES/NODE1/DOOR.SYS" ] && [ ! -e "$work/visitlog.log" ]
}
check "the door script with check runs --check with its settings, and changes nothing" door_check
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

# The account recipe, the door script and the logrotate entry as the board's
# account: in a mount namespace of their own whose /etc is a copy, so the
# account the recipe makes is gone with it, and with the recipe's paths
# moved under $work. The recipe runs as printed (as root) on a sample board
# with the door script saved in it; the board then starts the script as that
# account, by its name as the board does, logrotate rotates its run
# log, and the next run starts a new one.
one_log_path() {  # the door scripts log where the logrotate entry rotates
  local rotated
  rotated=$(manual_text /etc/logrotate.d/visitlog | sed -n 's/^\(\/[^ ]*\) {$/\1/p')
  echo "logrotate: $rotated"
  [ -n "$rotated" ] || return 1
  for script in /srv/wildcat/visitlog-door.sh /srv/dos-c/visitlog-door.sh; do
    manual_text "$script" | grep -qx "export VISITLOG_LOG=$rotated" || { echo "$script logs elsewhere"; return 1; }
  done
}
check "the door scripts' run log is the file the logrotate entry rotates" one_log_path

account="$work/account"
mkdir -p "$account/log"
chmod 755 "$work"
make_sample_board "$account/board" --nodes 2 >/dev/null
moved() { sed -e "s|/srv/wildcat|$account/board/WC|g" -e "s|/var/log/visitlog|$account/log/visitlog|g"; }
manual_text account | moved >"$account/account.sh"
manual_text /srv/wildcat/visitlog-door.sh | moved >"$account/board/WC/visitlog-door.sh"
manual_text /etc/logrotate.d/visitlog | moved >"$account/logrotate.conf"
cp -a /etc "$account/etc"
# The recipe makes the account, so the copy starts without one of that name:
# a machine whose sysop followed the recipe before must not fail the check.
for file in passwd group shadow gshadow subuid subgid; do
  [ -f "$account/etc/$file" ] && sed -i '/^wildcat:/d' "$account/etc/$file"
done
cat >"$account/inside.sh" <<'INSIDE'
set -u
account=$1
mount --bind "$account/etc" /etc || exit 1
sh -e "$account/account.sh" || { echo "the recipe failed"; exit 1; }
id -u wildcat >"$account/uid"
as_board() { setpriv --reuid=wildcat --regid=wildcat --init-groups env PATH="$PATH" "$@"; }
as_board "$account/board/WC/visitlog-door.sh" 1 </dev/null >"$account/door1.out" 2>&1 || echo "door 1: status $?"
setpriv --reuid=nobody --regid=nogroup --clear-groups sh -c ": >>'$account/board/WC/DATA/VISITLOG.DAT'" \
  2>/dev/null && echo "another account may write the store"
setpriv --reuid=nobody --regid=nogroup --clear-groups sh -c ": >>'$account/log/visitlog/visitlog.log'" \
  2>/dev/null && echo "another account may write the run log"
/usr/sbin/logrotate --verbose --force --state "$account/logrotate.state" "$account/logrotate.conf" \
  >"$account/rotate.out" 2>&1 || echo "logrotate: status $?"
as_board "$account/board/WC/visitlog-door.sh" 2 </dev/null >"$account/door2.out" 2>&1 || echo "door 2: status $?"
exit 0
INSIDE
$sudo unshare --mount --fork bash "$account/inside.sh" "$account" >"$account/inside.out" 2>&1
owned() {  # owned PATH MODE: PATH belongs to the recipe's account and group, with MODE
  local uid
  uid=$(cat "$account/uid" 2>/dev/null) || { cat "$account/inside.out"; return 1; }
  [ "$(stat -c '%u %a' "$1")" = "$uid $2" ] && [ "$(stat -c %g "$1")" = "$(stat -c %g "$account/board/WC")" ] ||
    { stat -c '%n %u:%g %a' "$1"; echo "wanted $uid $2"; return 1; }
}
inside_clean() { cat "$account/inside.out" "$account"/door*.out; [ ! -s "$account/inside.out" ]; }
check "the account recipe, the door and logrotate ran as the manual says" inside_clean
check "the recipe gives the board's tree to the account, closed to others" owned "$account/board/WC/DATA" 750
check "the store belongs to the account, closed to others" owned "$account/board/WC/DATA/VISITLOG.DAT" 640
check "the run log's directory belongs to the account" owned "$account/log/visitlog" 750
check "the display file a run creates gets the door script's umask 027" \
  owned "$account/board/WC/DISPLAY/C0/TODAY.BBS" 640
rotated_log() {
  cat "$account/log/visitlog/visitlog.log.1" "$account/log/visitlog/visitlog.log"
  grep -q ' node 1 | recorded ' "$account/log/visitlog/visitlog.log.1" &&
    [ "$(wc -l <"$account/log/visitlog/visitlog.log")" = 1 ] &&
    grep -q ' node 2 | recorded ' "$account/log/visitlog/visitlog.log"
}
rotation_read() {  # logrotate took the entry without an error
  cat "$account/rotate.out"
  grep -qF "rotating pattern: $account/log/visitlog/visitlog.log" "$account/rotate.out" &&
    ! grep -qi '^error' "$account/rotate.out"
}
check "logrotate takes the manual's entry without an error" rotation_read
check "logrotate rotated the account's run log, and the next run began a new one" rotated_log
check "the run log the next run created gets the umask 027" owned "$account/log/visitlog/visitlog.log" 640
check "the rotated run log stays the account's" owned "$account/log/visitlog/visitlog.log.1" 640

echo "manual_scripts: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
