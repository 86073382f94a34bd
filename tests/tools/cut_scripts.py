#!/usr/bin/python3
"""Runs every example script cut short at every line, and every command on its own.

Usage:
    cut_scripts.py WENDU SOURCE_DIR WORK_DIR [--jobs N]

A user's script may end anywhere: in the middle of a command, at a prompt, inside a dialog.
For each script examples/*.txt (whatever is there when the check runs) and each line k, the
first k lines run as

    wendu run CUT.txt --install-dir SOURCE_DIR/data --registry REG.ini --out CUT.dxf

(a cut that ends on a comment line runs as the cut before it and is left out). For each
command of `wendu commands` (its local name, and its global name typed with "_"), a script
of the name alone runs the same way: the end of the input meets the command at its first prompt or dialog.

Each run must:
  - end within 120 s;
  - exit with 0 (the end of the input cancelled what was open; the drawing is saved) or 1
    (a line did not answer its question; nothing is saved), never by a signal;
  - with 0, have saved a drawing that `wendu convert` reads back (our reader), that ezdxf
    loads and audits without errors, and whose numeric group codes hold finite numbers only;
    with 1, have saved nothing.

Every run has its own folder and registry file, so the runs are independent and run in
parallel (--jobs, by default the number of processors, at most 8). Exit status: 0 all runs
passed, 1 some failed (each is listed with its reason and the last lines of its output),
77 ezdxf is not installed.
"""

import argparse
import math
import multiprocessing
import os
import shutil
import subprocess
import sys
import time

try:
    import ezdxf
except ImportError:
    print("ezdxf is not installed", file=sys.stderr)
    sys.exit(77)

TIMEOUT = 120

# Group codes whose values are numbers.
NUMERIC_CODES = [(10, 59), (60, 99), (110, 149), (160, 179), (210, 239), (270, 289),
                 (290, 299), (370, 389), (400, 409), (420, 429), (440, 459), (460, 469),
                 (1010, 1059), (1060, 1071)]


def is_numeric_code(code):
    return any(lo <= code <= hi for lo, hi in NUMERIC_CODES)


def non_finite_values(path):
    """The "line: code value" of numeric tags that are not finite numbers."""
    bad = []
    with open(path, "rb") as f:
        lines = f.read().decode("utf-8", "replace").splitlines()
    for i in range(0, len(lines) - 1, 2):
        try:
            code = int(lines[i])
        except ValueError:
            bad.append("%d: group code %r" % (i + 1, lines[i]))
            break
        if not is_numeric_code(code):
            continue
        value = lines[i + 1].strip()
        try:
            number = float(value) if code < 290 or code > 299 else int(value)
        except ValueError:
            bad.append("%d: %d %r" % (i + 2, code, value))
            continue
        if isinstance(number, float) and not math.isfinite(number):
            bad.append("%d: %d %r" % (i + 2, code, value))
    return bad


def check_drawing(wendu, path, folder):
    """The reasons why a saved drawing is not sound; empty when it is."""
    reasons = []
    back = os.path.join(folder, "back.dxf")
    r = subprocess.run([wendu, "convert", path, back], capture_output=True, text=True,
                       timeout=TIMEOUT)
    if r.returncode != 0:
        reasons.append("our reader refuses the drawing: " + (r.stderr.strip() or str(r.returncode)))
    try:
        doc = ezdxf.readfile(path)
        auditor = doc.audit()
        for e in auditor.errors:
            reasons.append("ezdxf audit: %s" % (e.message,))
    except Exception as exc:  # ezdxf's own errors, whatever their class
        reasons.append("ezdxf cannot read the drawing: %s: %s" % (type(exc).__name__, exc))
    for b in non_finite_values(path)[:5]:
        reasons.append("not a finite number at line " + b)
    return reasons


