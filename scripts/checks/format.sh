#!/usr/bin/env bash
# Every tracked C++ file stands as clang-format writes it with the project's
# .clang-format. Ends with "format: N passed, M failed" (a file each).
set -uo pipefail
cd "$(dirname "$0")/../.."
source scripts/need-packages.sh
need_packages clang-format git
passed=0
failed=0
while IFS= read -r file; do
  if clang-format --dry-run -Werror "$file" >/dev/null 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "format: $file differs from clang-format's layout (clang-format -i $file)"
  fi
done < <(git ls-files '*.cc' '*.h')
echo "format: $passed passed, $failed failed"
[ $failed -eq 0 ]
