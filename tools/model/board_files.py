"""The bytes of a board's files, laid out from the board's file formats."""

import struct


def length_prefixed(text, capacity, length=None, filler=b"\0"):
    """One length byte and capacity character bytes; length may differ from
    the text's own (a damaged or generous length byte)."""
    body = text[:capacity].ljust(capacity, filler)
    return bytes([len(text) if length is None else length]) + body


def put(buffer, offset, data):
    if offset + len(data) > len(buffer):
        buffer.extend(b"\0" * (offset + len(data) - len(buffer)))
    buffer[offset:offset + len(data)] = data


def makewild(board_name, first, last, data_path, node_byte, highest, size=1024, lengths=None):
    lengths = lengths or {}
    out = bytearray(b"\x5a" * size)  # bytes the program must not use
    full = bytearray(1024)
    put(full, 6, length_prefixed(first, 15, lengths.get("first")))
    put(full, 22, length_prefixed(last, 15, lengths.get("last")))
    put(full, 64, length_prefixed(board_name, 30, lengths.get("board")))
    put(full, 163, length_prefixed(data_path, 67, lengths.get("data")))
    full[794] = node_byte
    full[803:805] = struct.pack("<h", highest)
    for i in range(min(size, 1024)):
        out[i] = full[i] if _used(i) else out[i]
    return bytes(out[:size])


def _used(offset):
    return (6 <= offset < 38 or 64 <= offset < 95 or 163 <= offset < 231 or offset == 794
            or 803 <= offset < 805)


def confdesc(records, size=None):
    """records: (bulletin text, display text, bulletin length byte, display length byte)."""
    out = bytearray()
    for bulletin, display, blen, dlen in records:
        record = bytearray(b"\x33" * 600)
        record[179:247] = length_prefixed(bulletin, 67, blen)
        record[451:519] = length_prefixed(display, 67, dlen)
        out += record
    if size is not None:
        out = out[:size].ljust(size, b"\x33")
    return bytes(out)


def allusers(tags, highest, size=None):
    """tags: (text, length byte) for records 0, 1, ..."""
    length = 870 + 4 * highest
    out = bytearray()
    for text, tag_length in tags:
        record = bytearray(b"\x44" * length)
        record[124:135] = length_prefixed(text, 10, tag_length, b"\x45")
        out += record
    if size is not None:
        out = out[:size]
    return bytes(out)


def door_sys(lines, count=52, ending=b"\r\n"):
    """lines: {line number: bytes}; the rest are ordinary filler values."""
    out = []
    for number in range(1, count + 1):
        out.append(lines.get(number, b"FILLER %d" % number))
    return ending.join(out) + (ending if out else b"")


def store(version, key, count, records, size=None):
    out = bytearray(version[:4].ljust(4, b"\0") + struct.pack("<ii", key, count))
    for raw in records:
        out += raw
    if size is not None:
        out = out[:size]
    return bytes(out)


def record(node, logon, logoff, name, town, tag, speed, ec, carrier, calls):
    return (struct.pack("<hhh", node, logon, logoff) + name[:25].ljust(25) + town[:30].ljust(30)
            + tag[:10].ljust(10) + struct.pack("<h", speed) + ec[:1].ljust(1)
            + bytes([carrier]) + struct.pack("<h", calls))
