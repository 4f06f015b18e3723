#!/usr/bin/env bash
# The viewer's web page in a real browser: renders the sample bulletin of the
# viewer's golden tests to HTML with bbsview, takes a screenshot with headless
# Chromium, and checks the frame and the colours at known cells of the
# picture (PNG decoded with Python's standard library only).
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/need-packages.sh
need_packages chromium fonts-dejavu-core python3

cmake --preset default >/dev/null
cmake --build --preset default --target bbsview >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sample=tests/viewer/golden/sample_bulletin.bbs
build/bbsview --html "$sample" -o "$work/sample.html"

sandbox=()
[ "$(id -u)" -ne 0 ] || sandbox=(--no-sandbox)
if ! timeout 120 chromium --headless --disable-gpu --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync "${sandbox[@]}" \
  --user-data-dir="$work/profile" --screenshot="$work/sample.png" --window-size=1100,800 \
  "file://$work/sample.html" >"$work/chromium.log" 2>&1 || [ ! -s "$work/sample.png" ]; then
  cat "$work/chromium.log"
  echo "browser_view: 0 passed, 1 failed (no screenshot)"
  exit 1
fi

PYTHONPATH=scripts/checks/lib python3 - "$work/sample.png" "$sample" <<'PY'
import re, struct, sys, zlib

from png_pixels import read_png

def rgb(hex_text):
    return tuple(int(hex_text[i:i + 2], 16) for i in (1, 3, 5))

PC = [rgb(c) for c in ("#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500",
                       "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff",
                       "#ffff55", "#ffffff")]
width, height, px = read_png(sys.argv[1])
lines = open(sys.argv[2], "rb").read().split(b"\r\n")
visible = [re.sub(rb"@[0-9A-Fa-f]{2}@|@CLS@", b"", line) for line in lines]

def band(colour):
    """Bounding box (left, top, right, bottom) of the pixels of exactly this colour."""
    xs, ys = [], []
    for y in range(height):
        row = px[y]
        for x in range(width):
            if row[x] == colour:
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None

passed = failed = 0
def check(ok, what):
    global passed, failed
    if ok:
        passed += 1
    else:
        failed += 1
        print("browser_view: FAILED:", what)

# Geometry from the picture: the column header (black on cyan, line 4) spans
# its cells exactly; the frame's blue starts at line 1.
cyan = band(PC[3])
blue = band(PC[1])
check(cyan is not None and blue is not None, "the cyan column header and the blue frame are shown")
if cyan is None or blue is None:
    print(f"browser_view: {passed} passed, {failed} failed")
    sys.exit(1)
cell_w = (cyan[2] - cyan[0] + 1) / len(visible[3])
pitch = (cyan[1] - blue[1]) / 3
left, top = cyan[0], blue[1]
check(8 <= cell_w <= 16 and 16 <= pitch <= 32, f"cell size {cell_w:.2f} x {pitch:.2f} px")

def cell_pixels(row, col):
    x0, y0 = int(left + col * cell_w), int(top + row * pitch)
    return [px[y][x] for y in range(y0 + 1, int(y0 + pitch) - 1)
            for x in range(x0 + 1, int(x0 + cell_w) - 1) if 0 <= x < width and 0 <= y < height]

def near(a, b, tolerance):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))

def cell(row, col, bg, fg=None, text=""):
    pixels = cell_pixels(row, col)
    counts = {}
    for p in pixels:
        counts[p] = counts.get(p, 0) + 1
    main = max(counts, key=counts.get) if counts else None
    what = f"cell {row + 1},{col + 1} {text!r}"
    check(main == PC[bg], f"{what}: background {PC[bg]} (most pixels are {main})")
    if fg is not None:
        check(any(near(p, PC[fg], 24) for p in pixels), f"{what}: glyph in {PC[fg]}")

# The frame: corners and rules light green on blue, title white on green.
cell(0, 0, 1, 10, "top-left corner")
cell(0, 6, 1, 10, "top rule")
cell(0, 55, 1, 10, "top-right corner")
cell(0, 14, 2, 15, "title S")
cell(1, 0, 1, 10, "left side")
cell(1, 2, 1, 15, "banner V")
cell(1, 55, 1, 10, "right side")
cell(2, 0, 1, 10, "bottom-left corner")
cell(2, 30, 1, 10, "bottom rule")
cell(2, 55, 1, 10, "bottom-right corner")
# Outside the frame the page is black.
cell(0, 60, 0, None, "beyond the frame")
# Column header black on cyan; caller lines in their colours.
cell(3, 2, 3, 0, "header L")
cell(4, 2, 0, 14, "log-on time, yellow")
cell(4, 20, 0, 15, "name, white")
cell(4, 35, 0, 11, "town, light cyan")
cell(5, 35, 0, 12, "dropped carrier, light red")
cell(6, 0, 0, 10, "text line, light green")
# Full blocks fill their cells with the foreground colour; a bright background.
cell(7, 3, 10, None, "full block, light green")
cell(7, 6, 12, None, "full block, light red")
cell(7, 23, 9, None, "light blue background")
cell(7, 25, 9, 14, "yellow on light blue")
# The second screen (after the pause and the clear) comes below the first.
red = band(PC[4])
check(red is not None and red[1] > top + 8 * pitch, "second screen, white on red, below the first")

print(f"browser_view: {passed} passed, {failed} failed")
sys.exit(1 if failed else 0)
PY
