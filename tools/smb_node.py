#!/usr/bin/python3
"""Windows nodes on the wire of a real SMB file server, for smb_nodes.sh.

A Windows node of the board reaches the board's files through the Windows
redirector: every CreateFileW becomes an SMB2 CREATE, every LockFileEx an
SMB2 LOCK. This tool sends exactly those requests with impacket's SMB2
client (Debian's python3-impacket; only its session set-up is used, the
requests are built here), with the access, share flags, disposition and lock
the program itself uses for each share mode, as `hold_file
--windows-open-parameters` prints them. Linux nodes run beside it on the
server's own directory: the real program and the real hold_file.

    smb_node.py OPTIONS matrix
    smb_node.py OPTIONS runs [--oplock-readers]
    smb_node.py OPTIONS race [--seconds 60] [--linux-nodes 16] [--smb-nodes 2]
                             [--expect-loss] [--midnight]
    smb_node.py OPTIONS hold PATH MODE

    OPTIONS: --port P [--host H] --user U --password W --hold-file PATH
             --visitlog PATH [--faketime LIB] [--log FILE] --share S --dir D
             [--oplock]

hold opens PATH (on the share) as a Windows node opens a file in MODE (update,
reader, display, writer), prints "held" or "refused", and keeps it until it
is ended: a node whose connection is then cut.

D is the server's directory of share S, a board made by make_sample_board
(D/WC/...); --oplock makes the Windows holders ask for batch oplocks. Each
command prints its figures and ends with one line; the exit status is 0 when
everything held, 1 otherwise.
"""

import argparse
import datetime
import hashlib
import os
import select
import struct
import subprocess
import sys
import threading
import time

from impacket import smb3structs as smb2
from impacket.smbconnection import SMBConnection

STATUS_SUCCESS = 0
STATUS_PENDING = 0x00000103
STATUS_SHARING_VIOLATION = 0xC0000043
STATUS_LOCK_NOT_GRANTED = 0xC0000055
STATUS_FILE_LOCK_CONFLICT = 0xC0000054
REFUSALS = (STATUS_SHARING_VIOLATION, STATUS_LOCK_NOT_GRANTED, STATUS_FILE_LOCK_CONFLICT)
NO_MESSAGE = 0xFFFFFFFFFFFFFFFF  # the message id of a break the server sends by itself

# What Windows makes of a CreateFileW before the redirector puts it on the
# wire: the generic rights mapped to a file's own (FILE_GENERIC_READ and
# FILE_GENERIC_WRITE), with SYNCHRONIZE and FILE_READ_ATTRIBUTES, which
# CreateFileW always adds; the creation disposition as NtCreateFile's; a
# handle without FILE_FLAG_OVERLAPPED opened for synchronous I/O, never a
# directory.
GENERIC_READ = 0x80000000
GENERIC_WRITE = 0x40000000
FILE_GENERIC_READ = 0x00120089
FILE_GENERIC_WRITE = 0x00120116
ALWAYS_ADDED_ACCESS = 0x00100080
NT_DISPOSITION = {1: 2, 2: 5, 3: 1, 4: 3, 5: 4}  # CREATE_NEW.. TRUNCATE_EXISTING -> FILE_*
CREATE_OPTIONS = 0x00000040 | 0x00000020  # FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT
SECURITY_IMPERSONATION = 2

# The board's files as this check's own table has them: the caller store's
# header and record layout, and the DOOR.SYS lines a node's caller changes.
STORE_HEADER = 12
STORE_RECORD = 77
NAME_AT, NAME_WIDTH = 6, 25
DOOR_NAME_LINE, DOOR_LOGON_LINE, DOOR_LOGOFF_LINE = 10, 44, 45
EXCLUDED_CALLER = "Trouble Maker"  # make_sample_board's store and VISITLOG.NOT

MODES = ("display", "reader", "update", "writer")


def conflicts(holder, opener):
    """The DOS rule this board lives by: the store's update handle and the
    display file's writer deny others writing, the wait test reads while
    denying it, a display read denies nothing."""
    return holder != "display" and opener != "display" and not (holder == opener == "reader")


class OpenParameters:
    """One mode's line of hold_file --windows-open-parameters."""

    def __init__(self, fields):
        self.access = int(fields["access"], 16)
        self.share = int(fields["share"], 16)
        self.disposition = int(fields["disposition"])
        self.attributes = int(fields["attributes"], 16)
        self.lock = fields["lock"]
        self.empty = fields["empty"] == "yes"

    def wire_access(self):
        access = ALWAYS_ADDED_ACCESS
        if self.access & GENERIC_READ:
            access |= FILE_GENERIC_READ
        if self.access & GENERIC_WRITE:
            access |= FILE_GENERIC_WRITE
        return access | (self.access & 0x0FFFFFFF)


def read_open_parameters(hold_file):
    out = subprocess.run([hold_file, "--windows-open-parameters"], check=True,
                         capture_output=True, text=True).stdout
    table, lock_offset = {}, None
    for line in out.splitlines():
        words = line.split()
        fields = dict(w.split("=", 1) for w in words[1:])
        if words[0] == "lock":
            lock_offset = int(fields["offset"], 16)
            if fields["length"] != "1":
                raise SystemExit("smb_node: a share lock of more than one byte")
        else:
            table[words[0]] = OpenParameters(fields)
    if set(table) != set(MODES) or lock_offset is None:
        raise SystemExit("smb_node: hold_file printed no whole table:\n" + out)
    return table, lock_offset