def run_case(case):
    """Runs one script; returns (name, reasons, output tail, seconds, exit status)."""
    name, text, wendu, source, work = case
    folder = os.path.join(work, name.replace("/", "_").replace(":", "_"))
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    script = os.path.join(folder, "cut.txt")
    out = os.path.join(folder, "cut.dxf")
    with open(script, "w", encoding="utf-8") as f:
        f.write(text)
    command = [wendu, "run", script, "--install-dir", os.path.join(source, "data"),
               "--registry", os.path.join(folder, "registry.ini"), "--out", out]
    start = time.monotonic()
    reasons = []
    status = None
    try:
        r = subprocess.run(command, capture_output=True, text=True, timeout=TIMEOUT,
                           errors="replace", cwd=folder)
        output = (r.stdout + r.stderr)
        status = r.returncode
        if r.returncode < 0:
            reasons.append("ended by signal %d" % -r.returncode)
        elif r.returncode == 0:
            if not os.path.exists(out):
                reasons.append("exit 0 but no drawing saved")
            else:
                reasons += check_drawing(wendu, out, folder)
        elif r.returncode == 1:
            if os.path.exists(out):
                reasons.append("exit 1 but a drawing was saved")
            if not r.stderr.strip():
                reasons.append("exit 1 without a message")
        else:
            reasons.append("exit status %d" % r.returncode)
    except subprocess.TimeoutExpired as exc:
        output = (exc.stdout or b"").decode("utf-8", "replace") if isinstance(
            exc.stdout, bytes) else (exc.stdout or "")
        reasons.append("did not end within %d s" % TIMEOUT)
    seconds = time.monotonic() - start
    if not reasons:
        shutil.rmtree(folder, ignore_errors=True)
    tail = "\n".join(output.splitlines()[-8:])
    return name, reasons, tail, seconds, status


def cases(wendu, source, work):
    examples = os.path.join(source, "examples")
    for entry in sorted(os.listdir(examples)):
        if not entry.endswith(".txt"):
            continue
        with open(os.path.join(examples, entry), encoding="utf-8") as f:
            lines = f.read().splitlines()
        for k in range(1, len(lines) + 1):
            if lines[k - 1].strip().startswith(";"):
                continue  # runs as the cut before it
            yield ("%s:%d" % (entry, k), "\n".join(lines[:k]) + "\n", wendu, source, work)
    r = subprocess.run([wendu, "commands"], capture_output=True, text=True, timeout=TIMEOUT)
    if r.returncode != 0:
        raise SystemExit("wendu commands failed: " + r.stderr)
    names = []  # as typed: a local name, or "_" and a global name
    for row in r.stdout.splitlines()[1:]:
        if not row.strip():
            break  # the macro rows follow the commands
        words = row.split()
        for name in words[2:3] + ["_" + w for w in words[1:2]]:
            if name not in names:
                names.append(name)
    if not names:
        raise SystemExit("wendu commands lists no command")
    for name in names:
        yield ("command:" + name, name + "\n", wendu, source, work)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("wendu")
    parser.add_argument("source")
    parser.add_argument("work")
    parser.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1))
    args = parser.parse_args()
    wendu = os.path.abspath(args.wendu)
    source = os.path.abspath(args.source)
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)

    start = time.monotonic()
    todo = list(cases(wendu, source, work))
    failed = 0
    slowest = (0.0, "")
    saved = stopped = 0
    with multiprocessing.Pool(args.jobs) as pool:
        for name, reasons, tail, seconds, status in pool.imap_unordered(run_case, todo):
            slowest = max(slowest, (seconds, name))
            saved += status == 0
            stopped += status == 1
            if reasons:
                failed += 1
                print("FAIL %s" % name)
                for reason in reasons:
                    print("    " + reason)
                for line in tail.splitlines():
                    print("    | " + line)
    print("%d runs (%d saved a drawing, %d stopped at a line), %d failed, %.0f s with %d jobs "
          "(slowest: %s, %.1f s)" % (len(todo), saved, stopped, failed, time.monotonic() - start,
                                     args.jobs, slowest[1], slowest[0]))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
