"""Random boards: one case is a board tree, the node's work directory, the
command line, the environment and the host's local time, all drawn from one
seed and case number so that a case can be made again."""

import datetime
import random

import board_files as bf
from model import clean_name, day_key, read_integer, time_number
from tree import ROOT_MARK, Tree

HOME = "WC"
NODE_DIR = "WC/NODES/NODE1"
CWD_TEXT_DATA = ".\\..\\..\\DATA\\"


class Case:
    def __init__(self, seed, index):
        self.seed, self.index = seed, index
        self.tree = Tree()
        self.cwd = NODE_DIR
        self.argv = []
        self.env = {}
        self.time = None
        self.labels = []  # what the generator chose, for the repro

    def label(self, text):
        self.labels.append(text)


def chance(rng, p):
    return rng.random() < p


def pick(rng, weighted):
    """weighted: [(weight, value)]"""
    total = sum(w for w, _ in weighted)
    x = rng.random() * total
    for w, v in weighted:
        x -= w
        if x < 0:
            return v
    return weighted[-1][1]


# ----------------------------------------------------------------- time

def host_time(rng, case):
    year = pick(rng, [(6, rng.randint(2000, 2098)), (1, 1999), (1, 2099), (1, 2000), (1, 2100)])
    kind = pick(rng, [(6, "any"), (1, "year end"), (1, "month end"), (1, "leap"),
                      (1, "first")])
    if kind == "year end":
        month, day = 12, 31
    elif kind == "month end":
        month = rng.randint(1, 12)
        day = [31, 29 if leap(year) else 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][month - 1]
    elif kind == "leap":
        month, day = 2, 29 if leap(year) else 28
    elif kind == "first":
        month, day = 1, 1
    else:
        month, day = rng.randint(1, 12), rng.randint(1, 28)
    clock = pick(rng, [
        (10, (rng.randint(0, 23), rng.randint(0, 59), rng.randint(0, 58))),
        (2, (23, rng.choice([49, 50, 50, 51, 55, 58, 59]), rng.choice([0, 0, 30, 45, 58, 59]))),
        (1, (23, 49, 59)), (1, (23, 50, 0)), (1, (23, 59, 59)),
        (2, (0, rng.randint(0, 3), rng.randint(0, 58))),
        (2, (rng.randint(0, 23), rng.choice([0, 1, 58, 59]), rng.randint(0, 58))),
    ])
    case.time = datetime.datetime(year, month, day, *clock)


def leap(year):
    return year % 4 == 0 and (year % 100 != 0 or year % 400 == 0)


# ----------------------------------------------------------------- command line

NAMES = ["TODAY", "today", "list.bbs", "List.", "LONGERNAME.BBS", "Callers", "A", "x.bbs.",
         "-X", "!#$%&'()", "@{}~-9", "my_list", "list.txt", "a^b", "Q`", ".BBS", ".", "NAME.BBS.BBS",
         "ab.c", "12345678", "123456789", "{ok}", "X?"]


