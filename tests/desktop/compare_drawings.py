#!/usr/bin/python3
"""Two drawings have the same model space: the same entities in the same order with the same
properties and geometry (within 1e-6), their attributes and polyline points included; both
load in ezdxf without audit errors.

    compare_drawings.py A.dxf B.dxf
Exit status 0 when they match; 1 with the differences listed."""
import math
import sys

import ezdxf
from ezdxf.math import Vec3

TOLERANCE = 1e-6
IGNORED = {"handle", "owner"}


def same(a, b):
    if isinstance(a, Vec3) or isinstance(b, Vec3):
        return Vec3(a).isclose(Vec3(b), abs_tol=TOLERANCE)
    if isinstance(a, tuple) and isinstance(b, tuple):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, float) or isinstance(b, float):
        return math.isclose(float(a), float(b), abs_tol=TOLERANCE)
    return a == b


def describe(e):
    parts = [(k, v) for k, v in sorted(e.dxfattribs().items()) if k not in IGNORED]
    if e.dxftype() == "LWPOLYLINE":
        parts.append(("points", list(e.get_points("xyseb"))))
    if e.dxftype() == "INSERT":
        parts.append(("attribs", [(a.dxf.tag, a.dxf.text, a.dxf.insert) for a in e.attribs]))
    return parts


def flatten(value):
    if isinstance(value, list):
        for item in value:
            yield from flatten(item)
    elif isinstance(value, tuple) and not all(isinstance(v, (int, float)) for v in value):
        for item in value:
            yield from flatten(item)
    else:
        yield value


def main():
    docs = []
    for path in sys.argv[1:3]:
        doc = ezdxf.readfile(path)
        auditor = doc.audit()
        if auditor.has_errors:
            print(f"{path}: audit errors: {[str(e) for e in auditor.errors]}")
            return 1
        docs.append(doc)
    a, b = (list(d.modelspace()) for d in docs)
    problems = []
    if len(a) != len(b):
        problems.append(f"{len(a)} entities against {len(b)}")
    for i, (ea, eb) in enumerate(zip(a, b)):
        if ea.dxftype() != eb.dxftype():
            problems.append(f"#{i}: {ea.dxftype()} against {eb.dxftype()}")
            continue
        da, db = describe(ea), describe(eb)
        if [k for k, _ in da] != [k for k, _ in db]:
            problems.append(f"#{i} {ea.dxftype()}: properties {da} against {db}")
            continue
        for (key, va), (_, vb) in zip(da, db):
            fa, fb = list(flatten(va)), list(flatten(vb))
            if len(fa) != len(fb) or not all(same(x, y) for x, y in zip(fa, fb)):
                problems.append(f"#{i} {ea.dxftype()} {key}: {va} against {vb}")
    for p in problems[:40]:
        print(p)
    print(f"{len(a)} entities compared, {len(problems)} differences")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
