"""Numbers read from texts and written into texts, as the board's files and
the command line use them."""

import re

_DECIMAL = re.compile(r"[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?")


def round_half_even(value):
    return int(round(value))  # Python's round() goes to the even neighbour


def read_number(text, full=False):
    """The number at the start of text, leading blanks skipped; 0 when none.

    full: the command line's forms as well (&H hexadecimal, &O or & octal).
    The result is the real value; callers round it where it goes into an
    integer.
    """
    text = text.lstrip(" ")
    if full and text.startswith("&"):
        rest = text[1:]
        if rest[:1] in ("H", "h"):
            digits = re.match(r"[0-9A-Fa-f]*", rest[1:]).group(0)
            return float(int(digits, 16)) if digits else 0.0
        if rest[:1] in ("O", "o"):
            rest = rest[1:]
        digits = re.match(r"[0-7]*", rest).group(0)
        return float(int(digits, 8)) if digits else 0.0
    match = _DECIMAL.match(text)
    if not match:
        return 0.0
    return float(match.group(0))


def read_integer(text, full=False):
    return round_half_even(read_number(text, full))


def number_text(value, width):
    """The magnitude right-aligned in width columns, its last digits kept."""
    digits = str(abs(int(value)))
    return digits.rjust(width)[-width:]


def running_number(value):
    """A number in running text: a blank (or the minus sign) and the digits."""
    return ("-" if value < 0 else " ") + str(abs(int(value)))
