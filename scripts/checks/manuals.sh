#!/usr/bin/env bash
# The sysop's manuals are current and print what their sources say. Each
# manual is written once (man/visitlog.md, man/bbsview.md) and printed by
# scripts/manuals.sh as the Linux man page and the Windows text; the printed
# files are committed, so that a sysop's build needs no documentation tool.
# This check prints them afresh and fails when a committed one differs (run
# scripts/manuals.sh and commit what it writes); it finds every runnable text
# of a source, by its name, in each printed form (the man page as man shows
# it, the Windows text) exactly as the source has it, and no runnable text
# there that the source does not mark; every section a printed manual
# sends the sysop to ("see RUN LOG") is one of its headings, and so is
# every section the README and the Windows guide list for the sysop's
# first steps; and the README and the Windows guide name each of their
# runnable texts once.
#
# Ends with "manuals: N passed, M failed".
set -uo pipefail
cd "$(dirname "$0")/../.."
source scripts/need-packages.sh
need_packages pandoc man-db groff-base python3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
check_name=manuals
source scripts/checks/lib/counted_checks.sh

current() {  # current FILE: the committed FILE is what the source prints now
  if ! cmp -s "$1" "$work/printed/$1"; then
    diff -u "$1" "$work/printed/$1" | head -40
    echo "$1 is not what its source prints with $(pandoc --version | head -1):" \
      "run scripts/manuals.sh and commit the result"
    return 1
  fi
}

# runnable_texts_printed SOURCE HOST PRINTED: the source's runnable texts for
# HOST are the texts PRINTED names, each word for word.
runnable_texts_printed() {
  pandoc --from markdown-smart-citations --to json --lua-filter scripts/manuals/host.lua \
    --metadata host="$2" --metadata version=0 "$1" >"$work/source.json" || return 1
  python3 - "$work/source.json" "$3" <<'PY'
import json, subprocess, sys

def blocks(node):
    if isinstance(node, dict):
        if node.get("t") == "CodeBlock":
            (_, classes, _), text = node["c"]
            if "runnable" in classes:
                yield text
        for value in node.values():
            yield from blocks(value)
    elif isinstance(node, list):
        for value in node:
            yield from blocks(value)

def name_of(text):
    lines = text.split("\n")
    line = lines[1] if lines[0].startswith("#!") or lines[0].lower() == "@echo off" else lines[0]
    lead, _, rest = line.partition(" ")
    return rest.strip().split(" ")[0].rstrip(":")

doc, printed = json.load(open(sys.argv[1])), sys.argv[2]
texts = {name_of(text): text for text in blocks(doc["blocks"])}
listed = subprocess.run(["scripts/runnable-text.sh", printed], capture_output=True, text=True)
bad = listed.returncode != 0
names = listed.stdout.split()
if sorted(names) != sorted(texts):
    print(f"{printed} names {sorted(names)}, its source marks {sorted(texts)}")
    bad = True
for name, text in texts.items():
    got = subprocess.run(["scripts/runnable-text.sh", printed, name], capture_output=True, text=True)
    if got.stdout != text + "\n":
        print(f"{printed} prints {name} as\n{got.stdout}{got.stderr}where its source has\n{text}")
        bad = True
print(f"{len(texts)} runnable texts")
sys.exit(1 if bad else 0)
PY
}

# names_once FILE: FILE's runnable texts, if any, each have a name of their own.
names_once() {
  scripts/runnable-text.sh "$1" >"$work/names" && cat "$work/names"
}

# headings PRINTED: a printed manual's section headings, one a line (the
# man page as man shows it).
headings() {
  case "$1" in
    *.1) MANWIDTH=200 LC_ALL=C.UTF-8 man -l "$1" 2>/dev/null ;;
    *) cat "$1" ;;
  esac | grep -E "^[A-Z][A-Z0-9 '.,-]*[A-Z]$"
}

# sections_exist PRINTED [NAMES]: every section NAMES gives (one a line, at
# least one), or else every one PRINTED refers to with "see X" ("see X
# under Y" refers to Y), is a heading of PRINTED.
sections_exist() {
  local printed=$1 names=${2:-}
  headings "$printed" >"$work/headings"
  {
    if [ -n "$names" ]; then
      cat "$names"
    else
      case "$printed" in
        *.1) MANWIDTH=200 LC_ALL=C.UTF-8 man -l "$printed" 2>/dev/null ;;
        *) cat "$printed" ;;
      esac | tr -s ' \n' '  ' |
        grep -oP "\bsee [A-Z][A-Z0-9'.-]+( [A-Z][A-Z0-9'.-]+)*( under [A-Z]+( [A-Z]+)*)?" |
        sed -e 's/^see //' -e 's/.* under //'
    fi
  } | sort -u >"$work/named"
  if [ -n "$names" ] && [ ! -s "$work/named" ]; then
    echo "$names: no section named"
    return 1
  fi
  echo "$printed: $(wc -l <"$work/named") sections named"
  ! grep -vxF -f "$work/headings" "$work/named" | sed 's/^/no such section: /' | grep .
}

# The sections a newcomer's page sends the sysop to: README.md's numbered
# list and README.TXT's list, each item opening with a section's name.
grep -oP '^[0-9]+\. \K[A-Z][A-Z'"'"' -]*[A-Z](?=:)' README.md >"$work/readme.sections"
tr -d '\r' <packaging/windows/README.TXT | grep -oP '^  - \K[A-Z][A-Z'"'"' -]*[A-Z](?=:)' \
  >"$work/readme-txt.sections"

mkdir -p "$work/printed"
check "scripts/manuals.sh prints the manuals" scripts/manuals.sh "$work/printed"
for page in visitlog bbsview; do
  check "man/$page.1 is current" current "man/$page.1"
  check "packaging/windows/${page^^}.TXT is current" current "packaging/windows/${page^^}.TXT"
  check "man/$page.1 prints the runnable texts of man/$page.md" \
    runnable_texts_printed "man/$page.md" linux "man/$page.1"
  check "packaging/windows/${page^^}.TXT prints the runnable texts of man/$page.md" \
    runnable_texts_printed "man/$page.md" windows "packaging/windows/${page^^}.TXT"
  check "man/$page.1 refers only to its own sections" sections_exist "man/$page.1"
  check "packaging/windows/${page^^}.TXT refers only to its own sections" \
    sections_exist "packaging/windows/${page^^}.TXT"
done
for example in visitlog-door.sh logrotate.d/visitlog; do
  check "packaging/examples/$example is current" current "packaging/examples/$example"
done
check "README.md sends the sysop to sections of man/visitlog.1" \
  sections_exist man/visitlog.1 "$work/readme.sections"
check "packaging/windows/README.TXT sends the sysop to sections of VISITLOG.TXT" \
  sections_exist packaging/windows/VISITLOG.TXT "$work/readme-txt.sections"
check "README.md names each runnable text once" names_once README.md
check "packaging/windows/README.TXT names each runnable text once" \
  names_once packaging/windows/README.TXT

echo "manuals: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
