"""An independent model of one run of visitlog.

predict(case) takes a case (see cases.py: the board tree, the node's work
directory, the command line, the environment and the host's local time) and
returns what the run leaves behind: every file of the tree, the plain console
output (standard output when it is not a terminal) and the exit status.

It is written from the program's documented behaviour, not from its code;
README.md beside this file lists where it follows a deliberate mend rather
than the older letter of that behaviour.
"""

import datetime
import posixpath
import struct

from cp437 import to_console
from numbers_text import number_text, read_integer, read_number, running_number
from tree import resolve

TITLE = "VISITLOG version 3.36"
NOTICE = "the day's callers of a multi-node Wildcat! board"
BANNER = TITLE + ", " + NOTICE
QUIET_TEXT = "Quiet Mode -- Processing Callers, Please wait! ... ("
PROPELLER = "\u2500\\|/"
HOME = ".\\..\\..\\"
CARRIER_LOSS = b"Off by DROPPING CARRIER."
DROPPED = b"\xaeDROPPED CARRIER\xaf"
HEADER_COLUMNS = b"  Logon  -off min. Name                 From                Speed   Call# Node "

HELP_LINES = [
    "",
    "[d:][\\path\\]VISITLOG display [/b|/d] [-c:nnnn] [-k] [-l] [-p] [-q] [-r] [-s]",
    "",
    "display    Name of displayfile to create, MUST be a valid DOS name,",
    "           the suffix .BBS is added automaticly.",
    "/b         Create the displayfile in WILDCAT!'s [B]ulletin Directory;",
    "/d         Create the displayfile in WILDCAT!'s [D]isplay Directory.",
    "",
    "   Note -- Only one of the switches is allowed; (the program defaults to /d)",
    "",
    "-c:nnnn    [C]onference number where the display is to be written",
    "           defaults to conference 0 (zero)",
    "-k         [K]ill DOOR.SYS after processing (use with caution).",
    "-l         [L]ocal logons are included in the display.",
    "-p         [P]ost \u00abDROPPED CARRIER\u00bb in <from> field of Users dropping carrier",
    "-q         [Q]uiet mode, only a propeller to indicate activity.",
    "-r         [R]estrict the list to callers of the current Node-ID.",
    "-s         [S]YSOP's name is included in the display.",
    "",
]

MESSAGES = {
    1: "Too many arguments on command-line",
    2: "Too many occurences of /B switch",
    3: "Too many occurences of /D switch",
    4: "Too many occurences of -L option",
    5: "Too many occurences of -R option",
    6: "Too many occurences of -S option",
    7: "Too many occurences of -C option",
    8: "Too many Display Files on command line",
    9: "Switch /B and /D cannot appear both",
    10: "Display File name missing",
    11: "Display File name is NOT a valid DOS name",
    12: "Conference number too high",
    13: "Too many occurences of -Q option",
    14: "Too many occurences of -K option",
    15: "Too many occurences of -P option",
}

SWITCHES = {"B": ("bulletin", 2), "D": ("display", 3), "K": ("kill", 14), "L": ("local", 4),
            "P": ("post", 15), "Q": ("quiet", 13), "R": ("restrict", 5), "S": ("sysop", 6)}

WEEKDAYS = ["Sun", "Mon", "Tues", "Wednes", "Thurs", "Fri", "Satur"]
MONTHS = ["January", "February", "March", "April", "May", "June", "July", "August",
          "September", "October", "November", "December"]

# The window before midnight in which a store of the next day's key counts as
# today's (its writer's clock is already past midnight).
NEXT_DAY_FROM = 23 * 3600 + 50 * 60


class EndOfRun(Exception):
    """The run ends here; the console text so far is complete."""


class Report(Exception):
    def __init__(self, location, failure, name):
        super().__init__(location, failure, name)
        self.location, self.failure, self.name = location, failure, name


class CannotAccess(Exception):
    def __init__(self, name):
        super().__init__(name)
        self.name = name


def upper(data):
    """Upper-case a to z only (bytes)."""
    return bytes(b - 32 if 97 <= b <= 122 else b for b in data)


