# Sourced: runs Windows programs of a build directory under Wine.
#   use_wine BUILD_DIR [win64|win32]
# gives the build directory a private Wine prefix (BUILD_DIR/wine-prefix,
# made once), keeps Wine quiet, and starts a persistent wineserver so each
# program starts quickly; stop_wine ends that server. A win32 prefix runs
# 32-bit programs on the 32-bit Wine (wine32) alone.
use_wine() {
  local build_dir=$1 arch=${2:-win64}
  export WINEPREFIX="$(cd "$build_dir" && pwd)/wine-prefix"
  export WINEARCH="$arch"
  export WINEDEBUG=-all
  # No Mono or Gecko installers: the programs are plain console programs.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  if [ ! -e "$WINEPREFIX/system.reg" ]; then
    wineboot --init </dev/null >/dev/null 2>&1 || true
    wineserver -w
  fi
  # Its output not inherited: a daemon holding the caller's pipe would keep
  # the pipe open until the server ends. It refuses when a server of the
  # prefix is running already, which serves as well.
  wineserver -p </dev/null >/dev/null 2>&1 || true
  # One program first, alone: Wine starts its services with the first one,
  # and programs started in parallel on a fresh server can hang at exit.
  wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
}

stop_wine() {
  [ -n "${WINEPREFIX:-}" ] || return 0
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}
