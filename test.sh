#!/usr/bin/env bash
# Builds everything and runs every test: the normal build, the sanitizer
# build (address and undefined behaviour), and the checks under tests/.
# Installs the Debian packages it needs when they are missing (as root).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/need-packages.sh
need_packages cmake ninja-build g++ libgtest-dev faketime tmux clang

jobs=$(nproc)
for preset in default asan; do
  echo "== build ($preset)"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== tests ($preset)"
  ctest --preset "$preset" -j "$jobs"
done
# What a packager builds (Release, warnings as errors here) and the same
# sources under clang, whose quick test run catches what only it gets wrong.
echo "== build (release)"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
echo "== build and tests (clang)"
cmake --preset clang >/dev/null
cmake --build --preset clang -j "$jobs"
ctest --preset clang -j "$jobs"
for extra in scripts/checks/*.sh; do
  [ -e "$extra" ] || continue
  echo "== $(basename "$extra" .sh)"
  bash "$extra"
done
echo "all checks passed"