def lower_ascii(b):
    return b + 32 if 65 <= b <= 90 else b


def fit(data, width):
    return data[:width].ljust(width, b" ")


def length_prefixed(data, offset, capacity):
    length = data[offset]
    return bytes(data[offset + 1: offset + 1 + min(length, capacity)])


def s16(value):
    value &= 0xFFFF
    return value - 0x10000 if value >= 0x8000 else value


def day_key(date):
    return int("%02d%02d%02d" % (date.year % 100, date.month, date.day))


def date_line(date):
    # The weekday of the calendar rule (days since Sunday, 1 January 1899).
    weekday = (date - datetime.date(1899, 1, 1)).days % 7
    return "%sday, %s %d, %d" % (WEEKDAYS[weekday], MONTHS[date.month - 1], date.day, date.year)


# ---------------------------------------------------------------- command line

def split_arguments(line):
    args, current = [], None
    for ch in line:
        if ch in (" ", "\t"):
            if current is not None:
                args.append(current)
            current = None
            continue
        if current is None or ch in "-/":
            if current is not None:
                args.append(current)
            if len(args) == 10:
                return args, True
            current = ch
        else:
            current += ch
    if current is not None:
        args.append(current)
    return args, False


def is_name_character(code):
    return (code == 33 or 35 <= code <= 41 or code == 45 or 48 <= code <= 57 or 64 <= code <= 90
            or code in (123, 125, 126))


def parse_command_line(line):
    """RunOptions as a dict, or the error number."""
    args, too_many = split_arguments(line)
    if too_many:
        return 1
    opts = {name: False for name, _ in SWITCHES.values()}
    opts["conference"] = 0
    conference_given = False
    name = None
    for arg in args:
        if len(arg) >= 2 and arg[0] in "/-" and arg[1] in SWITCHES:
            field, error = SWITCHES[arg[1]]
            if opts[field]:
                return error
            opts[field] = True
        elif arg[:3] in ("/C:", "-C:"):
            if conference_given:
                return 7
            conference_given = True
            value = read_number(arg[3:], full=True)
            opts["conference"] = read_integer(arg[3:], full=True) if abs(value) < 1e9 else 10 ** 9
        else:
            if name is not None:
                return 8
            name = arg
    if opts["bulletin"] and opts["display"]:
        return 9
    if not opts["bulletin"]:
        opts["display"] = True
    if not name:
        return 10
    if name.endswith(".BBS"):
        name = name[:-4]
    if name.endswith("."):
        name = name[:-1]
    name = name[:8]
    for ch in name:
        if not is_name_character(ord(ch)):
            return 11
    if not name:
        return 10  # a name that the cleaning empties names no file
    opts["name"] = name
    return opts


# ---------------------------------------------------------------- the run

# The mends the model holds as intended; predict() can leave some out to tell
# which of them a difference comes from.
PENDING_MENDS = ("kill after every completed run", "next-day store only before midnight",
                 "same call stored once", "board clock a little ahead")