class SmbNode:
    """One Windows node: its own SMB2 session and tree connection. Every
    request waits for its own answer; an oplock break the server sends in
    between is acknowledged at once, as the redirector does."""

    def __init__(self, config, share):
        self.config = config
        self.conn = SMBConnection(config.host, config.host, sess_port=config.port,
                                  preferredDialect=smb2.SMB2_DIALECT_21)
        self.conn.login(config.user, config.password)
        self.smb = self.conn.getSMBServer()
        self.tree = self.conn.connectTree(share)
        self.session = self.smb._NetBIOSSession
        self.breaks = 0
        self.granted = 0  # oplock level of the last open

    def close_session(self):
        try:
            self.conn.close()
        except Exception:
            pass

    def _packet(self, command, data):
        packet = self.smb.SMB_PACKET()
        packet["Command"] = command
        packet["TreeID"] = self.tree
        packet["Data"] = data
        return packet

    def _take_break(self, packet):
        note = smb2.SMB2OplockBreakNotification(packet["Data"])
        ack = smb2.SMB2OplockBreakAcknowledgment()
        ack["OplockLevel"] = note["OplockLevel"]
        ack["FileID"] = note["FileID"]
        self.breaks += 1
        self.smb.sendSMB(self._packet(smb2.SMB2_OPLOCK_BREAK, ack))

    def _receive(self, timeout):
        packet = smb2.SMB2Packet(self.session.recv_packet(timeout).get_trailer())
        if packet["Command"] == smb2.SMB2_OPLOCK_BREAK and packet["MessageID"] == NO_MESSAGE:
            self._take_break(packet)
            return None
        return packet

    def request(self, command, data):
        mine = self.smb.sendSMB(self._packet(command, data))
        while True:
            packet = self._receive(60)
            # Others: answers to break acknowledgements, which need nothing.
            if packet is None or packet["MessageID"] != mine:
                continue
            if packet["Status"] == STATUS_PENDING:  # an interim answer
                continue
            return packet

    def serve_breaks(self, seconds):
        """Waits up to `seconds`, acknowledging the breaks that come."""
        ready, _, _ = select.select([self.session.get_socket()], [], [], seconds)
        if ready:
            self._receive(60)

    def create(self, path, p, oplock):
        create = smb2.SMB2Create()
        create["SecurityFlags"] = 0
        create["RequestedOplockLevel"] = smb2.SMB2_OPLOCK_LEVEL_BATCH if oplock else 0
        create["ImpersonationLevel"] = SECURITY_IMPERSONATION
        create["DesiredAccess"] = p.wire_access()
        create["FileAttributes"] = p.attributes
        create["ShareAccess"] = p.share
        create["CreateDisposition"] = NT_DISPOSITION[p.disposition]
        create["CreateOptions"] = CREATE_OPTIONS
        name = path.replace("/", "\\").encode("utf-16le")
        create["NameLength"] = len(name)
        create["Buffer"] = name
        create["CreateContextsOffset"] = 0
        create["CreateContextsLength"] = 0
        answer = self.request(smb2.SMB2_CREATE, create)
        if answer["Status"] != STATUS_SUCCESS:
            return answer["Status"], None
        response = smb2.SMB2Create_Response(answer["Data"])
        self.granted = response["OplockLevel"]
        return STATUS_SUCCESS, response["FileID"].getData()

    def lock(self, fid, offset, flags):
        element = smb2.SMB2_LOCK_ELEMENT()
        element["Offset"] = offset
        element["Length"] = 1
        element["Flags"] = flags
        lock = smb2.SMB2Lock()
        lock["LockCount"] = 1
        lock["FileID"] = fid
        lock["Locks"] = element.getData()
        return self.request(smb2.SMB2_LOCK, lock)["Status"]

    def close(self, fid):
        close = smb2.SMB2Close()
        close["FileID"] = fid
        self.request(smb2.SMB2_CLOSE, close)

    def read(self, fid, offset, length):
        read = smb2.SMB2Read()
        read["Padding"] = 0x50
        read["FileID"] = fid
        read["Length"] = length
        read["Offset"] = offset
        answer = self.request(smb2.SMB2_READ, read)
        if answer["Status"] != STATUS_SUCCESS:
            return b""
        return smb2.SMB2Read_Response(answer["Data"])["Buffer"]

    def write(self, fid, offset, data):
        write = smb2.SMB2Write()
        write["FileID"] = fid
        write["Length"] = len(data)
        write["Offset"] = offset
        write["WriteChannelInfoOffset"] = 0
        write["Buffer"] = data
        status = self.request(smb2.SMB2_WRITE, write)["Status"]
        if status != STATUS_SUCCESS:
            raise RuntimeError("write refused: 0x%08x" % status)

    def set_length(self, fid, length):
        info = smb2.SMB2SetInfo()
        info["InfoType"] = smb2.SMB2_0_INFO_FILE
        info["FileInfoClass"] = smb2.SMB2_FILE_END_OF_FILE_INFO
        info["BufferLength"] = 8
        info["FileID"] = fid
        info["Buffer"] = struct.pack("<q", length)
        status = self.request(smb2.SMB2_SET_INFO, info)["Status"]
        if status != STATUS_SUCCESS:
            raise RuntimeError("SetEndOfFile refused: 0x%08x" % status)


