#!/usr/bin/env bash
# The runnable texts of a sysop's document, as the sysop sees them printed:
#
#   scripts/runnable-text.sh FILE         the names of the runnable texts FILE holds, one a line
#   scripts/runnable-text.sh FILE NAME    the text named NAME, as FILE prints it
#
# A runnable text (a door script, a batch file, a crontab line, a command to
# type) is a block set apart from the text around it: indented in a plain
# text (README.TXT, VISITLOG.TXT) and on a rendered man page, fenced in
# Markdown (README.md). Its first line, or its second after "#!..." or
# "@echo off", is a comment naming it: "# NAME: what it is" or
# "rem NAME: what it is". It holds no empty line. A man page (FILE.1) is
# rendered by man first, as a sysop reads it; CR LF counts as LF. Ends with
# status 1 when NAME is not there or is there twice.
set -euo pipefail
file=${1:?usage: runnable-text.sh FILE [NAME]}
name=${2:-}

printed() {
  case "$file" in
    *.1 | *.1.gz) MANWIDTH=200 LC_ALL=C.UTF-8 man -l "$file" 2>/dev/null ;;
    # Markdown: the fenced blocks' lines indented, everything else blank.
    *.md) awk '/^```/ { fenced = !fenced; print ""; next } { print fenced ? "    " $0 : "" }' "$file" ;;
    *) tr -d '\r' <"$file" ;;
  esac
}

# The name goes through the environment: awk -v would take its backslashes
# (C:\WC\...) for escapes.
printed | want="$name" awk '
  BEGIN { want = ENVIRON["want"] }
  function indent(line) { match(line, /^ */); return RLENGTH }
  function blank(line) { return line ~ /^[ \t]*$/ }
  function naming(line) {
    if (!match(line, /^(#|[Rr][Ee][Mm]) +[^ ]+:( |$)/)) return ""
    sub(/^(#|[Rr][Ee][Mm]) +/, "", line)
    sub(/:( .*)?$/, "", line)
    return line
  }
  { lines[NR] = $0 }
  END {
    for (i = 1; i <= NR; i++) {
      if (blank(lines[i])) continue
      base = indent(lines[i])
      found = naming(substr(lines[i], base + 1))
      if (base == 0 || found == "") continue
      start = i
      above = i > 1 ? lines[i - 1] : ""
      if (!blank(above) && indent(above) >= base) {
        opener = substr(above, base + 1)
        if (indent(above) != base || !(opener ~ /^#!/ || tolower(opener) == "@echo off")) continue
        if (i > 2 && !blank(lines[i - 2]) && indent(lines[i - 2]) >= base) continue
        start = i - 1
      }
      seen[found]++
      if (want == "") { print found; continue }
      if (found != want) continue
      for (j = start; j <= NR && !blank(lines[j]) && indent(lines[j]) >= base; j++)
        kept = kept substr(lines[j], base + 1) "\n"
    }
    for (n in seen) if (seen[n] > 1) { printf "runnable-text: two texts are named %s\n", n > "/dev/stderr"; bad = 1 }
    if (want != "") {
      if (!(want in seen)) { printf "runnable-text: no text named %s\n", want > "/dev/stderr"; exit 1 }
      if (!bad) printf "%s", kept
    }
    exit bad
  }'
