#!/usr/bin/env bash
# Builds the Windows programs, 64-bit and 32-bit, with Debian's mingw-w64
# cross compilers and runs their unit tests under Wine (the 32-bit ones on
# wine32). Installs what it needs when missing (as root): the i386
# architecture for wine32, the cross compilers, GoogleTest's sources, Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/need-packages.sh
source scripts/wine-env.sh

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo dpkg --add-architecture i386
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq >/dev/null
fi
need_packages cmake ninja-build g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix \
  googletest wine wine64 wine32:i386

jobs=${JOBS:-$(nproc)}
trap stop_wine EXIT
for arch in win64 win32; do
  triple=$([ "$arch" = win64 ] && echo x86_64-w64-mingw32 || echo i686-w64-mingw32)
  echo "== build ($arch)"
  cmake --preset "$arch" >/dev/null
  cmake --build --preset "$arch" -j "$jobs"
  # The programs the ZIP ships may need only the Windows system libraries,
  # nothing of the compiler's.
  for program in visitlog bbsview make_sample_board hold_file; do
    dlls=$("$triple-objdump" -p "build-$arch/$program.exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z')
    for dll in $dlls; do
      case "$dll" in
        kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll) ;;
        *) echo "$program.exe ($arch) needs $dll" >&2; exit 1 ;;
      esac
    done
  done
  echo "== tests ($arch, under Wine)"
  stop_wine
  use_wine "build-$arch" "$arch"
  ctest --preset "$arch" -j "$jobs"
done
