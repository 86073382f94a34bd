#!/usr/bin/env python3
"""Plots at a scale on a paper size, measured on the page.

Usage: plot_scale_check.py WENDU WORK_DIR

A 100 m line plotted at 1:500 on A3 must be 200 mm +- 0.2 mm long on the PDF page (read from
the page's content stream with its transformation) and the page must be A3 (the media box);
the same for a drawing in millimetres, a portrait sheet, --center and --window. SVG pages keep
the paper's size.
"""
import os
import re
import shutil
import subprocess
import sys
import zlib

WENDU, WORK = sys.argv[1], sys.argv[2]
MM = 72 / 25.4
failures = []


def drawing(name, length, units):
    """A drawing with one line of `length` along X, in `units` ($INSUNITS), from wendu run."""
    script = os.path.join(WORK, name + ".txt")
    with open(script, "w") as f:
        f.write("LINE\n0,0\n%g,0\n\n" % length)
    path = os.path.join(WORK, name + ".dxf")
    subprocess.run([WENDU, "run", script, "--registry", os.path.join(WORK, "r.ini"), "--out", path],
                   check=True, capture_output=True)
    if units is not None:
        text = open(path, encoding="utf-8").read()
        text = re.sub(r"(\$INSUNITS\n *70\n *)\d+", lambda m: m.group(1) + str(units), text)
        open(path, "w", encoding="utf-8").write(text)
    return path


def page(pdf):
    """The media box and the lines drawn (in points, on the page) of a PDF made by cairo."""
    data = open(pdf, "rb").read()
    box = [float(v) for v in re.search(rb"MediaBox *\[([^\]]*)\]", data).group(1).split()]
    lines = []
    for m in re.finditer(rb"stream\r?\n(.*?)endstream", data, re.S):
        try:
            content = zlib.decompress(m.group(1)).decode("latin-1")
        except zlib.error:
            continue
        cm = re.search(r"([-\d.]+) ([-\d.]+) ([-\d.]+) ([-\d.]+) ([-\d.]+) ([-\d.]+) cm", content)
        a, b, c, d, e, f = [float(v) for v in cm.groups()] if cm else (1, 0, 0, 1, 0, 0)
        for x1, y1, x2, y2 in re.findall(r"([-\d.]+) ([-\d.]+) m ([-\d.]+) ([-\d.]+) l S", content):
            p = [(a * float(x) + c * float(y) + e, b * float(x) + d * float(y) + f)
                 for x, y in ((x1, y1), (x2, y2))]
            lines.append(p)
    return box, lines


def check(name, args, drawing_path, paper_mm, length_mm, centre_mm=None):
    out = os.path.join(WORK, name + ".pdf")
    r = subprocess.run([WENDU, "plot", drawing_path, "--out", out] + args, capture_output=True,
                       text=True)
    if r.returncode != 0:
        failures.append("%s: exit %d: %s" % (name, r.returncode, r.stderr))
        return
    box, lines = page(out)
    w, h = (box[2] - box[0]) / MM, (box[3] - box[1]) / MM
    if abs(w - paper_mm[0]) > 0.05 or abs(h - paper_mm[1]) > 0.05:
        failures.append("%s: page %.2f x %.2f mm, not %s" % (name, w, h, paper_mm))
    if len(lines) != 1:
        failures.append("%s: %d lines on the page, not 1" % (name, len(lines)))
        return
    (x1, y1), (x2, y2) = lines[0]
    measured = ((x2 - x1) ** 2 + (y2 - y1) ** 2) ** 0.5 / MM
    if abs(measured - length_mm) > 0.2:
        failures.append("%s: the line is %.3f mm, not %.1f +- 0.2" % (name, measured, length_mm))
    if centre_mm is not None:
        # Where the line's start lands, from the page's left edge and top, in mm.
        left, top = x1 / MM, y1 / MM
        if abs(left - centre_mm[0]) > 0.2 or abs(top - centre_mm[1]) > 0.2:
            failures.append("%s: the line starts at %.2f, %.2f mm, not %s" % (name, left, top,
                                                                              centre_mm))


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    metres = drawing("metres", 100, None)
    millimetres = drawing("millimetres", 100000, 4)
    a3, a3up = (420, 297), (297, 420)
    check("a3-500", ["--paper", "A3", "--scale", "1:500"], metres, a3, 200)
    check("a3-500-mm", ["--paper", "A3", "--scale", "1:500"], millimetres, a3, 200)
    check("a3-portrait-1000", ["--paper", "A3", "--portrait", "--scale", "1:1000"], metres, a3up, 100)
    check("custom-250", ["--paper", "500x300", "--scale", "1:250"], metres, (500, 300), 400)
    # The line starts at (0,0): with the centre at (0,0) it starts at the middle of the sheet;
    # a window's middle goes to the middle too, and the window's size does not change the scale.
    check("centre", ["--paper", "A3", "--scale", "1:500", "--center", "0,0"], metres, a3, 200,
          (210, 148.5))
    check("window", ["--paper", "A3", "--scale", "1:500", "--window", "-10,-10,10,10"], metres, a3,
          200, (210, 148.5))
    # SVG pages keep the paper size too.
    svg = os.path.join(WORK, "a3.svg")
    subprocess.run([WENDU, "plot", metres, "--out", svg, "--paper", "A3", "--scale", "1:500"],
                   check=True, capture_output=True)
    head = open(svg).read(600)
    m = re.search(r'width="([\d.]+)pt" height="([\d.]+)pt"', head)
    if not m or abs(float(m.group(1)) / MM - 420) > 0.05 or abs(float(m.group(2)) / MM - 297) > 0.05:
        failures.append("svg: the page is not A3: %s" % head[:300])
    # Refusals name what is wrong.
    for args, said in ((["--paper", "B7"], "--paper needs"),
                       (["--paper", "A3", "--scale", "500:1"], "--scale needs 1:N"),
                       (["--scale", "1:500"], "--scale needs --paper"),
                       (["--paper", "A3", "--center", "1,2"], "--center needs --scale")):
        r = subprocess.run([WENDU, "plot", metres, "--out", os.path.join(WORK, "x.pdf")] + args,
                           capture_output=True, text=True)
        if r.returncode != 2 or said not in r.stderr:
            failures.append("%s: exit %d, said %r" % (args, r.returncode, r.stderr))
    for f in failures:
        print("FAILED:", f)
    print("plot scale checks: %s" % ("failed" if failures else "passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