class Run:
    def __init__(self, case, without=()):
        self.without = set(without)
        self.case = case
        self.tree = case.tree.copy()
        self.env = case.env
        self.cwd = case.cwd
        self.now = case.time  # datetime.datetime, the host's local time
        self.out = []
        self.quiet_line = None  # the propeller character once the quiet line is out
        self.notes = []  # which documented path the run took (for the runner's counts)

    def write(self, text):
        self.out.append(text if isinstance(text, bytes) else text.encode("utf-8"))

    def path(self, text):
        return resolve(self.tree, self.cwd, text, self.env)

    # -------------------------------------------------- board files

    def read_fields(self, path, fields, name):
        """Read (location, offset, width) fields of a board file; a field that
        reaches past the end fails with 62."""
        data = self.tree.files[path]
        values = []
        for location, offset, width in fields:
            if offset < 0:
                raise Report(location, 63, name)
            if offset + width > len(data):
                raise Report(location, 62, name)
            values.append(data[offset:offset + width])
        return values

    def board_file(self, file_name, open_location, fields):
        path = self.path(HOME + file_name)
        if self.tree.open_failure(path):
            raise CannotAccess(file_name)
        return self.read_fields(path, fields, file_name)

    def read_config(self):
        board, first, last, data, node, highest = self.board_file("MAKEWILD.DAT", 40020, [
            (40030, 64, 31), (40040, 6, 16), (40050, 22, 16), (40055, 163, 68), (40070, 794, 1),
            (40080, 803, 2)])
        self.board_name = length_prefixed(board, 0, 30)
        self.sysop = upper(length_prefixed(first, 0, 15) + b" " + length_prefixed(last, 0, 15))
        self.data_path = length_prefixed(data, 0, 67).decode("latin-1")
        self.node = node[0]
        self.highest = struct.unpack("<h", highest)[0]

    def read_conference(self, conference):
        start = 600 * conference
        bulletin, display = self.board_file("CONFDESC.DAT", 20020, [
            (20030, start + 179, 68), (20040, start + 451, 68)])
        self.bulletin_dir = length_prefixed(bulletin, 0, 67).decode("latin-1")
        self.display_dir = length_prefixed(display, 0, 67).decode("latin-1")

    def resolve_node(self):
        text = self.env.get("WCNODEID", "")
        value = read_number(text)
        if value != 0:
            self.node = read_integer(text)

    def load_exclusions(self):
        self.exclusions = []
        path = self.path(HOME + "VISITLOG.NOT")
        if self.tree.open_failure(path):
            return
        for line in text_lines(self.tree.files[path]):
            if line[:1] and line[:1] in b";'#*:":
                continue
            self.exclusions.append(fit(upper(line.lstrip(b" ")), 27))
            if len(self.exclusions) == 50:
                break

    # -------------------------------------------------- capture

    def capture(self):
        """The caller record of DOOR.SYS, or None when no call is recorded."""
        path = self.path(".\\DOOR.SYS")
        failure = self.tree.open_failure(path)
        if failure in (53, 76):
            self.notes.append("no DOOR.SYS")
            return None
        if failure:
            raise Report(10070, failure, "DOOR.SYS")
        lines = text_lines(self.tree.files[path])

        def line(number):
            if number > len(lines):
                raise Report(30000, 62, "DOOR.SYS")
            return lines[number - 1]

        speed = s16(read_integer(line(2).decode("latin-1")))
        node = s16(read_integer(line(4).decode("latin-1")))
        name = line(10)
        if name == b"":
            self.notes.append("empty name")
            return None
        name = clean_name(name.rstrip(b" "))
        town = line(11)
        calls = s16(read_integer(line(16).decode("latin-1")))
        record_number = read_integer(line(26).decode("latin-1"))
        ec = line(38)[:1] or b" "
        logon = time_number(line(44))
        logoff_line = line(45)
        if not self.fresh(logoff_line):
            self.notes.append("stale")
            return None
        logoff = time_number(logoff_line)
        tag = self.user_tag(record_number)
        carrier = self.carrier_lost()
        return {"node": node, "logon": s16(logon), "logoff": s16(logoff), "name": fit(name, 25),
                "from": fit(town, 30), "tag": fit(tag, 10), "speed": speed, "ec": ec,
                "carrier": 255 if carrier else 0, "calls": calls}

    def fresh(self, logoff_line):
        h = read_integer(logoff_line[0:2].decode("latin-1"))
        m = read_integer(logoff_line[3:5].decode("latin-1"))
        H, M = self.now.hour, self.now.minute
        # The rule's letter: up to two minutes after the log-off (a log-off
        # later in the same hour, or the hour before midnight's, passes too).
        letter_h = H + 24 if H < h else H
        if (letter_h * 60 + M) - (h * 60 + m) <= 2:
            return True
        # The board's clock a little ahead: a log-off up to two minutes after
        # the host's time of day, across an hour or midnight as well.
        if "board clock a little ahead" in self.without:
            return False
        ahead = ((h * 60 + m) - (H * 60 + M)) % 1440
        return 0 <= h <= 23 and 0 <= m <= 59 and ahead <= 2

    def user_tag(self, record_number):
        path = self.path(self.data_path + "ALLUSERS.DAT")
        failure = self.tree.open_failure(path)
        if failure:
            raise Report(60000, failure, "ALLUSERS.DAT")
        length = 870 + 4 * self.highest
        start = record_number * length
        data = self.tree.files[path]
        # A record before the file's start (a negative record number) is as
        # far outside the file as one beyond its end: the call is recorded.
        if start < 0 or start + 870 > len(data):
            self.notes.append("user record beyond the end")
            return b""
        return length_prefixed(data, start + 124, 10)

    def carrier_lost(self):
        name = "ACTIVITY.%03d" % abs(self.node)
        path = self.path(HOME + name)
        failure = self.tree.open_failure(path)
        if failure in (53, 76):
            return False
        if failure:
            raise Report(10082, failure, name)
        data = self.tree.files[path]
        if not data:
            self.notes.append("empty activity log")
            return False
        start = max(len(data) - 80, 1)
        tail = data[start - 1:start - 1 + (len(data) - start)]
        return CARRIER_LOSS in tail

    # -------------------------------------------------- store

    def open_store(self):
        """The store's path and the run's count; the header is today's."""
        path = self.path(self.data_path + "VISITLOG.DAT")
        failure = self.tree.open_failure(path)
        today = day_key(self.now.date())
        if failure not in (0, 53, 76):
            raise Report(10000, failure, "VISITLOG.DAT")
        if failure == 0:
            data = self.tree.files[path]
            header = bytes(data[:12]).ljust(12, b"\0")
            version = header[:4]
            key, count = struct.unpack("<ii", header[4:12])
            if version == b"3.30" and (key == today or self.next_day_store(key)):
                if key != today:
                    self.notes.append("next day's store")
                whole = max(len(data) - 12, 0) // 77
                if count < 0 or count > whole:
                    self.notes.append("count corrected")
                    count = whole
                    self.tree.files[path] = data[:4] + struct.pack("<ii", key, count) + data[12:]
                return path, count
            self.notes.append("fresh start")
        else:
            self.notes.append("new store")
        failure = self.tree.create_failure(path)
        if failure:
            raise Report(10050, failure, "VISITLOG.DAT")
        self.keep_day(path)
        data = bytearray(self.tree.files.get(path, b""))
        if len(data) < 12:
            data.extend(b"\0" * (12 - len(data)))
        data[0:12] = b"3.30" + struct.pack("<ii", today, 0)
        self.tree.files[path] = bytes(data)
        return path, 0

    def keep_day(self, path):
        """Before a store of another day starts afresh, its day's whole records
        go to ARCHIVE/VLyymmdd.DAT beside it: a union by whole record (no
        archive exists in the cases, so only the store's own repeats drop)."""
        data = self.tree.files.get(path, b"")
        if len(data) < 12 or data[:4] != b"3.30":
            return
        key, count = struct.unpack("<ii", data[4:12])
        if not 0 <= key <= 999999:
            return
        whole = (len(data) - 12) // 77
        if count < 0 or count > whole:
            count = whole
        if count == 0:
            return
        records = []
        for k in range(count):
            raw = bytes(data[12 + 77 * k: 12 + 77 * (k + 1)])
            if raw not in records:
                records.append(raw)
        directory = posixpath.join(posixpath.dirname(path), "ARCHIVE")
        self.tree.dirs.add(directory)
        self.tree.files[directory + "/VL%06d.DAT" % key] = (
            b"3.30" + struct.pack("<ii", key, len(records)) + b"".join(records))
        self.notes.append("day kept")

    def next_day_store(self, key):
        tomorrow = self.now.date() + datetime.timedelta(days=1)
        seconds = self.now.hour * 3600 + self.now.minute * 60 + self.now.second
        if "next-day store only before midnight" in self.without:
            return key == day_key(tomorrow)
        return key == day_key(tomorrow) and seconds >= NEXT_DAY_FROM

    def append(self, path, count, record):
        data = bytearray(self.tree.files[path])
        for k in range(count if "same call stored once" not in self.without else 0):
            old = decode_record(data[12 + 77 * k: 12 + 77 * (k + 1)])
            if all(old[f] == record[f] for f in ("node", "logon", "logoff", "name", "calls",
                                                          "speed", "from", "ec")):
                self.notes.append("same call stored")
                return count
        position = 12 + 77 * count
        raw = encode_record(record)
        if len(data) < position + 77:
            data.extend(b"\0" * (position + 77 - len(data)))
        data[position:position + 77] = raw
        data[8:12] = struct.pack("<i", count + 1)
        self.tree.files[path] = bytes(data)
        self.notes.append("recorded")
        return count + 1

    # -------------------------------------------------- display

    def write_display(self, opts, store_path, count):
        directory = self.bulletin_dir if opts["bulletin"] else self.display_dir
        file_name = opts["name"] + ".BBS"
        path = self.path(directory + file_name)
        failure = self.tree.create_failure(path)
        if failure:
            raise Report(10130, failure, file_name)
        lines = []
        title = b" " + self.board_name + b": Todays callers "
        left = (77 - len(title)) // 2
        right = 77 - len(title) - left
        lines.append(b"@CLS@@1A@\xda" + b"\xc4" * left + b"@2F@" + title + b"@1A@" + b"\xc4" * right
                     + b"\xbf@07@")
        date = date_line(self.now.date()).encode()
        lines.append(b"@1A@\xb3 @1F@" + TITLE.encode() + b" " * (75 - len(date) - len(TITLE)) + date
                     + b" @1A@\xb3@07@")
        lines.append(b"@1A@\xc0" + b"\xc4" * 77 + b"\xd9@07@")
        lines.append(b"@30@" + HEADER_COLUMNS + b"@07@")
        data = self.tree.files[store_path]
        calls = minutes = 0
        seen = set()
        for k in range(count):
            record = decode_record(data[12 + 77 * k: 12 + 77 * (k + 1)])
            if self.quiet_line is not None:
                self.quiet_line = PROPELLER[k % 4]
            if opts["restrict"] and record["node"] != self.node:
                continue
            if not opts["sysop"] and upper(record["name"]) == fit(self.sysop, 25):
                continue
            if not opts["local"] and record["speed"] == 0:
                continue
            if self.excluded(record):
                continue
            if 1 <= record["node"] <= 250:
                seen.add(record["node"])
            duration = call_minutes(record["logon"], record["logoff"])
            if duration is None:
                self.notes.append("not a time of day")
                continue
            if duration > 240:
                continue
            if duration < 0:
                # A log-off earlier in the log-on's hour tells no length either.
                self.notes.append("negative length")
                continue
            lines.append(caller_line(record, duration, opts["post"]))
            calls += 1
            minutes += duration
        if self.quiet_line is not None:
            self.quiet_line = "*"
        if calls == 0:
            lines.append(b"")
            lines.append(b" " * 27 + b"@0C@NO INFORMATION AVAILABLE")
        display_dir = opts["display"]
        if display_dir:
            while len(lines) < 20:
                lines.append(b"")
        rule = b"@30@  " + b"\xc4" * 75 + b"  @07@"
        if display_dir and len(lines) <= 20:
            rule += b"@NOSTOP@@NOPAUSE@"
        lines.append(rule)
        lines.extend(statistics(calls, minutes, seen, opts["restrict"], self.now, self.notes))
        if display_dir:
            lines.append(b"@PAUSE@@CLS@")
        self.tree.files[path] = b"".join(line + b"\r\n" for line in lines)
        self.display_path = path

    def excluded(self, record):
        for entry in self.exclusions:
            kind, value = entry[:2], entry[2:].lstrip(b" ")
            if kind == b"P:" and fit(value, 10) == upper(record["tag"]):
                return True
            if kind == b"U:" and fit(value, 25) == upper(record["name"]):
                return True
            if kind == b"N:" and read_integer(value.decode("latin-1")) == record["node"]:
                return True
        return False

    # -------------------------------------------------- the run

    def run(self):
        self.write(BANNER + "\n")
        line = " ".join(self.case.argv)
        line = "".join(chr(ord(c) - 32) if "a" <= c <= "z" else c for c in line).lstrip(" ")
        if line in ("", "?"):
            for text in HELP_LINES:
                self.write(text + "\n")
            self.notes.append("help")
            return
        opts = parse_command_line(line)
        if not isinstance(opts, dict):
            self.command_line_error(line, opts)
            return
        try:
            self.read_config()
            if opts["conference"] > self.highest or opts["conference"] > 1000:
                self.command_line_error(line, 12)
                return
            self.read_conference(opts["conference"])
            self.resolve_node()
            if opts["quiet"]:
                self.quiet_line = " "
            self.load_exclusions()
            record = self.capture()
            store_path, count = self.open_store()
            if record is not None:
                count = self.append(store_path, count, record)
            self.write_display(opts, store_path, count)
        except CannotAccess as failure:
            self.write("\nERROR - cannot access %s from within current directory\n" % failure.name)
            self.notes.append("cannot access")
            return
        except Report as report:
            self.end_quiet_line(False)
            self.write("\n>> Line%s , error%s on accessing %s <<\n"
                       % (running_number(report.location), running_number(report.failure),
                          report.name))
            self.notes.append("report %d/%d" % (report.location, report.failure))
            return
        # A completed run: the drop file goes under -k, recorded or not.
        if opts["kill"] and ("kill after every completed run" not in self.without
                             or "recorded" in self.notes):
            path = self.path(".\\DOOR.SYS")
            if self.tree.is_file(path):
                del self.tree.files[path]
        self.end_quiet_line(True)

    def end_quiet_line(self, complete):
        if self.quiet_line is None:
            return
        self.write(QUIET_TEXT + self.quiet_line + ")")
        if complete:
            self.write("\n")

    def command_line_error(self, line, number):
        self.write("\nCOMMAND LINE: ")
        self.write(to_console(line.encode("latin-1")))
        self.write("\n>> %s <<\n" % MESSAGES[number])
        self.notes.append("command-line error %d" % number)