class WindowsFile:
    """A board file opened as the program's Windows half opens it: CreateFileW
    by the table, LockFileEx of the share-lock byte (failing at once), the
    file emptied once the lock is held; closed with UnlockFileEx first."""

    def __init__(self, node, path, mode, oplock=False):
        self.node, self.fid, self.locked = node, None, False
        p = node.config.table[mode]
        status, fid = node.create(path, p, oplock)
        self.status = status
        if status != STATUS_SUCCESS:
            return
        if p.lock != "none":
            flags = smb2.SMB2_LOCKFLAG_FAIL_IMMEDIATELY
            flags |= (smb2.SMB2_LOCKFLAG_EXCLUSIVE_LOCK if p.lock == "exclusive"
                      else smb2.SMB2_LOCKFLAG_SHARED_LOCK)
            status = node.lock(fid, node.config.lock_offset, flags)
            if status != STATUS_SUCCESS:
                node.close(fid)
                self.status = status
                return
            self.locked = True
        if p.empty:
            node.set_length(fid, 0)
        self.fid = fid

    @property
    def held(self):
        return self.fid is not None

    @property
    def refused(self):
        return self.status in REFUSALS

    def close(self):
        if self.fid is None:
            return
        if self.locked:
            self.node.lock(self.fid, self.node.config.lock_offset, smb2.SMB2_LOCKFLAG_UNLOCK)
        self.node.close(self.fid)
        self.fid = None


class Holder(threading.Thread):
    """A Windows node holding a board file on its own session and thread:
    it answers the server's oplock breaks while it holds, and lets go when
    told or after `release_after` seconds."""

    def __init__(self, config, share, path, mode, oplock=False, release_after=None,
                 contents=None):
        super().__init__(daemon=True)
        self.node = SmbNode(config, share)
        self.path, self.mode, self.oplock = path, mode, oplock
        self.release_after, self.contents = release_after, contents
        self.ready, self.done = threading.Event(), threading.Event()
        self.stop = threading.Event()
        self.file, self.error, self.released_at = None, None, None
        self.held = False
        self.start()
        self.ready.wait(60)

    def run(self):
        try:
            self.file = WindowsFile(self.node, self.path, self.mode, self.oplock)
            self.held = self.file.held
            if self.held and self.contents is not None:
                self.node.write(self.file.fid, 0, self.contents)
            self.ready.set()
            begun = time.monotonic()
            while not self.stop.is_set():
                if self.release_after is not None and time.monotonic() - begun >= self.release_after:
                    break
                self.node.serve_breaks(0.01)
            self.file.close()
            self.released_at = time.monotonic()
        except Exception as error:  # shown by the case that used it
            self.error = repr(error)
        finally:
            self.ready.set()
            self.node.close_session()
            self.done.set()

    def release(self):
        self.stop.set()
        self.done.wait(60)


# ---------------------------------------------------------------- Linux side

def hold_file_try(config, path, mode):
    """hold_file opening `path` once: "held" or "refused <failure>"."""
    out = subprocess.run([config.hold_file, path, mode], stdin=subprocess.DEVNULL,
                         capture_output=True, text=True, timeout=120).stdout
    return out.strip()


