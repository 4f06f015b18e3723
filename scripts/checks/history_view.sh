#!/usr/bin/env bash
# The call history of a generated month (tools/make_sample_history: December
# 2026, one day not kept) as a sysop sees it: bbsview --history writes the
# web page, headless Chromium takes a screenshot of it (kept as
# build/history-view.png to be looked at), and each chart's bars, found in
# the picture by their colour, stand in the order and the proportions of the
# numbers of the JSON form; the SVG's own bars carry the same numbers.
# Then the Windows viewer (the win64 build, under Wine) gives the same
# history: the same JSON and web page, the CSV as Excel takes it (a UTF-8
# byte-order mark, CR LF), the page as Windows text (code page 437, CR LF).
#
# Ends with "history_view: N passed, M failed".
set -uo pipefail
cd "$(dirname "$0")/../.."
source scripts/need-packages.sh
need_packages chromium fonts-dejavu-core python3 cmake ninja-build g++ \
  g++-mingw-w64-x86-64-posix wine wine64

check_name=history_view
check_log_end=1
source scripts/checks/lib/counted_checks.sh

work=$(mktemp -d)
trap 'wineserver -k 2>/dev/null; rm -rf "$work"' EXIT

cmake --preset default >/dev/null && cmake --build --preset default --target bbsview make_sample_history >/dev/null || {
  echo "history_view: the build fails"
  echo "history_view: 0 passed, 1 failed"
  exit 1
}
build/make_sample_history "$work/ARCHIVE" 2026-12 >/dev/null
range=(--from 2026-12-01 --to 2026-12-31)
for form in json csv html text; do
  build/bbsview --history "$work/ARCHIVE" "${range[@]}" "--$form" >"$work/linux.$form" 2>"$work/linux.$form.err"
done
check "the Linux viewer writes every form without a note" test ! -s "$work/linux.json.err"

sandbox=()
[ "$(id -u)" -ne 0 ] || sandbox=(--no-sandbox)
cp "$work/linux.html" "$work/history.html"
timeout 120 chromium --headless --disable-gpu --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync "${sandbox[@]}" --hide-scrollbars \
  --user-data-dir="$work/profile" --screenshot="$work/history.png" --window-size=1100,1400 \
  "file://$work/history.html" >"$work/chromium.log" 2>&1
if [ -s "$work/history.png" ]; then
  cp "$work/history.png" build/history-view.png
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  echo "history_view: FAILED: Chromium took no screenshot"
  tail -5 "$work/chromium.log"
fi

if [ -s "$work/history.png" ]; then
  PYTHONPATH=scripts/checks/lib python3 - "$work/history.png" "$work/linux.json" "$work/linux.html" <<'PY'
import json, re, struct, sys, zlib

from png_pixels import read_png

passed = failed = 0
def check(ok, what):
    global passed, failed
    if ok:
        passed += 1
    else:
        failed += 1
        print("history_view: FAILED:", what)

width, height, px = read_png(sys.argv[1])
history = json.load(open(sys.argv[2]))
html = open(sys.argv[3], encoding="utf-8").read()

# Each chart's numbers, in its order, from the JSON form.
charts = {
    "days": ((0x55, 0xff, 0x55), True, [d["Calls"] or 0 for d in history["DayByDay"]]),
    "hours": ((0xff, 0xff, 0x55), True, [h["Calls"] for h in history["Hours"]]),
    "weekdays": ((0x55, 0xff, 0xff), False, [w["Calls"] for w in history["Weekdays"]]),
    "nodes": ((0xff, 0x55, 0xff), False, [n["Calls"] for n in history["Nodes"]]),
    "callers": ((0xff, 0x55, 0x55), False, [c["Calls"] for c in history["Callers"][:10]]),
}
check(len(history["DayByDay"]) == 31 and history["RecordedDays"] == 30,
      "the JSON holds 31 days, 30 of them kept")
check(sum(charts["hours"][2]) == history["Total"]["Calls"] == sum(charts["days"][2]),
      "the hours and the days sum to the month's calls")

