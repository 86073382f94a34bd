#!/usr/bin/python3
"""Damaged copies of the DXF corpus through `wendu convert`, checked with ezdxf.

Usage:
    mutation_campaign.py WENDU_BINARY CORPUS_DIR WORK_DIR [--seed N] [--cases N] [--jobs N]
                         [--keep]

Each case takes a drawing of CORPUS_DIR/good/ or CORPUS_DIR/binary/ and damages it with the
seeded random generator: cut short at a random offset, or one to four bytes overwritten with
random bytes (a flipped bit, a digit, a letter, a line end or any byte). `wendu convert` runs
on it (timeout 30 s) and must exit 0 or 2 (never a signal, a hang or another code); exit 2
leaves no output behind; what it prints is UTF-8 text. Every output written with exit 0 must
  - read back with `wendu convert` without a single repair (what we write is what we can read
    cleanly), and
  - load in ezdxf and audit without errors (all outputs in one ezdxf process).
A failing case's input is kept in WORK_DIR/failed/ to replay it.
"""

import argparse
import concurrent.futures
import glob
import os
import random
import shutil
import subprocess
import sys

TIMEOUT = 30


def mutate(data, rng):
    """A damaged copy of `data` and what was done to it."""
    if rng.random() < 0.4:
        cut = rng.randrange(1, len(data))
        return data[:cut], f"cut at byte {cut}"
    out = bytearray(data)
    done = []
    for _ in range(rng.randint(1, 4)):
        at = rng.randrange(len(out))
        kind = rng.choice(["bit", "digit", "letter", "line end", "byte"])
        if kind == "bit":
            out[at] ^= 1 << rng.randrange(8)
        elif kind == "digit":
            out[at] = ord(rng.choice("0123456789-."))
        elif kind == "letter":
            out[at] = ord(rng.choice("AZaz_$ "))
        elif kind == "line end":
            out[at] = ord(rng.choice("\r\n"))
        else:
            out[at] = rng.randrange(256)
        done.append(f"{kind} at byte {at}")
    return bytes(out), ", ".join(done)


def convert(wendu, src, dst):
    try:
        p = subprocess.run([wendu, "convert", src, dst], capture_output=True, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        return None, "", "timed out"
    try:
        return p.returncode, p.stdout.decode("utf-8"), p.stderr.decode("utf-8")
    except UnicodeDecodeError:
        return p.returncode, None, "its messages are not UTF-8 text"


def run_case(wendu, work, index, name, data, what):
    src = os.path.join(work, f"case{index}.dxf")
    dst = os.path.join(work, f"case{index}-out.dxf")
    again = os.path.join(work, f"case{index}-again.dxf")
    with open(src, "wb") as f:
        f.write(data)
    code, out, err = convert(wendu, src, dst)
    label = f"case {index} ({name}, {what})"
    if code is None or code not in (0, 2):
        return label, None, f"convert ended with {code}: {err.strip()[:300]}"
    if out is None:
        return label, None, err
    if code == 2:
        if os.path.exists(dst):
            return label, None, "refused but left an output"
        return label, None, None
    code2, out2, err2 = convert(wendu, dst, again)
    if code2 != 0 or out2 is None:
        return label, dst, f"the output does not read back: {err2.strip()[:300]}"
    if "repaired" in out2:
        return label, dst, "the output needs repairs to read back: " + out2.strip()[:300]
    return label, dst, None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("wendu")
    ap.add_argument("corpus")
    ap.add_argument("work")
    ap.add_argument("--seed", type=int, default=20240611)
    ap.add_argument("--cases", type=int, default=300)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 4)
    ap.add_argument("--keep", action="store_true", help="keep the work folder")
    args = ap.parse_args()

    inputs = sorted(glob.glob(os.path.join(args.corpus, "good", "*.dxf")) +
                    glob.glob(os.path.join(args.corpus, "binary", "*.dxf")))
    if not inputs:
        print("no drawings in", args.corpus)
        return 1
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(os.path.join(args.work, "failed"))
    rng = random.Random(args.seed)
    originals = {}
    cases = []
    for index in range(args.cases):
        path = rng.choice(inputs)
        if path not in originals:
            with open(path, "rb") as f:
                originals[path] = f.read()
        data, what = mutate(originals[path], rng)
        cases.append((index, os.path.basename(path), data, what))

    failures = []
    outputs = []
    refused = 0
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        futures = [pool.submit(run_case, args.wendu, args.work, *c) for c in cases]
        for (index, name, data, what), fut in zip(cases, futures):
            label, dst, fault = fut.result()
            if fault:
                failures.append((label, fault, index))
            elif dst:
                outputs.append((label, dst, index))
            else:
                refused += 1

    import ezdxf  # after the runs: one process for every output
    ezdxf.options.load_proxy_graphics = False
    for label, dst, index in outputs:
        try:
            doc = ezdxf.readfile(dst)
            auditor = doc.audit()
            errors = [f"{e.code}: {e.message}" for e in auditor.errors]
        except Exception as exc:  # any failure of ezdxf to load or audit our file
            errors = [f"ezdxf raised {type(exc).__name__}: {exc}"]
        if errors:
            failures.append((label, "ezdxf: " + "; ".join(errors)[:400], index))

    for label, fault, index in sorted(failures, key=lambda f: f[2]):
        print(f"FAIL {label}: {fault}")
        src = os.path.join(args.work, f"case{index}.dxf")
        if os.path.exists(src):
            shutil.copy(src, os.path.join(args.work, "failed", f"case{index}.dxf"))
    print(f"{len(cases)} damaged drawings: {len(outputs)} written, {refused} refused, "
          f"{len(failures)} failed")
    if not failures and not args.keep:
        shutil.rmtree(args.work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
