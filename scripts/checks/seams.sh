#!/usr/bin/env bash
# The host seams of src/platform/ keep one shape, so that a file's name says
# which header it implements:
#
#   <seam>.h                 the contract the program uses, host rules included
#   <seam>.cc                the half shared by every host, when there is one
#   <seam>_host.h            with a shared half: every function a host half implements
#   <seam>_posix.cc          the POSIX half
#   <seam>_win32.cc          the Windows half
#   <name>_win32.h           what a Windows file offers beyond a seam (its tests'
#                            hooks), or a Windows-only helper; <name>_win32.cc
#                            implements it
#
# Host halves come in pairs; a _host.h is included by the platform and
# platform tests only. Ends with "seams: N passed, M failed" (a file each).
set -uo pipefail
cd "$(dirname "$0")/../.."

dir=src/platform
passed=0
failed=0
problem() {
  echo "seams: $1"
  ok=0
}

while IFS= read -r file; do
  name=$(basename "$file")
  ok=1
  case "$name" in
    *_host.h)
      seam=${name%_host.h}
      [ -f "$dir/$seam.h" ] || problem "$name has no contract $seam.h"
      [ -f "$dir/$seam.cc" ] || problem "$name stands for a shared half, but there is no $seam.cc"
      ;;
    *_win32.h)
      base=${name%.h}
      [ -f "$dir/$base.cc" ] || problem "$name is implemented by no $base.cc"
      ;;
    *.h)
      seam=${name%.h}
      if [ ! -f "$dir/$seam.cc" ] && [ ! -f "$dir/${seam}_posix.cc" ]; then
        problem "$name is implemented by no $seam.cc or ${seam}_posix.cc"
      fi
      ;;
    *_posix.cc | *_win32.cc)
      seam=${name%_posix.cc}
      seam=${seam%_win32.cc}
      other=$([ "${name%_posix.cc}" != "$name" ] && echo "${seam}_win32.cc" || echo "${seam}_posix.cc")
      if [ -f "$dir/$seam.h" ]; then
        [ -f "$dir/$other" ] || problem "$name has no other half $other"
        if [ -f "$dir/$seam.cc" ]; then
          [ -f "$dir/${seam}_host.h" ] || problem "$seam has a shared half but no ${seam}_host.h"
          grep -q "^#include \"platform/${seam}_host.h\"" "$file" ||
            problem "$name does not include ${seam}_host.h, the functions it implements"
        fi
      elif [ "${name%_win32.cc}" != "$name" ] && [ -f "$dir/${name%.cc}.h" ]; then
        :  # a Windows-only helper
      else
        problem "$name is the half of no seam: there is no $seam.h"
      fi
      ;;
    *.cc)
      seam=${name%.cc}
      [ -f "$dir/$seam.h" ] || problem "$name implements no $seam.h"
      ;;
  esac
  if [ $ok -eq 1 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
done < <(git ls-files "$dir/*.cc" "$dir/*.h")

# A host's half is the platform's own business.
while IFS= read -r file; do
  ok=1
  while IFS= read -r included; do
    problem "$file includes $included, which only the platform and its tests may"
  done < <(sed -n 's/^#include "\(platform\/[a-z0-9_]*_host\.h\)".*/\1/p' "$file")
  if [ $ok -eq 1 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
done < <(git ls-files 'src/*.cc' 'src/*.h' 'tools/*.cc' 'tools/*.h' 'bench/*.cc' 'fuzz/*.cc' |
  grep -v "^$dir/")

echo "seams: $passed passed, $failed failed"
[ $failed -eq 0 ]
