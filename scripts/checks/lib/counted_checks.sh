# Sourced by the checks that count what they check (after setting $work):
#   check DESCRIPTION COMMAND...
# runs COMMAND with its output in $work/last.log and counts it in $passed or
# $failed; a failure is told as "$check_name: FAILED: DESCRIPTION" with the
# log's first 30 lines, or its last 30 when check_log_end is set (where the
# reason comes last, as in Wine's output).
passed=0
failed=0
check() {
  local what=$1
  shift
  if "$@" >"$work/last.log" 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "$check_name: FAILED: $what"
    if [ -n "${check_log_end:-}" ]; then
      sed 's/^/    /' "$work/last.log" | tail -30
    else
      sed 's/^/    /' "$work/last.log" | head -30
    fi
  fi
}
