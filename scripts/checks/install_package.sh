#!/usr/bin/env bash
# Installing as a sysop would: `cmake --install` into a fresh prefix holds the
# program, the viewer and both manual pages where the manual says, and no
# other file (nothing of what develops: the README, docs/, the tools); the
# pages render without warnings; the installed programs run from any
# directory; `cpack -G DEB` makes a Debian package with the same files and no
# other, which lintian passes without an error or a warning.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/need-packages.sh
need_packages man-db groff-base lintian

cmake --preset default >/dev/null
cmake --build --preset default --target visitlog bbsview compressed_docs >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
check_name=install_package
source scripts/checks/lib/counted_checks.sh

prefix="$work/prefix"
cmake --install build --strip --prefix "$prefix" >/dev/null
check "bin/visitlog installed" test -x "$prefix/bin/visitlog"
check "bin/bbsview installed" test -x "$prefix/bin/bbsview"
for program in visitlog bbsview; do
  check "bin/$program installed stripped" bash -c "! readelf -S '$prefix/bin/$program' | grep -q '\.symtab'"
done
for page in visitlog bbsview; do
  check "man page $page.1.gz installed" test -f "$prefix/share/man/man1/$page.1.gz"
  check "man finds $page in the prefix" env MANPATH="$prefix/share/man" man -w "$page"
  check "man page $page.1 renders without warnings" \
    bash -c "out=\$(MANWIDTH=80 man --warnings -l '$prefix/share/man/man1/$page.1.gz' 2>&1 >/dev/null); [ -z \"\$out\" ] || { echo \"\$out\"; exit 1; }"
done
check "visitlog(1) shows the command line" \
  bash -c "MANWIDTH=100 man -l '$prefix/share/man/man1/visitlog.1.gz' 2>/dev/null | grep -F 'visitlog display [/b|/d] [-c:nnnn] [-k] [-l] [-p] [-q] [-r] [-s]'"
check "copyright file installed" test -f "$prefix/share/doc/visitlog/copyright"
# The licence of LICENSE, word for word, in the Debian form (indented, "."
# for an empty line).
check "copyright file carries the MIT licence of LICENSE" bash -c "
  grep -qx 'License: Expat' '$prefix/share/doc/visitlog/copyright' &&
  diff <(sed -n '/^Permission is hereby granted/,\$p' LICENSE) \
    <(sed -n '/^License: Expat\$/,\$p' '$prefix/share/doc/visitlog/copyright' |
      sed -n '/^ Permission/,\$p' | sed 's/^ //; s/^\.\$//')"
check "changelog installed" test -f "$prefix/share/doc/visitlog/changelog.gz"
# What ships, and nothing of what develops (the README, docs/, the tools).
shipped="bin/bbsview bin/visitlog share/doc/visitlog/changelog.gz share/doc/visitlog/copyright
share/doc/visitlog/examples/visitlog-door.sh share/doc/visitlog/examples/logrotate.d/visitlog
share/man/man1/bbsview.1.gz share/man/man1/visitlog.1.gz"
# The examples are the installed man page's door script and logrotate entry.
installed_example() {  # installed_example FILE NAME
  diff <(scripts/runnable-text.sh "$prefix/share/man/man1/visitlog.1.gz" "$2") "$prefix/share/doc/visitlog/examples/$1"
}
check "the example door script is the installed man page's" \
  installed_example visitlog-door.sh /srv/wildcat/visitlog-door.sh
check "the example logrotate entry is the installed man page's" \
  installed_example logrotate.d/visitlog /etc/logrotate.d/visitlog
check "the prefix holds only the programs, their manual pages, copyright, changelog and examples" \
  diff <(echo "$shipped" | tr ' ' '\n' | sort) <(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)

# The installed programs need nothing from the source or build tree.
elsewhere="$work/NODES/NODE1"
mkdir -p "$elsewhere"
check "installed visitlog prints its help from another directory" \
  bash -c "cd '$elsewhere' && '$prefix/bin/visitlog' </dev/null | grep -F 'VISITLOG display [/b|/d]'"
check "installed visitlog --version" \
  bash -c "'$prefix/bin/visitlog' --version | grep -Fx 'VISITLOG version 3.36'"
check "installed visitlog --check names the missing board" \
  bash -c "cd '$elsewhere'; out=\$('$prefix/bin/visitlog' --check); [ \$? -eq 1 ] && grep -F 'PROBLEM: ERROR - cannot access MAKEWILD.DAT' <<<\"\$out\""
check "installed visitlog ends with status 0 without a board" \
  bash -c "cd '$elsewhere' && '$prefix/bin/visitlog' TODAY -c:0 </dev/null | grep -F 'cannot access MAKEWILD.DAT'"
check "installed bbsview renders the sample bulletin" \
  bash -c "cd '$elsewhere' && '$prefix/bin/bbsview' --text '$PWD/tests/viewer/golden/sample_bulletin.bbs' | cmp - '$PWD/tests/viewer/golden/sample_bulletin.txt'"

# The Debian package.
(cd build && cpack -G DEB -B "$work/package") >"$work/cpack.log" 2>&1 || cat "$work/cpack.log"
deb=$(ls "$work"/package/visitlog_*.deb 2>/dev/null | head -1 || true)
check "cpack made a .deb" test -n "$deb"
if [ -n "$deb" ]; then
  dpkg-deb -c "$deb" >"$work/contents"
  for file in ./usr/bin/visitlog ./usr/bin/bbsview ./usr/share/man/man1/visitlog.1.gz \
    ./usr/share/man/man1/bbsview.1.gz ./usr/share/doc/visitlog/copyright \
    ./usr/share/doc/visitlog/changelog.gz ./usr/share/doc/visitlog/examples/visitlog-door.sh \
    ./usr/share/doc/visitlog/examples/logrotate.d/visitlog; do
    check "package holds $file" grep -qE " $file\$" "$work/contents"
  done
  check "package holds no other file" \
    diff <(echo "$shipped" | tr ' ' '\n' | sed 's|^|./usr/|' | sort) \
    <(awk '$1 ~ /^-/ { print $NF }' "$work/contents" | sort)
  check "package name visitlog" test "$(dpkg-deb -f "$deb" Package)" = visitlog
  check "package section misc" test "$(dpkg-deb -f "$deb" Section)" = misc
  check "package maintainer is a name and an address" \
    bash -c "dpkg-deb -f '$deb' Maintainer | grep -E '^[^<>]+ <[^<>@ ]+@[^<>@ ]+>\$'"
  # Errors and warnings fail (lintian's own exit status counts only errors).
  check "lintian finds no error or warning in the package" \
    bash -c "out=\$(lintian --tag-display-limit 0 '$deb' 2>&1 | grep -E '^[EW]: '); [ -z \"\$out\" ] || { echo \"\$out\"; exit 1; }"
fi

echo "install_package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
