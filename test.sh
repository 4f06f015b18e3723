#!/usr/bin/env bash
# The developer's command: builds everything and runs every test: the normal
# build, the sanitizer build (address and undefined behaviour), a Release and
# a clang build, the Windows builds with their tests under Wine
# (scripts/windows.sh), and the checks under scripts/checks/. Installs the
# Debian packages it needs when they are missing (as root or through sudo):
# the compilers and build tools, GoogleTest, faketime and tmux here; the
# Windows step adds mingw-w64, Wine (wine32 from the i386 architecture) and
# GoogleTest's sources; the checks add chromium (the bulletin as a browser
# shows it), lintian and the manual tools, clang's fuzzing runtime,
# clang-tidy, and Samba with impacket (nodes on several machines through an
# SMB server).
# apt's progress goes to a log file.
# A sysop installing the program needs none of this: see README.md.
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
# The Windows programs, 64-bit and 32-bit, and their unit tests under Wine.
echo "== Windows builds and tests"
JOBS="$jobs" bash scripts/windows.sh
for extra in scripts/checks/*.sh; do
  [ -e "$extra" ] || continue
  echo "== $(basename "$extra" .sh)"
  bash "$extra"
done
echo "all checks passed"