class LinuxHolder:
    def __init__(self, config, path, mode):
        self.process = subprocess.Popen([config.hold_file, path, mode], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        self.answer = self.process.stdout.readline().strip()

    def release(self):
        self.process.stdin.close()
        self.process.wait(60)
        self.process.stdout.close()


def remove_own_faketime_leftovers():
    """Run in the child before the program: what an ended process left under
    this process's id, which a live process cannot own (removing them after a
    run leaves a gap in which the id may already be another's)."""
    remove_faketime_leftovers(os.getpid())


def remove_faketime_leftovers(pid):
    for name in ("/dev/shm/faketime_shm_%d" % pid, "/dev/shm/sem.faketime_sem_%d" % pid):
        try:
            os.unlink(name)
        except FileNotFoundError:
            pass


class Board:
    def __init__(self, root):
        self.root = root
        self.home = os.path.join(root, "WC")
        self.store = os.path.join(self.home, "DATA", "VISITLOG.DAT")
        self.display = os.path.join(self.home, "DISPLAY", "C0", "TODAY.BBS")

    def node_dir(self, node):
        return os.path.join(self.home, "NODES", "NODE%d" % node)

    def share_path(self, host_path):
        return os.path.relpath(host_path, self.root)

    def set_caller(self, node, name, hhmm=None):
        """Gives node's DOOR.SYS a caller `name` who logged off just now (or
        at `hhmm` on the node's own clock)."""
        path = os.path.join(self.node_dir(node), "DOOR.SYS")
        with open(path, "rb") as f:
            lines = f.read().split(b"\r\n")
        now = (hhmm or time.strftime("%H:%M")).encode()
        lines[DOOR_NAME_LINE - 1] = name.upper().encode()
        lines[DOOR_LOGON_LINE - 1] = now
        lines[DOOR_LOGOFF_LINE - 1] = now
        with open(path, "wb") as f:
            f.write(b"\r\n".join(lines))

    def kept_days(self):
        """The archive's day files beside the store."""
        archive = os.path.join(self.home, "DATA", "ARCHIVE")
        if not os.path.isdir(archive):
            return []
        return sorted(os.path.join(archive, name) for name in os.listdir(archive))

    def store_names(self, path=None):
        """The header's count, the file's length, and the counted records'
        names (trimmed, as stored), of the store or of a file in its format."""
        with open(path or self.store, "rb") as f:
            data = f.read()
        version, _, count = struct.unpack_from("<4sii", data, 0)
        names = []
        for k in range(max(count, 0)):
            at = STORE_HEADER + STORE_RECORD * k + NAME_AT
            if at + NAME_WIDTH > len(data):
                break
            names.append(data[at:at + NAME_WIDTH].decode("cp437").rstrip(" "))
        return version, count, len(data), names


def run_visitlog(config, board, node, fast_clock, extra=()):
    env = dict(os.environ, WCNODEID=str(node))
    if config.log:
        env["VISITLOG_LOG"] = config.log
    if fast_clock:
        # The program's own clock fifty times as fast: the error-line
        # report's 10-second pause takes a fifth of a second.
        env.update(LD_PRELOAD=config.faketime, FAKETIME="+0 x50")
    process = subprocess.Popen([config.visitlog, "TODAY", "-q", *extra], cwd=board.node_dir(node),
                               env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, preexec_fn=remove_own_faketime_leftovers)
    out, err = process.communicate(timeout=300)
    if fast_clock:
        remove_faketime_leftovers(process.pid)
    return process.returncode, out.decode("latin-1"), err.decode("latin-1")


def digest(path):
    try:
        with open(path, "rb") as f:
            data = f.read()
    except FileNotFoundError:
        return None, -1
    return hashlib.sha256(data).hexdigest(), len(data)


# ---------------------------------------------------------------- commands

def command_matrix(config):
    """Every pair of modes, for the store and the display file: a Linux
    holder against a Windows opener, a Windows holder against a Linux opener,
    and two Windows nodes; a refused open changes nothing in the file."""
    board = Board(config.dir)
    with open(board.store, "rb") as f:
        store_bytes = f.read()
    display_bytes = b"@X0F another node's display\r\n" * 40
    cases = refusals = wrong = breaks = 0
    started = time.monotonic()
    opener_node = SmbNode(config, config.share)
    for path, original in ((board.store, store_bytes), (board.display, display_bytes)):
        name = os.path.basename(path)
        share_path = board.share_path(path)
        for direction in ("linux-holds", "windows-holds", "windows-both"):
            for holder_mode in MODES:
                for opener_mode in MODES:
                    with open(path, "wb") as f:
                        f.write(original)
                    expect_refused = conflicts(holder_mode, opener_mode)
                    if direction == "linux-holds":
                        holder = LinuxHolder(config, path, holder_mode)
                        holds = holder.answer == "held"
                    else:
                        holder = Holder(config, config.share, share_path, holder_mode,
                                        oplock=config.oplock)
                        holds = holder.held
                    # Lengths by stat, which breaks no lease (reading the
                    # file here would break the holder's oplock before the
                    # opener's own open could).
                    length_before = os.stat(path).st_size
                    if direction == "windows-holds":
                        answer = hold_file_try(config, path, opener_mode)
                        refused = answer == "refused 70"
                        opened = answer == "held"
                    else:
                        attempt = WindowsFile(opener_node, share_path, opener_mode,
                                              oplock=config.oplock)
                        refused, opened = attempt.refused, attempt.held
                        answer = "held" if opened else "status 0x%08x" % attempt.status
                        attempt.close()
                    length_after = os.stat(path).st_size
                    holder.release()
                    if direction != "linux-holds":
                        breaks += holder.node.breaks
                    with open(path, "rb") as f:
                        left = f.read()
                    with open(path, "wb") as f:
                        f.write(original)
                    cases += 1
                    refusals += refused
                    ok = holds and (refused if expect_refused else opened)
                    # What the holder's own open left: emptied by a writer.
                    as_held = b"" if holder_mode == "writer" else original
                    if refused and (length_after != length_before or left != as_held):
                        ok = False
                        answer += ", file changed by the refused open (%d -> %d bytes)" % (
                            length_before, length_after)
                    if not ok:
                        wrong += 1
                        print("matrix %s %s: %s %s, opener %s: %s (expected %s)%s" % (
                            name, direction, "holder" if holds else "NO HOLDER", holder_mode,
                            opener_mode, answer, "refused" if expect_refused else "opened",
                            "" if holds else ": " + str(getattr(holder, "answer", "") or
                                                       getattr(holder, "error", ""))))
    opener_node.close_session()
    print("matrix: %d oplock breaks answered by Windows holders" % breaks)
    print("%s: matrix of %d cases (%d modes, both files, three directions), %d refusals, "
          "%d wrong%s, %.1f s" % (
              "sound" if wrong == 0 else "WRONG", cases, len(MODES), refusals, wrong,
              ", no refused open changed its file" if wrong == 0 else "",
              time.monotonic() - started))
    return wrong == 0


def check_run(label, condition, detail, failures):
    if not condition:
        failures.append("%s: %s" % (label, detail))


def report_in(out, err):
    """The lines of a run's output that are a report, or ""."""
    lines = [line.strip() for line in (out + err).splitlines()
             if ">> Line" in line or "ERROR" in line]
    return " / ".join(lines)


def command_runs(config):
    """Whole runs of the real program on node 1 against Windows nodes."""
    board = Board(config.dir)
    failures = []
    started = time.monotonic()
    runs = 0
    store_share = board.share_path(board.store)

    # A Windows node holds the store for update throughout: the run retries,
    # then reports; DOOR.SYS is kept under -k and the store is unchanged.
    board.set_caller(1, "Held Store")
    before = digest(board.store)
    holder = Holder(config, config.share, store_share, "update", oplock=config.oplock)
    status, out, err = run_visitlog(config, board, 1, fast_clock=True, extra=("-k",))
    holder.release()
    runs += 1
    check_run("store held", holder.held, "the Windows node did not hold the store", failures)
    check_run("store held", "error 70 on accessing VISITLOG.DAT <<" in out and
              ("Line 10000 " in out or "Line 10010 " in out),
              "no wait-test report: " + report_in(out, err), failures)
    check_run("store held", os.path.exists(os.path.join(board.node_dir(1), "DOOR.SYS")),
              "DOOR.SYS deleted", failures)
    check_run("store held", digest(board.store) == before, "the store changed", failures)
    check_run("store held", status == 0, "exit status %d" % status, failures)

    # One that lets go during the retries: the run records its caller.
    board.set_caller(1, "Store Let Go")
    holder = Holder(config, config.share, store_share, "update", oplock=config.oplock,
                    release_after=1.0)
    begun = time.monotonic()
    status, out, err = run_visitlog(config, board, 1, fast_clock=False)
    took = time.monotonic() - begun
    holder.release()
    runs += 1
    names = board.store_names()[3]
    check_run("store let go", report_in(out, err) == "", "a report: " + report_in(out, err),
              failures)
    check_run("store let go", names[-1:] == ["Store Let Go"], "not recorded: %r" % names[-3:],
              failures)
    check_run("store let go", took >= 0.9, "ran %.2f s, before the release" % took, failures)

    # One that holds the display file as its writer: the run records its
    # caller, then retries the display file and reports; the other node's
    # display stays as that node wrote it.
    board.set_caller(1, "Display Held")
    other_display = b"@X0F another node's display\r\n"
    holder = Holder(config, config.share, board.share_path(board.display), "writer",
                    oplock=config.oplock, contents=other_display)
    before = digest(board.display)
    status, out, err = run_visitlog(config, board, 1, fast_clock=True)
    after = digest(board.display)
    holder.release()
    runs += 1
    check_run("display held", "Line 10130 , error 70 on accessing TODAY.BBS <<" in out,
              "no display report: " + report_in(out, err), failures)
    check_run("display held", board.store_names()[3][-1:] == ["Display Held"],
              "caller not recorded", failures)
    check_run("display held", holder.held, "the Windows node did not hold the display file",
              failures)
    check_run("display held", after == before and before[1] == len(other_display),
              "the other node's display changed (%d -> %d bytes)" % (before[1], after[1]),
              failures)

    if config.oplock_readers:
        # A Windows node reading each board file with a batch oplock (on a
        # share with kernel oplocks, a lease the run's open breaks): the run
        # waits for the break, records its caller, and leaves out the
        # caller the exclusion list names.
        files = [os.path.join(board.home, n) for n in
                 ("MAKEWILD.DAT", "CONFDESC.DAT", "VISITLOG.NOT", "ACTIVITY.001")]
        files += [os.path.join(board.node_dir(1), "DOOR.SYS"),
                  os.path.join(board.home, "DATA", "ALLUSERS.DAT"), board.store, board.display]
        for number, path in enumerate(files):
            name = os.path.basename(path)
            caller = "Oplock Reader %d" % number
            board.set_caller(1, caller)
            reader = Holder(config, config.share, board.share_path(path), "display", oplock=True)
            granted = reader.node.granted
            status, out, err = run_visitlog(config, board, 1, fast_clock=True)
            reader.release()
            runs += 1
            label = "oplock reader of " + name
            check_run(label, granted == smb2.SMB2_OPLOCK_LEVEL_BATCH,
                      "no batch oplock granted (%d)" % granted, failures)
            check_run(label, reader.node.breaks >= 1, "the run broke no oplock", failures)
            check_run(label, report_in(out, err) == "" and err == "",
                      "a report: " + (report_in(out, err) or err), failures)
            check_run(label, board.store_names()[3][-1:] == [caller], "not recorded", failures)
            with open(board.display, "rb") as f:
                display = f.read().decode("cp437")
            check_run(label, caller in display and EXCLUDED_CALLER not in display,
                      "the display file does not list the callers it should", failures)
            print("oplock reader of %s: oplock level %d, %d break(s) answered, %s" % (
                name, granted, reader.node.breaks, "recorded" if caller in display else "NOT"))

    for failure in failures:
        print("FAILED " + failure)
    print("%s: %d whole runs against Windows nodes, %.1f s" % (
        "sound" if not failures else "WRONG", runs, time.monotonic() - started))
    return not failures


class Appender(threading.Thread):
    """A Windows node following the program's protocol for the store: the
    wait test (read, others denied writing, closed at once) repeated while
    refused, the update open repeated while refused, the header read, the
    record written behind the last one, the header rewritten, closed."""

    def __init__(self, config, share, store, index, deadline, prefix="Smb A"):
        super().__init__(daemon=True)
        self.node = SmbNode(config, share)
        self.store, self.index, self.deadline, self.prefix = store, index, deadline, prefix
        self.appended, self.refusals, self.error = [], 0, None
        self.start()

    def open_refused_again(self, mode):
        while time.monotonic() < self.deadline:
            opened = WindowsFile(self.node, self.store, mode, oplock=True)
            if opened.held:
                return opened
            if not opened.refused:
                raise RuntimeError("%s open: status 0x%08x" % (mode, opened.status))
            self.refusals += 1
            time.sleep(0.0015)
        return None

    def run(self):
        try:
            while time.monotonic() < self.deadline:
                waited = self.open_refused_again("reader")
                if waited is None:
                    break
                waited.close()
                update = self.open_refused_again("update")
                if update is None:
                    break
                header = self.node.read(update.fid, 0, STORE_HEADER)
                version, day, count = struct.unpack("<4sii", header)
                if version != b"3.30":
                    update.close()
                    raise RuntimeError("store header %r" % header)
                name = "%s%d N%d" % (self.prefix, self.index, len(self.appended) + 1)
                self.node.write(update.fid, STORE_HEADER + STORE_RECORD * count, record(name))
                self.node.write(update.fid, 0, struct.pack("<4sii", version, day, count + 1))
                update.close()
                self.appended.append(name)
        except Exception as error:
            self.error = repr(error)
        finally:
            self.node.close_session()


def record(name):
    """A caller record as a Windows node of this board writes it."""
    hhmm = int(time.strftime("%H%M"))
    return (struct.pack("<hhh", 90, hhmm, hhmm) + name.ljust(NAME_WIDTH).encode("cp437") +
            b"Somewhere, on the wire".ljust(30) + b"REGULAR".ljust(10) +
            struct.pack("<h", 28800) + b"Y" + b"\0" + struct.pack("<h", 1))


def midnight_clock(round_number, node, nodes):
    """A Linux node's clock in a race across midnight: the rounds three
    seconds apart from 23:59:30 on 22 December 2026, the nodes' clocks from
    20 seconds behind to 20 seconds ahead; from the fourth to the sixth
    round the last node's clock is a day ahead, and from the fifth to the
    seventh the one before it a day behind."""
    offset = (node - 1) * 40 // max(nodes - 1, 1) - 20
    clock = datetime.datetime(2026, 12, 22, 23, 59, 30) + datetime.timedelta(
        seconds=3 * (round_number - 1) + offset)
    if node == nodes and 4 <= round_number <= 6:
        clock += datetime.timedelta(days=1)
    if node == nodes - 1 and 5 <= round_number <= 7:
        clock -= datetime.timedelta(days=1)
    return clock


# A run of the race still going after this is ended by the race itself:
# the program's own wait for a held file is bounded at 60 s.
RACE_RUN_BOUND = 120


def start_race_run(config, board, node, env):
    return subprocess.Popen([config.visitlog, "TODAY", "-q"], cwd=board.node_dir(node), env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, preexec_fn=remove_own_faketime_leftovers)


def finish_race_run(config, process, bound_killed, name):
    """The run's exit status and output (its standard error with it), or
    None and the output so far when the race had to end it at its bound."""
    try:
        out = process.communicate(timeout=RACE_RUN_BOUND)[0].decode("latin-1")
        status = process.returncode
    except subprocess.TimeoutExpired:
        process.kill()
        out = process.communicate()[0].decode("latin-1")
        bound_killed.append("%s: still going after %d s, ended by the race; its output: %s" % (
            name, RACE_RUN_BOUND, out.strip().replace("\n", " / ") or "none"))
        status = None
    if config.midnight:
        remove_faketime_leftovers(process.pid)
    return status, out


def clock_library_refused(out):
    """Whether a run's output is only the clock library's refusal to start
    (its shared memory for this process id already there): the program
    never ran."""
    lines = [line for line in out.splitlines() if line.strip()]
    return bool(lines) and all(line.startswith("libfaketime:") for line in lines)


def reported_run(board, node, name, out):
    """A run that ended in a report: the report's line, whether it is the
    store held beyond the program's wait, and whether the node's DOOR.SYS
    still names the caller for the board's next run."""
    line = out.strip().splitlines()[-1] if out.strip() else ""
    held = "on accessing VISITLOG.DAT" in out
    try:
        with open(os.path.join(board.node_dir(node), "DOOR.SYS"), "rb") as f:
            kept = f.read().split(b"\r\n")[DOOR_NAME_LINE - 1] == name.upper().encode()
    except (OSError, IndexError):
        kept = False
    return {"name": name, "node": node, "line": line, "held": held, "kept": kept}


def log_reports(path, start):
    """How many runs of each node the run log shows ending in a report of
    the store, from byte `start` on."""
    counts = {}
    if not path or not os.path.exists(path):
        return counts
    with open(path, "rb") as f:
        f.seek(start)
        for line in f.read().decode("latin-1").splitlines():
            fields = line.split(" | ")
            if len(fields) >= 2 and fields[1].startswith("not recorded; report") and \
                    "VISITLOG.DAT" in fields[1]:
                node = fields[0].rsplit("node ", 1)[-1]
                if node.isdigit():
                    counts[int(node)] = counts.get(int(node), 0) + 1
    return counts


def command_race(config):
    """Linux nodes in rounds (all started at once) against Windows nodes
    appending without pause, for a given time; then every caller is in the
    store once, and the header counts the whole records."""
    board = Board(config.dir)
    _, _, _, initial = board.store_names()
    deadline = time.monotonic() + config.seconds
    started = time.monotonic()
    # A race across midnight names its callers apart from an earlier race's
    # on the same board, whose calls it keeps as another day's.
    appenders = [Appender(config, config.share, board.share_path(board.store), k + 1, deadline,
                          "Smb M" if config.midnight else "Smb A")
                 for k in range(config.smb_nodes)]
    expected, reports, failed_runs, rounds, linux_runs = [], [], 0, 0, 0
    # Runs that the clock library refused to start, run again; runs this
    # race ended at its own time bound; each with what it printed.
    not_started, bound_killed, failures = [], [], []
    log_start = os.path.getsize(config.log) if config.log and os.path.exists(config.log) else 0
    reported_nodes = {}
    while time.monotonic() < deadline:
        rounds += 1
        runs = []
        for node in range(1, config.linux_nodes + 1):
            name = ("Midnight R%d N%d" if config.midnight else "Linux R%d N%d") % (rounds, node)
            env = dict(os.environ, WCNODEID=str(node))
            if config.midnight:
                clock = midnight_clock(rounds, node, config.linux_nodes)
                board.set_caller(node, name, clock.strftime("%H:%M"))
                env.update(LD_PRELOAD=config.faketime,
                           FAKETIME=clock.strftime("@%Y-%m-%d %H:%M:%S"))
            else:
                board.set_caller(node, name)
            if config.log:
                env["VISITLOG_LOG"] = config.log
            runs.append((node, name, env, start_race_run(config, board, node, env)))
        for node, name, env, process in runs:
            status, out = finish_race_run(config, process, bound_killed, name)
            if status is not None and status != 0 and clock_library_refused(out):
                # Before the program began (a stale shared-memory file of an
                # ended process with this process id): the call is run again.
                not_started.append("%s: status %d: %s" % (name, status, out.strip()))
                status, out = finish_race_run(
                    config, start_race_run(config, board, node, env), bound_killed, name)
            linux_runs += 1
            if status is None:
                continue
            if status != 0:
                failed_runs += 1
                failures.append("%s (node %d) ended with status %d; its output: %s" % (
                    name, node, status, out.strip().replace("\n", " / ") or "none"))
            if ">> Line" in out or "ERROR" in out:
                reports.append(reported_run(board, node, name, out))
                reported_nodes[node] = reported_nodes.get(node, 0) + 1
            else:
                expected.append(name)
    for appender in appenders:
        appender.join(120)
    seconds = time.monotonic() - started
    smb_appended = [name for a in appenders for name in a.appended]
    smb_refusals = sum(a.refusals for a in appenders)
    errors = [a.error for a in appenders if a.error]
    version, count, length, names = board.store_names()
    seen = {}
    for name in names:
        seen[name.lower()] = seen.get(name.lower(), 0) + 1
    whole = length == STORE_HEADER + STORE_RECORD * count and len(names) == count
    if config.midnight:
        # A store started afresh is never shortened: an earlier day's
        # records stay behind the count until new ones overwrite them.
        whole = length >= STORE_HEADER + STORE_RECORD * count and len(names) == count
    twice = [n for n, times in seen.items() if times > 1]
    # The days kept beside the store: each caller in exactly one file of
    # them all, none twice in one file, each file its counted records.
    racers = {n.lower() for n in expected + smb_appended}
    kept_files = board.kept_days()
    for path in kept_files:
        _, kept_count, kept_length, kept_names = board.store_names(path)
        in_file = {}
        for name in kept_names:
            in_file[name.lower()] = in_file.get(name.lower(), 0) + 1
            seen[name.lower()] = seen.get(name.lower(), 0) + 1
        twice += ["%s (in %s)" % (n, os.path.basename(path)) for n, t in in_file.items()
                  if t > 1 and n in racers]
        whole = whole and kept_length == STORE_HEADER + STORE_RECORD * kept_count
    twice += [n for n, times in seen.items() if times > 1 and n not in twice and n in racers]
    missing = [n for n in expected + smb_appended if seen.get(n.lower(), 0) == 0]
    ended = [line.split(":", 1)[0] for line in bound_killed]
    known = {n.lower() for n in expected + smb_appended + initial + ended}
    unknown = [n for n in seen if n not in known]
    # A run that ended in a report of the store held beyond the program's
    # wait stored nothing, kept its caller in DOOR.SYS for the board's next
    # run and told the run log: not a lost caller. Any other report, or one
    # whose caller was stored anyway, or that the run log does not show, is.
    logged = log_reports(config.log, log_start)
    for node, times in reported_nodes.items():
        if logged.get(node, 0) < times:
            for report in reports:
                if report["node"] == node:
                    report["unlogged"] = True
    wrong_reports = [r for r in reports if not r["held"] or not r["kept"] or
                     seen.get(r["name"].lower(), 0) != 0 or r.get("unlogged")]
    sound = (not missing and not twice and not unknown and not wrong_reports and not errors and
             failed_runs == 0 and not bound_killed and whole and version == b"3.30")
    if config.midnight:
        print("race: across midnight, %d days kept beside the store (%s)" % (
            len(kept_files), ", ".join(os.path.basename(p) for p in kept_files)))
        sound = sound and len(kept_files) >= 3
    print("race: %d rounds of %d Linux nodes (%d runs, %d recorded, %d reports, %d failed exits, "
          "%d run again after the clock library refused to start them, %d ended at the race's "
          "%d s bound) and %d Windows nodes (%d appends, %d refused opens) for %.1f s" % (
              rounds, config.linux_nodes, linux_runs, len(expected), len(reports), failed_runs,
              len(not_started), len(bound_killed), RACE_RUN_BOUND, config.smb_nodes,
              len(smb_appended), smb_refusals, seconds))
    print("race: store count %d, %d bytes (%s), %d callers missing, %d twice, %d unknown" % (
        count, length, "whole records" if whole else "NOT the counted records", len(missing),
        len(twice), len(unknown)))
    for report in reports:
        rightly = report not in wrong_reports
        print("race: %s ended in a report (%s): %s" % (
            report["name"], "the store held beyond the wait, caller kept in DOOR.SYS, not "
            "stored, in the run log: not lost" if rightly else "WRONG: " + ", ".join(
                what for what, bad in (
                    ("not the store held", not report["held"]),
                    ("DOOR.SYS does not keep the caller", not report["kept"]),
                    ("the caller stored", seen.get(report["name"].lower(), 0) != 0),
                    ("not in the run log", report.get("unlogged"))) if bad),
            report["line"]))
    for line in not_started + bound_killed + failures + errors:
        print("race: " + line)
    for name in [] if config.expect_loss else missing[:10]:
        print("race: missing %s" % name)
    if config.expect_loss:
        # The control: without Samba mapping SMB locks to POSIX locks the two
        # kinds do not see each other, and the check must see callers lost.
        lost = len(missing) + len(twice) > 0 or not whole
        print("%s: the control share lost %d of %d callers (%d twice)%s" % (
            "sound" if lost else "WRONG", len(missing), len(expected) + len(smb_appended),
            len(twice), "" if lost else "; a race that cannot fail proves nothing"))
        return lost
    if sound:
        print("sound: %d callers, every one once" % (len(expected) + len(smb_appended)))
    else:
        print("LOSS: %d callers, %d missing, %d twice, %d unknown, %d wrong reports, "
              "%d failed exits, %d ended at the bound" % (
                  len(expected) + len(smb_appended), len(missing), len(twice), len(unknown),
                  len(wrong_reports), failed_runs, len(bound_killed)))
    return sound


def command_hold(config):
    """One Windows node holding a file until the process is ended."""
    node = SmbNode(config, config.share)
    held = WindowsFile(node, config.path, config.mode)
    print("held" if held.held else "refused 0x%08x" % held.status, flush=True)
    if not held.held:
        return False
    while True:
        node.serve_breaks(1.0)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--host", default="127.0.0.1", help="the server's address")
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--hold-file", required=True)
    parser.add_argument("--visitlog")
    parser.add_argument("--faketime", help="faketime's library, preloaded for fast clocks")
    parser.add_argument("--log", help="a run log (VISITLOG_LOG) for the Linux runs")
    parser.add_argument("--share", required=True)
    parser.add_argument("--dir", required=True)
    parser.add_argument("--oplock", action="store_true",
                        help="Windows holders ask for batch oplocks, as the redirector does")
    sub = parser.add_subparsers(dest="command", required=True)
    sub.add_parser("matrix")
    runs = sub.add_parser("runs")
    runs.add_argument("--oplock-readers", action="store_true")
    race = sub.add_parser("race")
    race.add_argument("--seconds", type=float, default=60)
    race.add_argument("--linux-nodes", type=int, default=16)
    race.add_argument("--smb-nodes", type=int, default=2)
    race.add_argument("--expect-loss", action="store_true")
    race.add_argument("--midnight", action="store_true",
                      help="the Linux nodes' clocks across midnight, apart and a day off")
    hold = sub.add_parser("hold")
    hold.add_argument("path")
    hold.add_argument("mode")
    config = parser.parse_args()
    config.table, config.lock_offset = read_open_parameters(config.hold_file)
    command = {"matrix": command_matrix, "runs": command_runs, "race": command_race,
               "hold": command_hold}
    ok = command[config.command](config)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
