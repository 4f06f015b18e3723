#!/usr/bin/env bash
# The floors of src/, drawn from the sources' own includes: a file may
# include its own floor and the floors `allowed` names for it, never another
# (docs/developing.md, "The floors of src/", is the table of them). A host's
# headers (`host_header`) are the platform's alone: in src/ only
# src/platform/ includes one, in tools/ only a tool's host half
# (<name>_posix.cc, <name>_win32.cc); the C++ library's own headers,
# <csignal> and <ctime> among them, are every host's.
#
# The check shows first that it catches what it is for: in a copy of the
# tree it plants an include against the floors (bulletin/ from board/, a
# cycle) and a host header outside the platform, and expects each to be
# refused for what was planted. Ends with "layers: N passed, M failed": a
# source file each, and each planted include.
set -uo pipefail
cd "$(dirname "$0")/../.."

allowed() {  # allowed FLOOR: the floors FLOOR may include
  case "$1" in
    main) echo "run platform" ;;
    run) echo "run bulletin store board console base platform" ;;
    viewer) echo "viewer store board base platform" ;;
    bulletin) echo "bulletin store board console base platform" ;;
    store) echo "store board base platform" ;;
    board) echo "board base platform" ;;
    console) echo "console base platform" ;;
    base) echo "base platform" ;;
    platform) echo "platform" ;;
    *) echo "" ;;
  esac
}

host_header() {  # host_header NAME: whether <NAME> is a host's header
  case "$1" in
    windows.h | win*.h | ws2*.h | *api.h | shlobj.h | io.h | conio.h | direct.h | process.h | \
      tchar.h | sddl.h | tlhelp32.h) return 0 ;;
    unistd.h | fcntl.h | termios.h | sys/* | dirent.h | pthread.h | poll.h | signal.h | spawn.h | \
      dlfcn.h | pwd.h | grp.h | sched.h | semaphore.h | netdb.h | netinet/* | arpa/* | glob.h | \
      fnmatch.h | libgen.h | syslog.h | utime.h | wordexp.h | aio.h) return 0 ;;
    *) return 1 ;;
  esac
}

may_include_host_headers() {  # FILE (relative to the tree)
  case "$1" in
    src/platform/*) return 0 ;;
    src/*) return 1 ;;
    tools/*_posix.cc | tools/*_win32.cc) return 0 ;;
    *) return 1 ;;
  esac
}

# check_file TREE FILE: prints what FILE includes against the rules; fails then.
check_file() {
  local tree=$1 file=$2 ok=0 floor="" rel included target
  if [ "${file#src/}" != "$file" ]; then
    rel=${file#src/}
    floor=${rel%%/*}
    [ "$floor" = "$rel" ] && floor=main
  fi
  if [ -n "$floor" ]; then
    while IFS= read -r included; do
      target=${included%%/*}
      [ "$target" = "$included" ] && continue  # a file beside it
      case " $(allowed "$floor") " in
        *" $target "*) ;;
        *)
          echo "layers: $file includes \"$included\", but $floor may include only: $(allowed "$floor")"
          ok=1
          ;;
      esac
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$tree/$file")
  fi
  if ! may_include_host_headers "$file"; then
    while IFS= read -r included; do
      if host_header "$included"; then
        echo "layers: $file includes <$included>, a host's header: only src/platform/" \
          "and the tools' host halves may"
        ok=1
      fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\([^>]*\)>.*/\1/p' "$tree/$file")
  fi
  return $ok
}

passed=0
failed=0
count() {  # count STATUS
  if [ "$1" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
}

# The planted includes, in a copy of the tree: each must be refused.
planted=$(mktemp -d)
trap 'rm -rf "$planted"' EXIT
cp -R src "$planted/"
plant() {  # plant FILE LINE INCLUDED: FILE passes as it stands and is refused for INCLUDED
  local said
  if ! check_file "$planted" "$1" >/dev/null; then
    echo "layers: $1 is refused before anything is planted in it"
    count 1
    return
  fi
  { printf '%s\n' "$2"; cat "$1"; } >"$planted/$1"
  said=$(check_file "$planted" "$1")
  case "$said" in
    *"includes $3"*) count 0 ;;
    *)
      echo "layers: a planted $2 in $1 was let through"
      count 1
      ;;
  esac
}
plant src/board/calendar.cc '#include "bulletin/caller_lines.h"' '"bulletin/caller_lines.h"'
plant src/base/text_rules.cc '#include <unistd.h>' '<unistd.h>'

while IFS= read -r file; do
  check_file . "$file"
  count $?
done < <(git ls-files --cached --others --exclude-standard 'src/*.cc' 'src/*.h' 'tools/*.cc' \
  'tools/*.h' | sort -u | while IFS= read -r name; do [ -f "$name" ] && echo "$name"; done)
echo "layers: $passed passed, $failed failed"
[ $failed -eq 0 ]