def command_line(rng, case, highest):
    kind = pick(rng, [(60, "good"), (6, "mixed"), (1, "empty"), (1, "question"),
                      (1, "blanks"), (1, "tab"), (1, "question blank"), (1, "eleven"),
                      (3, "glued")])
    case.label("command line: " + kind)
    if kind == "empty":
        case.argv = rng.choice([[], [""]])
        return
    if kind == "question":
        case.argv = ["?"]
        return
    if kind == "blanks":
        case.argv = ["   "]
        return
    if kind == "tab":
        case.argv = [rng.choice(["\t", "\t ", " \t"])]
        return
    if kind == "question blank":
        case.argv = ["? "]
        return
    if kind == "eleven":
        case.argv = ["TODAY"] + ["-%s" % rng.choice("KLPQRSBD") for _ in range(rng.randint(10, 11))]
        return
    switches = []
    letters = list("klpqrs")
    rng.shuffle(letters)
    for letter in letters[:rng.randint(0, 6)]:
        switches.append(switch(rng, letter))
    if chance(rng, 0.25):
        switches.append(switch(rng, rng.choice("bd")))
    if chance(rng, 0.45):
        switches.append(conference_switch(rng, highest))
    if kind == "mixed":
        for _ in range(rng.randint(1, 3)):
            extra = pick(rng, [(3, switch(rng, rng.choice("bdklpqrs"))),
                               (2, conference_switch(rng, highest)), (2, rng.choice(NAMES)),
                               (1, "-C"), (1, "/X"), (1, "-X"), (1, "/SYSOP"), (1, "-KILL")])
            switches.append(extra)
    name = rng.choice(NAMES) if kind == "mixed" or chance(rng, 0.15) else rng.choice(
        ["TODAY", "today", "Callers", "list.bbs", "TODAY.BBS"])
    words = switches[:]
    if not (kind == "mixed" and chance(rng, 0.15)):
        words.insert(rng.randint(0, len(words)), name)
    if kind == "glued":
        case.argv = ["".join(words)]
        return
    if chance(rng, 0.2):
        # the board's one line, handed over as one argument
        case.argv = [" ".join(words) + rng.choice(["", " ", "\t"])]
    else:
        case.argv = words


def switch(rng, letter):
    return rng.choice("/-") + (letter.upper() if chance(rng, 0.5) else letter) + (
        rng.choice(["", "", "", "ILL", "x"]) if chance(rng, 0.1) else "")


def conference_switch(rng, highest):
    value = pick(rng, [
        (12, "0"), (16, str(rng.randint(0, max(0, min(highest, 4))))), (2, str(highest)),
        (2, str(highest + 1)), (1, "1000"), (1, "1001"), (1, "40000"), (1, ""), (1, "abc"),
        (1, "12x"), (1, "+1"), (1, "1.5"), (1, "2.5"), (1, "0.5"), (1, "&H1"), (1, "&h2"),
        (1, "&O3"), (1, "&1"), (1, "1e0"), (1, "1E+1"), (1, "&HZZ"), (1, ".5"), (1, "3.49")])
    return rng.choice(["-c:", "/C:", "-C:", "/c:"]) + value


# ----------------------------------------------------------------- board files