def text_lines(data):
    """The lines of a text file: ended by CR LF (or a lone LF or CR); a
    Ctrl-Z ends the file, as it does a DOS text file."""
    lines, current, i = [], bytearray(), 0
    end = data.find(b"\x1a")
    if end >= 0:
        data = data[:end]
    while i < len(data):
        b = data[i]
        if b == 13:
            lines.append(bytes(current))
            current = bytearray()
            if i + 1 < len(data) and data[i + 1] == 10:
                i += 1
        elif b == 10:
            lines.append(bytes(current))
            current = bytearray()
        else:
            current.append(b)
        i += 1
    if current:
        lines.append(bytes(current))
    return lines


def clean_name(name):
    out = bytearray(name[:1])
    i = 1
    while i < len(name):
        b = name[i]
        out.append(lower_ascii(b))
        if b in b" ._-'" and i + 1 < len(name):
            out.append(name[i + 1])
            i += 1
        i += 1
    return bytes(out)


def time_number(line):
    return read_integer((line[0:2] + line[3:5]).decode("latin-1"))


def encode_record(r):
    return (struct.pack("<hhh", r["node"], r["logon"], r["logoff"]) + r["name"] + r["from"]
            + r["tag"] + struct.pack("<h", r["speed"]) + r["ec"] + bytes([r["carrier"]])
            + struct.pack("<h", r["calls"]))


