#!/usr/bin/env python3
"""Runs visitlog on random boards and compares each run with the model.

    run_compare.py [--binary build/visitlog] [--seed S] [--cases N] [--first K]
                   [--case K --keep DIR] [--jobs J] [--quiet]

Each case is made from the seed and its number (cases.py), written into a
temporary directory, run there with the binary on faketime's clock at the
case's local time (TZ=UTC, standard input and output not a terminal) and
compared with model.py's prediction: every file and directory of the tree,
standard output and the exit status. A difference that disappears when the
model leaves out one or more of its pending mends is counted as coming from
them.
"""

import argparse
import itertools
import os
import shutil
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import model  # noqa: E402
from cases import make_case  # noqa: E402
from tree import ROOT_MARK, Tree  # noqa: E402

FAKETIME_LIBRARIES = ["/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
                      "/usr/lib/i386-linux-gnu/faketime/libfaketime.so.1",
                      "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
                      "/usr/lib/faketime/libfaketime.so.1"]



def remove_own_faketime_leftovers():
    """Run in the child before the program: faketime's library names its
    shared memory and semaphore after the process, leaves them behind, and
    refuses to start where the segment is left without its semaphore. What
    an ended process left under this process's id no live process owns."""
    for leftover in ("/dev/shm/faketime_shm_%d" % os.getpid(),
                     "/dev/shm/sem.faketime_sem_%d" % os.getpid()):
        try:
            os.unlink(leftover)
        except OSError:
            pass

def faketime_library():
    for path in FAKETIME_LIBRARIES:
        if os.path.exists(path):
            return path
    raise SystemExit("run_compare: libfaketime is not installed (Debian package faketime)")


def materialize(case, root):
    for directory in sorted(case.tree.dirs):
        os.makedirs(os.path.join(root, directory), exist_ok=True)
    for path, data in case.tree.files.items():
        with open(os.path.join(root, path), "wb") as out:
            out.write(data)


def read_back(root):
    files, dirs = {}, set()
    for here, subdirs, names in os.walk(root):
        rel = os.path.relpath(here, root)
        rel = "" if rel == "." else rel
        dirs.add(rel)
        for name in names:
            path = os.path.join(rel, name) if rel else name
            with open(os.path.join(here, name), "rb") as f:
                files[path] = f.read()
        for name in subdirs:
            dirs.add(os.path.join(rel, name) if rel else name)
    return Tree(files, dirs)


def pauses(prediction):
    return any(n.startswith(("report", "command-line error")) for n in prediction["notes"])


def run_case(case, binary, library, keep=None):
    prediction = model.predict(case)
    root = keep or tempfile.mkdtemp(prefix="visitlog-model-")
    if keep:
        # The tree as the case made it stays beside the one the run left.
        for directory in (keep, keep + ".before"):
            shutil.rmtree(directory, ignore_errors=True)
            os.makedirs(directory)
        materialize(case, keep + ".before")
    try:
        materialize(case, root)
        stamp = case.time.strftime("@%Y-%m-%d %H:%M:%S")
        if pauses(prediction):
            # The reports' 10-second pause passes in half a second.
            stamp += " x50" if case.time.second <= 50 else " x10"
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TZ": "UTC", "LANG": "C.UTF-8",
               "LD_PRELOAD": library, "FAKETIME": stamp}
        for name, value in case.env.items():
            env[name] = value.replace(ROOT_MARK, root)
        started = time.monotonic()
        process = subprocess.Popen([binary] + case.argv, cwd=os.path.join(root, case.cwd),
                                   env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, start_new_session=True,
                                   preexec_fn=remove_own_faketime_leftovers)
        try:
            out, err = process.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, 9)
            out, err = process.communicate()
        for leftover in ("/dev/shm/faketime_shm_%d" % process.pid,
                         "/dev/shm/sem.faketime_sem_%d" % process.pid):
            try:
                os.unlink(leftover)
            except OSError:
                pass
        seconds = time.monotonic() - started
        actual = {"tree": read_back(root), "stdout": out, "status": process.returncode}
    finally:
        if not keep:
            shutil.rmtree(root, ignore_errors=True)
    differences = compare(prediction, actual)
    source = None
    if differences:
        source = explain(case, actual)
    return {"case": case, "prediction": prediction, "differences": differences, "stderr": err,
            "source": source, "seconds": seconds}


def explain(case, actual):
    """The smallest set of pending mends whose absence makes the model agree."""
    for size in range(1, len(model.PENDING_MENDS) + 1):
        for without in itertools.combinations(model.PENDING_MENDS, size):
            if not compare(model.predict(case, without), actual):
                return without
    return None