def board_config(rng, case):
    highest = pick(rng, [(10, 2), (4, rng.randint(0, 5)), (1, 0), (1, 10), (1, 1000),
                         (1, 2000), (0.5, -1)])
    board = pick(rng, [(5, b"The Sample Board"), (2, b"X" * rng.randint(0, 30)),
                       (1, b"Fourteen Chars"), (1, b"Fifteen Chars!!"), (1, b""),
                       (1, b"Board @ Night"), (1, bytes([rng.randint(128, 254)]) + b"ber BBS")])
    lengths = {}
    if chance(rng, 0.1):
        lengths["board"] = rng.choice([0, 255, 31, 5])
    first = pick(rng, [(5, b"Sam"), (1, b""), (1, b"john"), (1, b"\x84nne"),
                       (1, b"Maximilianusxyz")])
    last = pick(rng, [(5, b"Sysop"), (1, b""), (1, b"van Dam"), (1, b"O'Neil"),
                      (1, b"Sysopsonovichyz")])
    if chance(rng, 0.05):
        lengths["first"] = 255
    if chance(rng, 0.05):
        lengths["last"] = 0
    data_kind = pick(rng, [(20, "plain"), (2, "lower"), (2, "slashes"), (1, "no separator"),
                           (1, "missing"), (2, "drive mapped"), (1, "drive unmapped"),
                           (1, "empty")])
    case.label("data path: " + data_kind)
    data_text = {
        "plain": CWD_TEXT_DATA, "lower": ".\\..\\..\\data\\", "slashes": "./../../DATA/",
        "no separator": ".\\..\\..\\DATA", "missing": ".\\..\\..\\NODATA\\",
        "drive mapped": "C:\\WC\\DATA\\", "drive unmapped": "D:\\WC\\DATA\\", "empty": ""}[data_kind]
    if data_kind == "drive mapped":
        case.env["VISITLOG_DRIVE_C"] = ROOT_MARK
    data_dir = {"no separator": HOME, "missing": None, "empty": NODE_DIR,
                "drive unmapped": None}.get(data_kind, HOME + "/DATA")
    store_name = "DATAVISITLOG.DAT" if data_kind == "no separator" else "VISITLOG.DAT"
    users_name = "DATAALLUSERS.DAT" if data_kind == "no separator" else "ALLUSERS.DAT"
    node_byte = pick(rng, [(5, 1), (1, 0), (1, 3), (1, 255), (1, 12)])
    size = pick(rng, [(120, 1024), (1, 805), (1, 804), (1, 800), (1, 794), (1, 230), (1, 200),
                      (1, 100), (1, 94), (1, 40), (1, 0)])
    if size != 1024:
        case.label("MAKEWILD.DAT of %d bytes" % size)
    if chance(rng, 0.01):
        case.tree.dirs.add(HOME + "/MAKEWILD.DAT")
        case.label("MAKEWILD.DAT a directory")
    elif chance(rng, 0.01):
        case.label("no MAKEWILD.DAT")
    else:
        name = "makewild.dat" if chance(rng, 0.05) else "MAKEWILD.DAT"
        case.tree.files[HOME + "/" + name] = bf.makewild(
            board, first, last, data_text.encode("latin-1"), node_byte, highest, size, lengths)
    return {"highest": highest, "data_dir": data_dir, "store_name": store_name,
            "users_name": users_name, "node_byte": node_byte, "sysop": first + b" " + last}


def conferences(rng, case, highest):
    count = max(0, min(highest, 6)) + 1
    kind = pick(rng, [(40, "whole"), (1, "short"), (1, "partial record"), (1, "missing"),
                      (1, "empty")])
    records = []
    for c in range(count):
        records.append(conference_texts(rng, case, c))
    size = None
    if kind == "short":
        records = records[:rng.randint(0, max(0, count - 1))]
    elif kind == "partial record":
        size = 600 * rng.randint(0, count - 1) + rng.choice([100, 246, 247, 300, 518, 519])
    elif kind == "empty":
        records = []
    if kind != "whole":
        case.label("CONFDESC.DAT " + kind)
    if kind != "missing":
        case.tree.files[HOME + "/CONFDESC.DAT"] = bf.confdesc(records, size)


def conference_texts(rng, case, c):
    out = []
    for which in ("BULLETIN", "DISPLAY"):
        kind = pick(rng, [(20, "plain"), (1, "lower"), (1, "slashes"), (1, "missing"),
                          (1, "empty"), (1, "no separator"), (1, "drive mapped"),
                          (0.5, "file is a directory"), (1, "long length byte")])
        directory = "%s/%s/C%d" % (HOME, which, c)
        text = ".\\..\\..\\%s\\C%d\\" % (which, c)
        length = None
        if kind == "lower":
            text = text.lower()
        elif kind == "slashes":
            text = text.replace("\\", "/")
        elif kind == "missing":
            directory = None
        elif kind == "empty":
            text = ""
        elif kind == "no separator":
            text = text[:-1]
        elif kind == "drive mapped":
            text = "C:\\WC\\%s\\C%d\\" % (which, c)
            case.env["VISITLOG_DRIVE_C"] = ROOT_MARK
        elif kind == "file is a directory":
            case.tree.dirs.add(directory + "/TODAY.BBS")
        elif kind == "long length byte":
            length = 200
        if directory:
            case.tree.dirs.add(directory)
            if chance(rng, 0.3):
                name = rng.choice(["TODAY.BBS", "today.bbs", "CALLERS.BBS", "LIST.BBS"])
                if directory + "/" + name not in case.tree.dirs:
                    case.tree.files[directory + "/" + name] = b"old display\r\n"
        if kind != "plain":
            case.label("conference %d %s dir: %s" % (c, which.lower(), kind))
        out.append((text.encode("latin-1"), length))
    return (out[0][0], out[1][0], out[0][1], out[1][1])


