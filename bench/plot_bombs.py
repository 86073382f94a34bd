#!/usr/bin/python3
"""Time and peak memory of `wendu plot` on drawings made to be expensive to draw.

Usage: plot_bombs.py WENDU_BINARY [WORK_DIR]

Each drawing is a few kilobytes that ask for an enormous picture: multiple inserts of
300 x 300 and 32767 x 32767 copies at spacing 0, four arrays of 10 x 10 nested into each other
(10^8 copies), a genuine array of 1500 x 400 copies, and single texts of 5 and 10 MB. Each is
plotted to PNG under /usr/bin/time -v; the table gives the seconds, the peak resident memory
and what the program said.
"""

import os
import re
import subprocess
import sys
import tempfile


def tag(code, value):
    return f"{code:>3}\n{value}\n"


def drawing(blocks, entities):
    out = tag(0, "SECTION") + tag(2, "HEADER") + tag(9, "$ACADVER") + tag(1, "AC1009")
    out += tag(0, "ENDSEC") + tag(0, "SECTION") + tag(2, "BLOCKS")
    for name, body in blocks:
        out += tag(0, "BLOCK") + tag(8, "0") + tag(2, name) + tag(70, 0)
        out += tag(10, 0.0) + tag(20, 0.0) + tag(30, 0.0) + tag(3, name) + body + tag(0, "ENDBLK")
    out += tag(0, "ENDSEC") + tag(0, "SECTION") + tag(2, "ENTITIES") + entities
    return out + tag(0, "ENDSEC") + tag(0, "EOF")


def line(x0, y0, x1, y1):
    return (tag(0, "LINE") + tag(8, "0") + tag(10, x0) + tag(20, y0) + tag(30, 0.0) +
            tag(11, x1) + tag(21, y1) + tag(31, 0.0))


def insert(name, cols, rows, spacing, x=0.0, y=0.0):
    return (tag(0, "INSERT") + tag(8, "0") + tag(2, name) + tag(10, x) + tag(20, y) +
            tag(30, 0.0) + tag(70, cols) + tag(71, rows) + tag(44, spacing) + tag(45, spacing))


def text(chars):
    return (tag(0, "TEXT") + tag(8, "0") + tag(10, 0.0) + tag(20, 0.0) + tag(30, 0.0) +
            tag(40, 2.5) + tag(1, ("Droga " * (chars // 6 + 1))[:chars]))


def cases():
    square = ("S", line(0, 0, 1, 0) + line(1, 0, 1, 1) + line(1, 1, 0, 1) + line(0, 1, 0, 0))
    yield "300 x 300 at spacing 0", drawing([square], insert("S", 300, 300, 0))
    yield "32767 x 32767 at spacing 0", drawing([square], insert("S", 32767, 32767, 0))
    nested = [("N0", line(0, 0, 1, 1))]
    for level in range(1, 4):
        nested.append((f"N{level}", insert(f"N{level - 1}", 10, 10, 2 * 10 ** (level - 1))))
    yield "10 x 10 nested four times (10^8)", drawing(nested, insert("N3", 10, 10, 2000))
    zero = [("Z0", line(0, 0, 1, 1))]
    for level in range(1, 4):
        zero.append((f"Z{level}", insert(f"Z{level - 1}", 10, 10, 0)))
    yield "10 x 10 nested four times at spacing 0", drawing(zero, insert("Z3", 10, 10, 0))
    yield "1500 x 400 genuine array", drawing([square], insert("S", 1500, 400, 2))
    yield "text of 5 MB", drawing([], text(5_000_000))
    yield "text of 10 MB", drawing([], text(10_000_000))


def main():
    wendu = sys.argv[1]
    work = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="wendu-bombs-")
    os.makedirs(work, exist_ok=True)
    print(f"| drawing | file | seconds | peak memory | said |\n|---|---|---|---|---|")
    for i, (name, data) in enumerate(cases()):
        src = os.path.join(work, f"bomb{i}.dxf")
        with open(src, "w") as f:
            f.write(data)
        p = subprocess.run(["/usr/bin/time", "-v", wendu, "plot", src, "--out",
                            os.path.join(work, f"bomb{i}.png")],
                           capture_output=True, text=True, timeout=600)
        seconds = re.search(r"Elapsed \(wall clock\) time.*: (\S+)", p.stderr).group(1)
        kb = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", p.stderr).group(1))
        said = " ".join(l for l in p.stderr.splitlines() if l.startswith("wendu:"))
        print(f"| {name} | {len(data) // 1024} KB | {seconds} | {kb // 1024} MB | "
              f"{said[:90] or p.stdout.strip()} |")


if __name__ == "__main__":
    main()