def compare(prediction, actual):
    out = []
    if prediction["status"] != actual["status"]:
        out.append("exit status: expected %s, got %s" % (prediction["status"], actual["status"]))
    if prediction["stdout"] != actual["stdout"]:
        out.append(text_difference("standard output", prediction["stdout"], actual["stdout"],
                                   b"\n"))
    expected, got = prediction["tree"], actual["tree"]
    for path in sorted(expected.dirs ^ got.dirs):
        out.append("directory %s: %s" % (path, "missing" if path in expected.dirs else "unexpected"))
    for path in sorted(set(expected.files) | set(got.files)):
        if path not in got.files:
            out.append("file %s: expected (%d bytes), missing" % (path, len(expected.files[path])))
        elif path not in expected.files:
            out.append("file %s: unexpected (%d bytes)" % (path, len(got.files[path])))
        elif expected.files[path] != got.files[path]:
            if path.upper().endswith(".BBS"):
                out.append(text_difference("file " + path, expected.files[path], got.files[path],
                                           b"\r\n"))
            else:
                out.append(byte_difference("file " + path, expected.files[path], got.files[path]))
    return out


def text_difference(what, expected, got, ending):
    a, b = expected.split(ending), got.split(ending)
    for i in range(max(len(a), len(b))):
        x = a[i] if i < len(a) else None
        y = b[i] if i < len(b) else None
        if x != y:
            return "%s: line %d differs\n      expected %r\n      got      %r" % (what, i + 1, x, y)
    return "%s: differs" % what


def byte_difference(what, expected, got):
    first = next((i for i in range(min(len(expected), len(got))) if expected[i] != got[i]),
                 min(len(expected), len(got)))
    return ("%s: %d bytes expected, %d got; first difference at offset %d\n"
            "      expected %s\n      got      %s"
            % (what, len(expected), len(got), first, expected[first:first + 24].hex(" "),
               got[first:first + 24].hex(" ")))


def repro_command(args, case):
    here = os.path.relpath(os.path.abspath(__file__))
    return "%s --binary %s --seed %s --case %d --keep /tmp/visitlog-case-%s-%d" % (
        here, args.binary, case.seed, case.index, case.seed, case.index)


def describe(case):
    return ("time %s, argv %r, env %r; %s"
            % (case.time, case.argv, {k: v for k, v in case.env.items()}, "; ".join(case.labels)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--binary", default="build/visitlog")
    parser.add_argument("--seed", default="1")
    parser.add_argument("--cases", type=int, default=300)
    parser.add_argument("--first", type=int, default=0)
    parser.add_argument("--case", type=int, help="run this one case only")
    parser.add_argument("--keep", help="with --case: leave the tree the run left in this "
                        "directory, and the tree before the run in DIR.before")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 4)
    parser.add_argument("--quiet", action="store_true", help="print only the differences")
    parser.add_argument("--coverage", action="store_true",
                        help="count the paths the model took over all cases")
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    if not os.access(binary, os.X_OK):
        raise SystemExit("run_compare: no program at %s" % binary)
    library = faketime_library()
    numbers = [args.case] if args.case is not None else range(args.first, args.first + args.cases)
    started = time.monotonic()
    passed = failed = 0
    mends = {}
    paths = {}

    def one(number):
        case = make_case(args.seed, number)
        return run_case(case, binary, library, args.keep if args.case is not None else None)

    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for result in pool.map(one, numbers):
            case = result["case"]
            for note in set(n.split(" ")[0] if n.startswith("report") else n
                            for n in result["prediction"]["notes"]):
                paths[note] = paths.get(note, 0) + 1
            if not result["differences"]:
                passed += 1
                if not args.quiet:
                    print("case %s/%d: ok" % (case.seed, case.index))
                continue
            failed += 1
            source = result["source"]
            if source:
                for mend in source:
                    mends[mend] = mends.get(mend, 0) + 1
                kind = "pending mend: " + " + ".join(source)
            else:
                kind = "DIFFERENCE"
            print("case %s/%d: %s" % (case.seed, case.index, kind))
            print("  " + describe(case))
            print("  model: " + ", ".join(result["prediction"]["notes"]))
            for line in result["differences"][:4]:
                print("  " + line)
            if result["stderr"]:
                print("  program's standard error: %s"
                      % result["stderr"].decode("utf-8", "replace").strip()[:300])
            print("  repro: " + repro_command(args, case))
    elapsed = time.monotonic() - started
    if args.coverage:
        for note, count in sorted(paths.items(), key=lambda item: -item[1]):
            print("model_compare: %5d cases: %s" % (count, note))
    for mend, count in sorted(mends.items()):
        print("model_compare: %d differences from the pending mend: %s" % (count, mend))
    print("model_compare: %d cases in %.1f s" % (passed + failed, elapsed))
    print("model_compare: %d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
