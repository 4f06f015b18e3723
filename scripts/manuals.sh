#!/usr/bin/env bash
# Prints the sysop's manuals from their one source each: man/<page>.md gives
# the Linux man page man/<page>.1 and the Windows manual
# packaging/windows/<PAGE>.TXT (plain ASCII; the Windows build gives it CR LF
# line ends, cmake/text-for-windows.cmake), and the door script and
# logrotate entry of the door's manual become the Linux package's examples
# under packaging/examples/. The generated files are
# committed, so a sysop's build needs no documentation tool;
# scripts/checks/manuals.sh fails when one is not current.
#
#   scripts/manuals.sh          writes them in the tree
#   scripts/manuals.sh DIR      writes them under DIR instead (DIR/man/..., DIR/packaging/...)
#
# Needs Debian's pandoc (2.17 on Debian 12; another version may lay the
# pages out a little differently, which the check then shows).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-.}
version=$(sed -n 's/^project(visitlog VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "manuals: no version in CMakeLists.txt" >&2; exit 1; }
command -v pandoc >/dev/null ||
  { echo "manuals: needs pandoc (sudo apt-get install pandoc)" >&2; exit 1; }
mkdir -p "$out/man" "$out/packaging/windows"

print() {  # print SOURCE HOST FORMAT TEMPLATE OUTPUT
  pandoc --from markdown-smart-citations --to "$3" --template "scripts/manuals/$4" \
    --lua-filter scripts/manuals/host.lua --columns 74 \
    --metadata host="$2" --metadata version="$version" --metadata source="$1" \
    --output "$5" "$1"
}

status=0
for page in visitlog bbsview; do
  source=man/$page.md
  text="$out/packaging/windows/${page^^}.TXT"
  print "$source" linux man man.template "$out/man/$page.1"
  print "$source" windows plain text.template "$text"
  # Windows text: printable ASCII, so that it reads alike in every code page.
  if LC_ALL=C grep -nP '[^\x20-\x7e]' "$text" | head -5 | grep . >&2; then
    echo "manuals: $text holds the characters above that are not printable ASCII;" \
      "give Windows its own words in $source" >&2
    status=1
  fi
done

# The Linux texts the package ships as examples, word for word as the man
# page prints them (taken from the page printed as plain text, which needs
# no man).
examples="$out/packaging/examples"
mkdir -p "$examples/logrotate.d"
plain=$(mktemp)
trap 'rm -f "$plain"' EXIT
print man/visitlog.md linux plain text.template "$plain"
scripts/runnable-text.sh "$plain" /srv/wildcat/visitlog-door.sh >"$examples/visitlog-door.sh"
scripts/runnable-text.sh "$plain" /etc/logrotate.d/visitlog >"$examples/logrotate.d/visitlog"
exit $status
