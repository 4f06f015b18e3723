# need_packages PKG...: installs the Debian packages that are not installed yet.
# apt's and dpkg's progress goes to a log file, not into the caller's output:
# one line says what is installed, and the log is shown only when it fails.
need_packages() {
  local missing=()
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local log
  log=$(mktemp "${TMPDIR:-/tmp}/need-packages.XXXXXX.log")
  echo "installing: ${missing[*]} (apt's output in $log)"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  if ! { $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
      "${missing[@]}"; } >"$log" 2>&1; then
    echo "need_packages: installing ${missing[*]} failed; the end of $log:" >&2
    tail -n 20 "$log" >&2
    return 1
  fi
}
