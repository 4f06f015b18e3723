#!/usr/bin/env bash
# The viewer's ANSI art file in a real art viewer: renders the sample
# bulletin of the viewer's golden tests to .ANS and to HTML with bbsview,
# draws the .ANS with Debian's ansilove (which reads its SAUCE record), and
# checks the picture cell by cell against the web page's layout: the same
# screens one below the other, every cell's background and glyph colour as
# the page has them, nothing after the last line (PNG decoded with Python's
# standard library only).
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/need-packages.sh
need_packages ansilove python3

cmake --preset default >/dev/null
cmake --build --preset default --target bbsview >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sample=tests/viewer/golden/sample_bulletin.bbs
build/bbsview "$sample" -o "$work/SAMPLE.ANS"
build/bbsview "$sample" -o "$work/sample.html"
# ansilove 4.1 lists the SAUCE record's iCE colour flag but draws bright
# backgrounds as the record asks only when -i repeats it.
if ! ansilove -i -o "$work/sample.png" "$work/SAMPLE.ANS" >"$work/ansilove.log" 2>&1; then
  cat "$work/ansilove.log"
  echo "ansi_art: 0 passed, 1 failed (ansilove drew nothing)"
  exit 1
fi

PYTHONPATH=scripts/checks/lib python3 - "$work/sample.png" "$work/sample.html" "$work/ansilove.log" <<'PY'
import html.parser, struct, sys, zlib

from png_pixels import read_png

PC = [tuple(int(c[i:i + 2], 16) for i in (1, 3, 5))
      for c in ("#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500",
                "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff",
                "#ffff55", "#ffffff")]

class Screens(html.parser.HTMLParser):
    """The page's screens as rows of cells (character, foreground, background)."""
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.screens, self.inside, self.colours = [], False, [(7, 0)]
    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "pre" and attrs.get("class") == "screen":
            self.inside = True
            self.screens.append([[]])
        elif tag == "span" and self.inside:
            f, b = attrs["class"].split()
            self.colours.append((int(f[1], 16), int(b[1], 16)))
    def handle_endtag(self, tag):
        if tag == "pre":
            self.inside = False
        elif tag == "span" and self.inside:
            self.colours.pop()
    def handle_data(self, data):
        if not self.inside:
            return
        for c in data:
            if c == "\n":
                self.screens[-1].append([])
            else:
                self.screens[-1][-1].append((c,) + self.colours[-1])

page = Screens()
page.feed(open(sys.argv[2], encoding="utf-8").read())
grid = []
for screen in page.screens:
    if screen and not screen[-1]:
        screen.pop()  # the screen's last line end
    grid += screen

passed = failed = 0
def check(ok, what):
    global passed, failed
    if ok:
        passed += 1
    else:
        failed += 1
        print("ansi_art: FAILED:", what)

log = open(sys.argv[3]).read()
check("Id: SAUCE v00" in log, "ansilove reads the SAUCE record\n" + log)
check("Columns: 80" in log, "the SAUCE record gives 80 columns")
check("Flags: 0b00000001" in log, "the SAUCE record asks for iCE colours")
check("Tinfo2: %d" % len(grid) in log, f"the SAUCE record counts the page's {len(grid)} lines")
width, height, px = read_png(sys.argv[1])
CW, CH = 8, 16
check(width == 80 * CW, f"80 columns of {CW} px: {width} px wide")
check(len(page.screens) == 2, f"the page has its two screens ({len(page.screens)})")
check(height == len(grid) * CH,
      f"the page's {len(grid)} lines, nothing more: {height} px high, {height // CH} lines")

FULL = "\u2588"
bad = []
for row in range(min(len(grid), height // CH)):
    for col in range(80):
        ch, fg, bg = grid[row][col] if col < len(grid[row]) else (" ", 7, 0)
        pixels = {px[y][x] for y in range(row * CH, row * CH + CH)
                  for x in range(col * CW, col * CW + CW)}
        want = {PC[fg]} if ch == FULL else {PC[bg]} if ch == " " or fg == bg else {PC[fg], PC[bg]}
        if ch == FULL or ch == " ":
            ok = pixels == want
        else:
            ok = pixels <= {PC[fg], PC[bg]} and PC[bg] in pixels and (PC[fg] in pixels or ch.isspace())
        if not ok:
            bad.append(f"line {row + 1} column {col + 1} {ch!r}: want {sorted(want)}, "
                       f"drawn {sorted(pixels)}")
check(not bad, f"{len(bad)} cells differ from the page:\n  " + "\n  ".join(bad[:12]))
print(f"ansi_art: {passed} passed, {failed} failed, {len(grid) * 80} cells compared")
sys.exit(1 if failed else 0)
PY
