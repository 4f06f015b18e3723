#!/usr/bin/env bash
# clang-tidy with the project's .clang-tidy over the program's and the
# viewer's sources (src/) and the tools with their library (tools/), each
# file as the default build compiles it (build/compile_commands.json, from
# the default preset). The Windows halves (*_win32.cc) are not in that build;
# the Windows builds compile them with warnings as errors. The tests and
# the benchmarks are left out: they build byte strings and pointers on
# purpose (embedded NULs, unterminated copies, the C library's reserved
# names) where these checks would only ask for exceptions. One clang-tidy a
# file, as many at once as there are processors. Ends with
# "clang_tidy: N passed, M failed" (a file each: failed when clang-tidy
# reports anything in it or in a header of the project it includes).
set -uo pipefail
cd "$(dirname "$0")/../.."
source scripts/need-packages.sh
need_packages clang-tidy cmake ninja-build g++ libgtest-dev git

if ! cmake --preset default >/dev/null; then
  echo "clang_tidy: the default build does not configure"
  echo "clang_tidy: 0 passed, 1 failed"
  exit 1
fi
database=build/compile_commands.json
files=()
while IFS= read -r file; do
  grep -qF "\"file\": \"$PWD/$file\"" "$database" && files+=("$file")
done < <(git ls-files 'src/*.cc' 'tools/*.cc')

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
tidy_one() {  # tidy_one RESULTS FILE: its findings in RESULTS/<file>.out, its status in .status
  local out="$1/${2//\//_}"
  clang-tidy -p build --quiet "$2" >"$out.out" 2>"$out.err"
  echo $? >"$out.status"
}
export -f tidy_one
printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -I{} bash -c 'tidy_one "$0" "$1"' "$results" {}

passed=0
failed=0
for file in "${files[@]}"; do
  out="$results/${file//\//_}"
  if [ "$(cat "$out.status")" = 0 ] && ! grep -q ': \(warning\|error\):' "$out.out"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "clang_tidy: $file:"
    grep -A3 ': \(warning\|error\):' "$out.out" | sed 's/^/  /'
    [ "$(cat "$out.status")" = 0 ] || sed -n '1,20s/^/  /p' "$out.err"
  fi
done
echo "clang_tidy: $passed passed, $failed failed"
[ $failed -eq 0 ]