def user_file(rng, case, config):
    if config["data_dir"] is None:
        return 0
    highest = max(config["highest"], 0)
    records = rng.randint(0, 5)
    tags = []
    for _ in range(records):
        text = pick(rng, [(5, b"REGULAR"), (2, b"guest"), (1, b"SYSOP"), (1, b""),
                          (1, b"ABCDEFGHIJKL"), (1, b"Vip@\x01")])
        tags.append((text, pick(rng, [(6, None), (1, 0), (1, 11), (1, 255), (1, 3)])))
    size = None
    if chance(rng, 0.1):
        size = max(0, len(tags) * (870 + 4 * highest) - rng.choice([1, 100, 700, 746, 760]))
        case.label("ALLUSERS.DAT cut short")
    if chance(rng, 0.03):
        case.label("no ALLUSERS.DAT")
        return records
    case.tree.files[config["data_dir"] + "/" + config["users_name"]] = bf.allusers(
        tags, highest, size)
    return records


def exclusion_list(rng, case):
    if chance(rng, 0.3):
        return
    lines = []
    for _ in range(pick(rng, [(10, rng.randint(0, 8)), (1, rng.randint(49, 60))])):
        lines.append(pick(rng, [
            (3, b"U:" + rng.choice([b"JOHN DOE", b"john doe", b"Ann Smith", b"  bob miller",
                                    b"X" * 30, b"Sam Sysop"])),
            (2, b"P:" + rng.choice([b"GUEST", b"guest", b"REGULAR", b"  vip@", b"SYSOP",
                                    b"ABCDEFGHIJ"])),
            (2, b"N:" + rng.choice([b"1", b"3", b"  2", b"0", b"abc", b"2.5", b"-2", b"251",
                                    b"1junk"])),
            (1, b"u:" + rng.choice([b"john doe", b"ann smith"])),
            (1, b"  N:1"), (1, b"  ;U:JOHN DOE"), (1, b""), (1, b"X:nothing"),
            (2, rng.choice([b";", b"'", b"#", b"*", b":"]) + b" comment U:JOHN DOE"),
            (1, b"\tN:1"), (1, b"U:" + b"Y" * 40)]))
    ending = pick(rng, [(10, b"\r\n"), (1, b"\n")])
    data = ending.join(lines) + (ending if lines and chance(rng, 0.8) else b"")
    if chance(rng, 0.02):
        case.tree.dirs.add(HOME + "/VISITLOG.NOT")
        case.label("VISITLOG.NOT a directory")
        return
    case.tree.files[HOME + "/VISITLOG.NOT"] = data


def activity_log(rng, case, node):
    name = "%s/ACTIVITY.%03d" % (HOME, abs(node))
    kind = pick(rng, [(3, "missing"), (4, "carrier at end"), (4, "normal end"), (1, "empty"),
                      (1, "carrier earlier"), (1, "other case"), (1, "short carrier"),
                      (1, "one byte"), (1, "boundary"), (0.5, "directory")])
    case.label("activity log: " + kind)
    body = b"14:02 John Doe logged on\r\n" * rng.randint(0, 20)
    line = b"Off by DROPPING CARRIER."
    if kind == "missing":
        return
    if kind == "directory":
        case.tree.dirs.add(name)
        return
    if kind == "carrier at end":
        data = body + b"14:31 " + line + b"\r\n"
    elif kind == "normal end":
        data = body + b"14:31 Off normally.\r\n"
    elif kind == "empty":
        data = b""
    elif kind == "carrier earlier":
        data = body + line + b"\r\n" + b"x" * rng.randint(57, 120) + b"\r\n"
    elif kind == "other case":
        data = body + b"Off by dropping carrier.\r\n"
    elif kind == "short carrier":
        data = line + rng.choice([b"", b"\r", b"\r\n", b"x"])
    elif kind == "one byte":
        data = b"x"
    else:
        # the text just inside or just outside the 80 bytes before the last byte
        data = b"y" * rng.randint(0, 40) + line + b"z" * rng.randint(54, 58)
    if chance(rng, 0.05):
        name = name.replace("ACTIVITY", "activity")
    case.tree.files[name] = data


