"""Code page 437 as the console shows it: every byte is a glyph.

Python's own cp437 codec maps bytes 0 to 31 and 127 to control characters;
the console shows them as the PC's glyphs, so those are listed here.
"""

_LOW_GLYPHS = (
    "\u0000\u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640\u266a\u266b\u263c"
    "\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191\u2193\u2192\u2190\u221f\u2194\u25b2\u25bc"
)


def glyph(byte):
    if byte < 32:
        return _LOW_GLYPHS[byte]
    if byte == 127:
        return "\u2302"
    return bytes([byte]).decode("cp437")


def to_console(data):
    """CP437 bytes as the UTF-8 text the console writes for them."""
    return "".join(glyph(b) for b in data).encode("utf-8")
