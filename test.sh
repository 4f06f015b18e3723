#!/usr/bin/env bash
# The developer's command: builds everything and runs every test, a step at a
# time: the normal build, the sanitizer build (address and undefined
# behaviour), a Release and a clang build, the Windows builds with their tests
# under Wine (scripts/windows.sh), and the checks under scripts/checks/.
#
#   ./test.sh                  every step
#   ./test.sh layers smb_nodes only these steps, in the order given
#   ./test.sh --list           the steps' names
#
# A failing step does not stop the others: every step runs, the failed ones
# are listed at the end, and the exit status is non-zero.
#
# Installs the Debian packages it needs when they are missing (as root or
# through sudo): the compilers and build tools, GoogleTest, faketime and tmux
# here; the Windows step adds mingw-w64, Wine (wine32 from the i386
# architecture) and GoogleTest's sources; the checks add what each one uses.
# apt's progress goes to a log file.
# A sysop installing the program needs none of this: see README.md.
set -uo pipefail
cd "$(dirname "$0")"

builds=(default asan release clang windows)
checks=()
for script in scripts/checks/*.sh; do
  [ -e "$script" ] && checks+=("$(basename "$script" .sh)")
done
all_steps=("${builds[@]}" "${checks[@]}")

if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${all_steps[@]}"
  exit 0
fi
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  sed -n '2,13s/^# \{0,1\}//p' "$0"
  exit 0
fi

steps=("$@")
[ ${#steps[@]} -eq 0 ] && steps=("${all_steps[@]}")
for step in "${steps[@]}"; do
  case " ${all_steps[*]} " in
    *" $step "*) ;;
    *)
      echo "test.sh: no step named '$step'; ./test.sh --list names them" >&2
      exit 2
      ;;
  esac
done

jobs=$(nproc)

# run_step NAME: one step, in a shell of its own that stops at its first
# failing command.
run_step() {
  case "$1" in
    default | asan | clang)
      (
        set -e
        source scripts/need-packages.sh
        need_packages cmake ninja-build g++ libgtest-dev faketime tmux clang
        cmake --preset "$1" >/dev/null
        cmake --build --preset "$1" -j "$jobs"
        ctest --preset "$1" -j "$jobs"
      )
      ;;
    release)
      # What a packager builds (Release, warnings as errors here).
      (
        set -e
        source scripts/need-packages.sh
        need_packages cmake ninja-build g++ libgtest-dev faketime tmux
        cmake --preset release >/dev/null
        cmake --build --preset release -j "$jobs"
      )
      ;;
    windows)
      # The Windows programs, 64-bit and 32-bit, and their unit tests under Wine.
      JOBS="$jobs" bash scripts/windows.sh
      ;;
    *)
      bash "scripts/checks/$1.sh"
      ;;
  esac
}

failed=()
timings=()
for step in "${steps[@]}"; do
  echo "== $step"
  started=$SECONDS
  if run_step "$step"; then
    timings+=("$(printf '%-16s %5d s  passed' "$step" $((SECONDS - started)))")
  else
    failed+=("$step")
    timings+=("$(printf '%-16s %5d s  FAILED' "$step" $((SECONDS - started)))")
    echo "== $step FAILED"
  fi
done

echo "== summary"
printf '%s\n' "${timings[@]}"
if [ ${#failed[@]} -eq 0 ]; then
  echo "all checks passed"
  exit 0
fi
echo "failed steps: ${failed[*]}"
exit 1