# ----------------------------------------------------------------- DOOR.SYS

def time_text(minutes):
    minutes %= 1440
    return b"%02d:%02d" % (minutes // 60, minutes % 60)


def door(rng, case, config, user_records):
    kind = pick(rng, [(2, "missing"), (30, "caller"), (1, "empty name"), (1, "blank name"),
                      (1, "short"), (0.5, "directory")])
    case.label("DOOR.SYS: " + kind)
    path = NODE_DIR + "/" + ("door.sys" if chance(rng, 0.04) else "DOOR.SYS")
    if kind == "missing":
        return None
    if kind == "directory":
        case.tree.dirs.add(path)
        return None
    now = case.time.hour * 60 + case.time.minute
    lines = {}
    lines[2] = pick(rng, [(4, b"14400"), (1, b"0"), (1, b"300"), (1, b"1199"), (1, b"1200"),
                          (1, b"2399"), (1, b"2400"), (1, b"9599"), (1, b"9600"), (1, b"14399"),
                          (1, b"28800"), (1, b" 2400 BPS"), (1, b""), (1, b"1200.5"),
                          (1, b"-300")])
    lines[4] = pick(rng, [(6, b"1"), (1, b" 3"), (1, b"0"), (1, b"-2"), (1, b"251"), (1, b"2.5"),
                          (1, b"12"), (1, b"x")])
    name = pick(rng, [
        (4, b"JOHN DOE"), (2, b"ANN SMITH"), (1, b"O'NEIL"), (1, b"JEAN-PAUL SMITH"),
        (1, b"JOHN Q. PUBLIC"), (1, b"mary_jane WATSON"), (1, b"SAM SYSOP"), (1, b"sam sysop"),
        (1, b"BOB MILLER   "), (1, b"A" * 30), (1, b"EVE@HOME"), (1, b"ESC\x1bNAME\x07"),
        (1, b"TAB\tNAME"), (1, b"DEL\x7fNAME"), (1, b"CTRL\x1aZ"), (1, b"X"), (1, b"\x8eL\x94VE"),
        (1, b"A--B..C"), (1, b"TROUBLE MAKER")])
    if kind == "empty name":
        name = b""
    elif kind == "blank name":
        name = b"   "
    lines[10] = name
    lines[11] = pick(rng, [(5, b"Springfield, IL"), (1, b""), (1, b"Town@Night"),
                           (1, b"Very Long Town Name Of Forty Characters!"),
                           (1, b"Bell\x07Town"), (1, b"  Leading")])
    lines[16] = pick(rng, [(5, b"12"), (1, b"0"), (1, b"1"), (1, b"2"), (1, b"32767"),
                           (1, b"abc"), (1, b"-5"), (1, b"1.5")])
    record_number = pick(rng, [(6, rng.randint(0, max(user_records - 1, 0))),
                               (1, user_records), (1, user_records + 3), (1, -1)])
    lines[26] = str(record_number).encode() if not chance(rng, 0.05) else b"abc"
    lines[38] = pick(rng, [(4, b"Y"), (2, b"N"), (1, b""), (1, b"n"), (1, b" N")])
    offset = pick(rng, [(6, rng.randint(-2, 2)), (2, rng.choice([3, -3, -4, 4])),
                        (1, rng.randint(-200, 200))])
    logoff = now - offset  # offset minutes before the host's time
    duration = pick(rng, [(6, rng.randint(0, 60)), (1, 240), (1, 241), (1, rng.randint(200, 300)),
                          (1, 0)])
    logoff_text = time_text(logoff)
    logon_text = time_text(logoff - duration)
    bad = pick(rng, [(20, None), (1, b"9:05"), (1, b""), (1, b"ab:cd"), (1, b"25:10"),
                     (1, b" 9:05"), (1, b"14:3"), (1, b"-1:05"), (1, b"12:60")])
    if bad is not None:
        if chance(rng, 0.5):
            logoff_text = bad
            case.label("log-off line %r" % bad)
        else:
            logon_text = bad
            case.label("log-on line %r" % bad)
    lines[44] = logon_text
    lines[45] = logoff_text
    count = 52
    if kind == "short":
        count = rng.choice([0, 1, 3, 9, 10, 25, 44, 45])
        case.label("DOOR.SYS of %d lines" % count)
    ending = b"\r\n"
    if chance(rng, 0.03):
        ending = b"\n"
        case.label("DOOR.SYS with LF line ends")
    case.tree.files[path] = bf.door_sys(lines, count, ending)
    return lines


# ----------------------------------------------------------------- the store

def store_records(rng, config, n, node_hint, same_call):
    out = []
    sysop = config["sysop"]
    for _ in range(n):
        node = pick(rng, [(6, rng.randint(1, 4)), (1, 0), (1, -3), (1, 251), (1, 250),
                          (1, node_hint)])
        logon_minute = rng.randint(0, 1439)
        length = pick(rng, [(8, rng.randint(0, 90)), (1, 240), (1, 241), (1, rng.randint(200, 300))])
        logoff_minute = (logon_minute + length) % 1440
        logon = (logon_minute // 60) * 100 + logon_minute % 60
        logoff = (logoff_minute // 60) * 100 + logoff_minute % 60
        if chance(rng, 0.05):
            logon, logoff = rng.choice([(2460, 2500), (1261, 1300), (-5, 10), (1200, 1299),
                                        (1430, 1410), (0, 0), (2359, 0)])
        name = pick(rng, [(5, b"John Doe"), (2, b"Ann Smith"), (1, sysop.title()),
                          (1, sysop.upper()), (1, b"Eve@Home"), (1, b"Esc\x1bName"),
                          (1, b"Bob Miller"), (1, b"A" * 25), (1, b"Trouble Maker"),
                          (1, b"Del\x7fName")])
        town = pick(rng, [(5, b"Springfield, IL"), (1, b"Town@Night"), (1, b"Bell\x07Town"),
                          (1, b"T" * 30), (1, b"")])
        tag = pick(rng, [(4, b"REGULAR"), (1, b"guest"), (1, b"GUEST"), (1, b"SYSOP"),
                         (1, b"VIP@")])
        speed = pick(rng, [(3, 14400), (1, 0), (1, 300), (1, 1199), (1, 1200), (1, 2399),
                           (1, 2400), (1, 9599), (1, 9600), (1, 14399), (1, 28800), (1, -1)])
        ec = pick(rng, [(3, b"Y"), (1, b"N"), (1, b" "), (1, b"n")])
        carrier = pick(rng, [(4, 0), (2, 255), (1, 1)])
        calls = pick(rng, [(4, rng.randint(2, 500)), (1, 0), (1, 1), (1, -4), (1, 32767)])
        out.append(bf.record(node, logon, logoff, name, town, tag, speed, ec, carrier, calls))
    if same_call is not None and out:
        out[rng.randrange(len(out))] = same_call
    elif same_call is not None:
        out.append(same_call)
    return out


def same_call_record(lines, config):
    """The record a run would make of DOOR.SYS's caller (for the repeat test)."""
    if lines is None or not lines.get(10):
        return None
    name = clean_name(lines[10].rstrip(b" "))
    node = read_integer(lines[4].decode("latin-1"))
    calls = read_integer(lines[16].decode("latin-1"))
    logon, logoff = time_number(lines[44]), time_number(lines[45])
    if not all(-32768 <= v <= 32767 for v in (node, calls, logon, logoff)):
        return None
    return bf.record(node, logon, logoff, name, lines[11], b"OTHER", 2400, b"Y", 0, calls)


def caller_store(rng, case, config, lines):
    if config["data_dir"] is None:
        return
    path = config["data_dir"] + "/" + config["store_name"]
    today = day_key(case.time.date())
    yesterday = day_key(case.time.date() - datetime.timedelta(days=1))
    tomorrow = day_key(case.time.date() + datetime.timedelta(days=1))
    kind = pick(rng, [(4, "missing"), (1, "empty"), (1, "short"), (1, "other version"),
                      (3, "yesterday"), (12, "today"), (2, "damaged count"), (3, "next day"),
                      (0.5, "directory"), (1, "partial record")])
    case.label("store: " + kind)
    if kind == "missing":
        return
    if kind == "directory":
        case.tree.dirs.add(path)
        return
    if chance(rng, 0.05):
        path = config["data_dir"] + "/" + config["store_name"].lower()
    same = same_call_record(lines, config) if chance(rng, 0.15) else None
    if same is not None:
        case.label("store holds DOOR.SYS's call")
    n = pick(rng, [(5, rng.randint(0, 6)), (2, rng.randint(7, 25)), (1, 0)])
    records = store_records(rng, config, n, read_integer(case.env.get("WCNODEID", "1")) or 1,
                            same)
    if kind == "empty":
        data = b""
    elif kind == "short":
        data = b"3.30\x01\x02\x03"[:rng.randint(1, 11)]
    elif kind == "other version":
        data = bf.store(rng.choice([b"3.29", b"3.3 ", b"\0\0\0\0"]), today, len(records), records)
    elif kind == "yesterday":
        data = bf.store(b"3.30", rng.choice([yesterday, 0, today - 100]), len(records), records)
    elif kind == "today":
        data = bf.store(b"3.30", today, len(records), records)
        if chance(rng, 0.3):
            data += b"\0" * 77 * rng.randint(1, 3)  # an earlier day's longer store
    elif kind == "damaged count":
        count = rng.choice([-1, -100, len(records) + 1, len(records) + 50, 2 ** 31 - 1])
        data = bf.store(b"3.30", today, count, records)
        case.label("count %d of %d records" % (count, len(records)))
    elif kind == "partial record":
        data = bf.store(b"3.30", today, len(records) + rng.choice([0, 1]), records) + b"\x01" * 40
    else:
        data = bf.store(b"3.30", tomorrow, len(records), records)
    case.tree.files[path] = data


# ----------------------------------------------------------------- a case

def node_setting(rng, case):
    value = pick(rng, [(10, "1"), (3, None), (1, ""), (1, "0"), (2, "3"), (1, "03"),
                       (1, "7abc"), (1, "abc"), (1, "-2"), (1, "2.5"), (1, "12"), (1, "250"),
                       (1, "251"), (1, "1000"), (1, " 4")])
    if value is not None:
        case.env["WCNODEID"] = value
    return value


def make_case(seed, index):
    rng = random.Random("%s:%d" % (seed, index))
    case = Case(seed, index)
    case.tree.dirs.add(NODE_DIR)
    host_time(rng, case)
    node_setting(rng, case)
    config = board_config(rng, case)
    command_line(rng, case, config["highest"])
    conferences(rng, case, config["highest"])
    if config["data_dir"] is not None:
        case.tree.dirs.add(config["data_dir"])
    users = user_file(rng, case, config)
    exclusion_list(rng, case)
    node = config["node_byte"]
    if read_integer(case.env.get("WCNODEID", "")) != 0:
        node = read_integer(case.env["WCNODEID"])
    activity_log(rng, case, node)
    lines = door(rng, case, config, users)
    caller_store(rng, case, config, lines)
    return case
