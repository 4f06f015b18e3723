#!/usr/bin/env bash
# The store's CSV in a real spreadsheet: LibreOffice Calc (headless) opens
# bbsview's CSV of a store with code page 437 letters, a comma and quotes in
# a town, a dropped carrier and times around midnight, in both forms the
# viewer writes: the Linux one (UTF-8, LF) and the Windows one (a UTF-8
# byte-order mark, CR LF; scripts/checks/windows_zip.sh shows that
# bbsview.exe writes exactly that form). Each is converted to a workbook as a
# sysop opens it (comma-separated, character set UTF-8) and read back: every
# cell in its column, the letters right, the date a date and the times times.
#
# Ends with "spreadsheet_csv: N passed, M failed".
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/need-packages.sh
need_packages libreoffice-calc-nogui python3 faketime

cmake --preset default >/dev/null
cmake --build --preset default --target bbsview >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The store, from this check's own table of the record's fields.
python3 - "$work/VISITLOG.DAT" <<'PY'
import struct, sys
def text(value, width):
    return value.encode("cp437").ljust(width, b" ")[:width]
def record(node, logon, logoff, name, town, tag, speed, ec, dropped, calls):
    out = struct.pack("<hhh", node, logon, logoff) + text(name, 25) + text(town, 30) + text(tag, 10)
    out += struct.pack("<h", speed) + ec.encode() + bytes([255 if dropped else 0])
    return out + struct.pack("<h", calls)
records = [
    record(1, 1402, 1431, "John Doe", "Springfield, IL", "REGULAR", 14400, "Y", False, 12),
    record(2, 905, 1010, "J\u00f6rg M\u00fcller", 'Ulm, "Donau"', "", 2400, " ", False, 1),
    record(3, 2358, 3, "\u00c5sa \u00c9lise", "Malm\u00f6", "SYSOP", 0, "N", True, 32767),
]
header = b"3.30" + struct.pack("<ii", 261222, len(records))
open(sys.argv[1], "wb").write(header + b"".join(records))
PY

# The day key's century comes from the clock: the day itself, late.
faketime "2026-12-22 23:59:00" build/bbsview --store "$work/VISITLOG.DAT" --csv -o "$work/linux.csv"
{ printf '\xEF\xBB\xBF'; sed 's/$/\r/' "$work/linux.csv"; } >"$work/windows.csv"

# Comma-separated, '"' quoting, UTF-8 (76), from line 1, English (1033),
# special numbers (dates and times) recognised: the import dialog's choices.
timeout 180 soffice --headless -env:UserInstallation="file://$work/profile" \
  --infilter='CSV:44,34,76,1,,1033,false,true' --convert-to xlsx --outdir "$work/out" \
  "$work/linux.csv" "$work/windows.csv" >"$work/soffice.log" 2>&1 || true

python3 - "$work/out/linux.xlsx" "$work/out/windows.xlsx" <<'PY'
import re, sys, zipfile
from xml.etree import ElementTree

NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
passed = failed = 0
def check(ok, what):
    global passed, failed
    if ok:
        passed += 1
    else:
        failed += 1
        print("spreadsheet_csv: FAILED:", what)

def cells(path):
    """{(row, column): (kind, value, number format)} of the first sheet."""
    book = zipfile.ZipFile(path)
    strings = []
    if "xl/sharedStrings.xml" in book.namelist():
        for si in ElementTree.fromstring(book.read("xl/sharedStrings.xml")).findall("m:si", NS):
            strings.append("".join(t.text or "" for t in si.iter("{%s}t" % NS["m"])))
    styles = ElementTree.fromstring(book.read("xl/styles.xml"))
    formats = {int(f.get("numFmtId")): f.get("formatCode")
               for f in styles.findall("m:numFmts/m:numFmt", NS)}
    xfs = [int(x.get("numFmtId", "0")) for x in styles.findall("m:cellXfs/m:xf", NS)]
    sheet = ElementTree.fromstring(book.read("xl/worksheets/sheet1.xml"))
    out = {}
    for c in sheet.iter("{%s}c" % NS["m"]):
        letters, row = re.match(r"([A-Z]+)(\d+)", c.get("r")).groups()
        column = 0
        for ch in letters:
            column = column * 26 + ord(ch) - 64
        v = c.find("m:v", NS)
        kind = c.get("t", "n")
        value = v.text if v is not None else ""
        if kind == "s":
            value = strings[int(value)]
        fmt = xfs[int(c.get("s", "0"))] if xfs else 0
        out[(int(row), column)] = (kind, value, formats.get(fmt, str(fmt)))
    return out

HEADER = ["Date", "Node", "LogonTime", "LogoffTime", "UserName", "From", "UserTag", "Speed",
          "EcFlag", "CarrierDropped", "CallCount"]
ROWS = [
    [1, "14:02", "14:31", "John Doe", "Springfield, IL", "REGULAR", 14400, "Y", False, 12],
    [2, "09:05", "10:10", "J\u00f6rg M\u00fcller", 'Ulm, "Donau"', None, 2400, " ", False, 1],
    [3, "23:58", "00:03", "\u00c5sa \u00c9lise", "Malm\u00f6", "SYSOP", 0, "N", True, 32767],
]
DAY_SERIAL = 46378  # 2026-12-22 counted from 1899-12-30, as both spreadsheets count

for path in sys.argv[1:]:
    name = path.rsplit("/", 1)[-1]
    try:
        got = cells(path)
    except (OSError, KeyError, zipfile.BadZipFile) as error:
        check(False, f"{name}: LibreOffice wrote no workbook ({error})")
        continue
    check(max(r for r, _ in got) == 1 + len(ROWS), f"{name}: {1 + len(ROWS)} rows")
    check(max(c for _, c in got) == len(HEADER), f"{name}: {len(HEADER)} columns, no more")
    for column, title in enumerate(HEADER, 1):
        check(got.get((1, column), (None, None))[1] == title,
              f"{name}: header cell {column} is {title!r} (got {got.get((1, column))!r})")
    for r, row in enumerate(ROWS, 2):
        kind, value, fmt = got.get((r, 1), (None, None, None))
        check(kind == "n" and float(value) == DAY_SERIAL and re.search("[Yy]", fmt or "") is not None,
              f"{name}: row {r} date is the day 2026-12-22 as a date (got {kind} {value} {fmt})")
        for column, want in enumerate(row, 2):
            cell = got.get((r, column))
            what = f"{name}: row {r}, {HEADER[column - 1]}"
            if want is None:
                check(cell is None or cell[1] == "", f"{what} is empty (got {cell!r})")
            elif isinstance(want, bool):
                check(cell is not None and (cell[1].lower() == str(want).lower() or
                                            (cell[0] in ("b", "n") and float(cell[1]) == want)),
                      f"{what} is {want} (got {cell!r})")
            elif isinstance(want, int):
                check(cell is not None and cell[0] == "n" and float(cell[1]) == want,
                      f"{what} is the number {want} (got {cell!r})")
            elif re.fullmatch(r"\d\d:\d\d", want):
                minutes = int(want[:2]) * 60 + int(want[3:])
                check(cell is not None and cell[0] == "n" and
                      abs(float(cell[1]) - minutes / 1440) < 1e-9 and "MM" in (cell[2] or "").upper(),
                      f"{what} is the time {want} (got {cell!r})")
            else:
                check(cell is not None and cell[1] == want, f"{what} is {want!r} (got {cell!r})")

print(f"spreadsheet_csv: {passed} passed, {failed} failed")
sys.exit(1 if failed else 0)
PY