def decode_record(raw):
    raw = bytes(raw).ljust(77, b"\0")
    node, logon, logoff = struct.unpack("<hhh", raw[0:6])
    return {"node": node, "logon": logon, "logoff": logoff, "name": raw[6:31], "from": raw[31:61],
            "tag": raw[61:71], "speed": struct.unpack("<h", raw[71:73])[0], "ec": raw[73:74],
            "carrier": raw[74], "calls": struct.unpack("<h", raw[75:77])[0]}


def time_of_day(value):
    return 0 <= value and value // 100 <= 23 and value % 100 <= 59


def call_minutes(logon, logoff):
    """The call's length in minutes, or None when a time is no time of day."""
    if not time_of_day(logon) or not time_of_day(logoff):
        return None
    on_hour, off_hour = logon // 100, logoff // 100
    if off_hour < on_hour:
        off_hour += 24
    return (60 * off_hour + logoff % 100) - (60 * on_hour + logon % 100)


def shown(text):
    """A caller's text in the display file: '@' and control bytes replaced."""
    return bytes(224 if b == 64 else 250 if b < 32 or b == 127 else b for b in text)


def speed_colour(speed):
    if speed < 1200:
        return b"@03@"
    if speed < 2400:
        return b"@07@"
    if speed < 9600:
        return b"@0E@"
    if speed < 14400:
        return b"@0B@"
    return b"@0F@"