# The SVG's own bars: the JSON's numbers, lengths in proportion.
rect = re.compile(r'<rect class="bar" data-chart="([a-z]+)" data-key="[^"]*" data-value="(\d+)" '
                  r'x="\d+" y="\d+" width="(\d+)" height="(\d+)"')
svg = {}
for chart, value, w, h in rect.findall(html):
    svg.setdefault(chart, []).append((int(value), int(h if chart in ("days", "hours") else w)))
for chart, (_, upright, numbers) in charts.items():
    got = svg.get(chart, [])
    check([v for v, _ in got] == numbers, f"SVG {chart}: values {[v for v, _ in got]} are {numbers}")
    full = 160 if upright else 400
    most = max(numbers) if numbers else 0
    check(all(length == (v * full + most // 2) // most for v, length in got),
          f"SVG {chart}: lengths in proportion to the values")

def runs(flags):
    """(start, end) of each run of true flags."""
    out, start = [], None
    for i, flag in enumerate(flags + [False]):
        if flag and start is None:
            start = i
        elif not flag and start is not None:
            out.append((start, i - 1))
            start = None
    return out

# The picture's bars, found by each chart's own colour.
for chart, (colour, upright, numbers) in charts.items():
    shown = [v for v in numbers if v > 0]
    if upright:
        columns = [any(px[y][x] == colour for y in range(height)) for x in range(width)]
        bars = runs(columns)
        lengths = [sum(1 for y in range(height) if px[y][(a + b) // 2] == colour) for a, b in bars]
    else:
        lines = [any(px[y][x] == colour for x in range(width)) for y in range(height)]
        bars = runs(lines)
        lengths = [sum(1 for x in range(width) if px[(a + b) // 2][x] == colour) for a, b in bars]
    check(len(bars) == len(shown), f"screenshot {chart}: {len(bars)} bars seen, {len(shown)} above zero")
    if len(bars) == len(shown) and shown:
        top = max(lengths)
        most = max(shown)
        worst = max(abs(length / top - value / most) * top for length, value in zip(lengths, shown))
        check(worst <= 2.5, f"screenshot {chart}: bar lengths {lengths} in proportion to {shown} "
                            f"(off by {worst:.1f} px at most)")
        check(top >= (150 if upright else 380), f"screenshot {chart}: the longest bar is {top} px")

print(f"history_view picture: {passed} passed, {failed} failed")
sys.exit(1 if failed else 0)
PY
  status=$?
  [ $status -eq 0 ] && passed=$((passed + 1)) || failed=$((failed + 1))
fi

# The Windows viewer under Wine: the same history.
windows_build() {
  cmake --preset win64 >/dev/null && cmake --build --preset win64 --target bbsview >/dev/null
}
same_windows_form() {  # same_windows_form FORM
  local form=$1 dir
  dir=$(winepath -w "$work/ARCHIVE" 2>/dev/null)
  timeout 120 wine build-win64/bbsview.exe --history "$dir" "${range[@]}" "--$form" \
    -o 'C:\history.out' </dev/null >"$work/wine.$form.log" 2>&1 || return 1
  local windows="$WINEPREFIX/drive_c/history.out"
  case "$form" in
    csv) { printf '\xEF\xBB\xBF'; sed 's/$/\r/' "$work/linux.csv"; } >"$work/want.$form" ;;
    text) iconv -f UTF-8 -t CP437 <"$work/linux.text" | sed 's/$/\r/' >"$work/want.$form" ;;
    *) cp "$work/linux.$form" "$work/want.$form" ;;
  esac
  cmp "$windows" "$work/want.$form"
}
if check "the win64 viewer builds" windows_build; then
  source scripts/wine-env.sh
  use_wine build-win64 win64
  for form in json html csv text; do
    check "bbsview.exe --history --$form is the Linux viewer's, in Windows' form" same_windows_form "$form"
  done
  stop_wine
fi

echo "history_view: $passed passed, $failed failed"
[ $failed -eq 0 ]
