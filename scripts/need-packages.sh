# need_packages PKG...: installs the Debian packages that are not installed yet.
# apt's and dpkg's progress goes to a log file, not into the caller's output:
# one line says what is installed, and the log is shown only when it fails.
# When another apt, dpkg or an unattended upgrade holds the package manager's
# locks, it says who and waits for them (up to five minutes) instead of
# failing at once.

# The locks apt and dpkg take (fcntl locks, listed in /proc/locks).
package_manager_locks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock
  /var/cache/apt/archives/lock)
package_manager_wait_seconds=300

# lock_holder FILE: the pid of a process holding a lock on FILE, or nothing.
lock_holder() {
  local inode
  inode=$(stat -c %i "$1" 2>/dev/null) || return 0
  awk -v inode="$inode" '{ n = split($6, id, ":"); if (id[n] == inode) { print $5; exit } }' \
    /proc/locks 2>/dev/null
}

# wait_for_package_manager: returns once no lock is held, or fails after the wait.
wait_for_package_manager() {
  local waited=0 told="" lock pid
  while true; do
    pid=""
    for lock in "${package_manager_locks[@]}"; do
      pid=$(lock_holder "$lock")
      [ -n "$pid" ] && [ "$pid" != "$$" ] && break
      pid=""
    done
    [ -z "$pid" ] && return 0
    if [ -z "$told" ]; then
      echo "need_packages: waiting for the package manager: $(ps -o comm= -p "$pid" 2>/dev/null || echo "process") (pid $pid) holds $lock; waiting up to $package_manager_wait_seconds s"
      told=1
    fi
    if [ "$waited" -ge "$package_manager_wait_seconds" ]; then
      echo "need_packages: the package manager is still busy after $package_manager_wait_seconds s (pid $pid holds $lock)" >&2
      return 1
    fi
    sleep 2
    waited=$((waited + 2))
  done
}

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
  # apt itself waits for dpkg's lock (DPkg::Lock::Timeout) but not for the
  # package lists' lock, which `apt-get update` gives up on at once.
  local apt=($sudo env DEBIAN_FRONTEND=noninteractive apt-get
    -o DPkg::Lock::Timeout=$package_manager_wait_seconds)
  local attempt
  for attempt in 1 2 3; do
    wait_for_package_manager || return 1
    if { "${apt[@]}" update -qq && "${apt[@]}" install -y -qq --no-install-recommends \
      "${missing[@]}"; } >"$log" 2>&1; then
      return 0
    fi
    # Another apt took a lock between the wait and this one: wait again.
    grep -q "Could not get lock" "$log" || break
  done
  echo "need_packages: installing ${missing[*]} failed; the end of $log:" >&2
  tail -n 20 "$log" >&2
  return 1
}