def minute_text(value):
    return number_text(value, 2).replace(" ", "0").encode()


def caller_line(r, duration, post):
    parts = [b"  @07@", number_text(r["logon"] // 100, 2).encode(), b":", minute_text(r["logon"]),
             b" ", number_text(r["logoff"] // 100, 2).encode(), b":", minute_text(r["logoff"]),
             b" @03@", number_text(duration, 3).encode(), b"  @0E@", shown(r["name"][:20]), b" "]
    if r["carrier"] == 255 and post:
        parts += [b"@0C@", DROPPED + b"  "]
    else:
        parts += [b"@0A@", shown(r["from"][:19])]
    parts += [b" ", speed_colour(r["speed"])]
    parts.append(b"LOCAL" if r["speed"] == 0 else number_text(r["speed"], 5).encode())
    parts.append(b"   " if r["ec"] == b"N" else b"/EC")
    if r["calls"] < 2:
        parts += [b"@0C@", b"  NEW"]
    else:
        parts += [b"@0A@", number_text(r["calls"], 5).encode()]
    parts += [b" @0B@", number_text(r["node"], 3).encode()]
    return b"".join(parts)


def tdiv(a, b):
    """Integer division that drops the fraction (towards zero)."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def join_left_right(left, right):
    return left + " " * (79 - len(left) - len(right)) + right


def statistics(calls, minutes, seen, restrict, now, notes):
    if calls == 0:
        blank = b"@30@" + b" " * 79 + b"@07@"
        return [blank, blank]
    active = 1 if restrict else len(seen)
    average = tdiv(minutes, calls)
    hours = tdiv(minutes, 60)
    rest = minutes - 60 * hours
    elapsed = max(60 * now.hour + now.minute, minutes)
    scope = "Node" if restrict else "System"
    left = " " + running_number(calls) + " call" + ("s" if calls > 1 else "") + " recorded"
    right = ("Average connection was" + running_number(average) + " minute"
             + ("s" if average != 1 else "") + "  ")
    line1 = join_left_right(left, right)
    usage = ""
    if hours != 0:
        usage += running_number(hours) + " Hour" + ("s" if hours > 1 else "")
    if rest != 0:
        usage += running_number(rest) + " minute" + ("s" if rest > 1 else "")
    if elapsed * active == 0:
        # No minutes of the day or no node to share them: nothing was used.
        notes.append("efficiency of no time")
        efficiency = 0
    else:
        efficiency = int(minutes / (elapsed * active) * 100 // 1)
    left = "  Total " + scope + " usage:" + usage
    right = scope + " usage efficiency:" + running_number(efficiency) + "%  "
    line2 = join_left_right(left, right)
    return [b"@30@" + line1.encode() + b"@07@", b"@30@" + line2.encode() + b"@07@"]


def predict(case, without=()):
    """The run's outcome: {'tree': Tree, 'stdout': bytes, 'status': 0, 'notes': [...]}.

    without: pending mends (PENDING_MENDS) to leave out, for telling which
    mend a difference comes from."""
    run = Run(case, without)
    run.run()
    return {"tree": run.tree, "stdout": b"".join(run.out), "status": 0, "notes": run.notes}
