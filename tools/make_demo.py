#!/usr/bin/python3
"""The demo: every example script, each into its own drawing and all into one drawing.

    tools/make_demo.py BUILD_DIR [--out out]

1. Runs each examples/*.txt against the shipped data into OUT/NAME.dxf (the settings example
   first, so the others draw with the settings it writes) and plots OUT/NAME.png.
2. Joins the scripts into OUT/demo.txt: each example runs with the user coordinate system moved
   so that its drawing lands in the middle of a cell of its own (its extents, measured with
   ezdxf, widened to the shape of a tile), the cells laid out in rows; the world system and
   layer 0 are restored after it.
   Each example keeps its own layers there (their names get the example's name in front), so
   that one example's layer colours do not change another's cells; an example drawn in other
   units (the free plates, in millimetres) is scaled into metres in its cell, so that the
   whole drawing shows every cell at one scale.
3. Runs that script into OUT/demo.dxf, the demo drawing, and plots it cell by cell; the cells
   side by side, each with its example's name, make OUT/demo.png.
Exit status 1 when a script fails, a drawing cannot be plotted or the picture cannot be made.
"""
import argparse
import glob
import math
import os
import shutil
import subprocess
import sys

import ezdxf
from ezdxf import bbox

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ROW_WIDTH = 600.0  # drawing units of one row of cells before the next row starts
GAP = 40.0
TILE = "900x675"
ASPECT = 900.0 / 675.0  # of a tile: each cell is a slot of this shape, so no neighbour shows in it
MARGIN = 0.04  # of a slot's width, around the example's drawing
# Examples whose drawing is not in metres, and the factor that takes it to metres in the demo.
UNIT_SCALES = {"plates_free": 0.001}  # free plates stand at their size in millimetres
# Where such an example is drawn before it is scaled into its cell: far from every cell.
FAR = 1.0e7
LAYER_OPTIONS = ("MAKE", "SET", "NEW", "COLOR", "LOCK", "UNLOCK", "FREEZE", "THAW", "ON", "OFF")


def own_layers(body, name):
    """The script lines with the layers its -LAYER commands name renamed NAME-LAYER (layer 0
    stays): in the demo drawing each example keeps layers of its own."""
    out = []
    mode = None  # None: not in -LAYER; "option": an option is next; "names"; "colour"
    for line in body:
        text = line.strip()
        if text.startswith(";"):
            out.append(line)
            continue
        if mode is None:
            if text.upper() == "-LAYER":
                mode = "option"
            out.append(line)
            continue
        if text == "":
            mode = None if mode == "option" else "option"
            out.append(line)
            continue
        if mode == "option":
            option = next((o for o in LAYER_OPTIONS if o.startswith(text.upper())), None)
            mode = "colour" if option == "COLOR" else "names"
            out.append(line)
        elif mode == "colour":
            mode = "names"
            out.append(line)
        else:
            names = [n.strip() for n in text.split(",")]
            out.append(",".join(n if n == "0" else "%s-%s" % (name, n) for n in names))
            mode = "option"
    return out


def run(cmd, log=None):
    print("$", " ".join(cmd), flush=True)
    if log:
        with open(log, "w") as out:
            return subprocess.call(cmd, stdout=out, stderr=subprocess.STDOUT)
    return subprocess.call(cmd)


def extents(path):
    doc = ezdxf.readfile(path)
    box = bbox.extents(doc.modelspace(), fast=True)
    if not box.has_data:
        return None
    (x1, y1, _), (x2, y2, _) = box.extmin, box.extmax
    if not all(math.isfinite(v) for v in (x1, y1, x2, y2)):
        return None
    return x1, y1, x2, y2


def ordered(scripts):
    return sorted(scripts, key=lambda s: (os.path.basename(s) != "settings.txt",
                                          os.path.basename(s)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--out", default="out")
    args = parser.parse_args()
    wendu = os.path.join(args.build, "wendu")
    out = args.out
    tiles = os.path.join(out, "tiles")
    shutil.rmtree(tiles, ignore_errors=True)
    os.makedirs(tiles, exist_ok=True)
    data = os.path.join(ROOT, "data")
    registry = os.path.join(out, "registry.ini")
    if os.path.exists(registry):
        os.remove(registry)
    scripts = ordered(glob.glob(os.path.join(ROOT, "examples", "*.txt")))
    status = 0

    # 1. Each example on its own.
    boxes = {}
    for script in scripts:
        name = os.path.splitext(os.path.basename(script))[0]
        dxf = os.path.join(out, name + ".dxf")
        print("==", os.path.relpath(script, ROOT), flush=True)
        if run([wendu, "run", script, "--install-dir", data, "--registry", registry,
                "--out", dxf, "--echo"]) != 0:
            status = 1
            continue
        boxes[name] = extents(dxf)
        if boxes[name] is None:
            continue  # a script that only changes settings draws nothing to show
        if run([wendu, "plot", dxf, "--out", os.path.join(out, name + ".png"),
                "--size", TILE]) != 0:
            status = 1

    # 2. All of them in one drawing, in rows of cells.
    lines = ["; All the examples in one drawing, each in a cell of its own."]
    cells = []
    x = y = row_height = 0.0
    for script in scripts:
        name = os.path.splitext(os.path.basename(script))[0]
        own = boxes.get(name)
        if own is None:
            continue
        scale = UNIT_SCALES.get(name, 1.0)
        box = tuple(v * scale for v in own)
        w, h = box[2] - box[0], box[3] - box[1]
        # The cell: the drawing's box widened to the tile's shape, with a margin around it.
        sw = max(w, h * ASPECT, 1.0) * (1.0 + 2.0 * MARGIN)
        sh = sw / ASPECT
        if x > 0 and x + sw > ROW_WIDTH:
            # The gap grows with the cells: a plot window has a margin of its own.
            x, y, row_height = 0.0, y - row_height - max(GAP, 0.1 * max(row_height, sh)), 0.0
        # The example's own origin goes where the middle of its box lands on the cell's middle.
        ox = x + sw / 2 - (box[0] + box[2]) / 2
        oy = y - sh / 2 - (box[1] + box[3]) / 2
        cells.append((name, x, y - sh, x + sw, y))
        with open(script, encoding="utf-8") as f:
            body = f.read().split("\n")
        if body and body[-1] == "":
            body.pop()  # the last line break; empty lines before it are answers (Enter)
        body = own_layers(body, name)
        if scale == 1.0:
            lines += ["", "; ---- %s" % name, "UCS", "%.6f,%.6f" % (ox, oy), "0"]
            lines += body
            lines += ["*cancel*"]
        else:
            # Drawn far away in its own units, then scaled into its cell: about the base point
            # B that takes FAR + q to (ox, oy) + q * scale, in the far user system.
            bx = (ox - FAR * scale) / (1.0 - scale) - FAR
            by = (oy - FAR * scale) / (1.0 - scale) - FAR
            pad = 0.1 * max(own[2] - own[0], own[3] - own[1], 1.0)
            lines += ["", "; ---- %s (in its own units, scaled by %g into its cell)" % (name, scale),
                      "UCS", "%.6f,%.6f" % (FAR, FAR), "0"]
            lines += body
            lines += ["*cancel*", "SCALE",
                      "window %.6f,%.6f %.6f,%.6f" % (own[0] - pad, own[1] - pad,
                                                      own[2] + pad, own[3] + pad),
                      "", "%.6f,%.6f" % (bx, by), "%g" % scale]
        # The next example starts in the world system, on layer 0.
        lines += ["UCS", "World", "-LAYER", "Set", "0", ""]
        x += sw + max(GAP, 0.1 * sw)
        row_height = max(row_height, sh)
    demo_txt = os.path.join(out, "demo.txt")
    with open(demo_txt, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")

    # 3. The demo drawing and its picture, cell by cell.
    demo = os.path.join(out, "demo.dxf")
    if os.path.exists(registry):
        os.remove(registry)
    if run([wendu, "run", demo_txt, "--install-dir", data, "--registry", registry,
            "--out", demo], os.path.join(out, "demo.log")) != 0:
        print("the demo script failed: see", os.path.join(out, "demo.log"))
        return 1
    run([wendu, "plot", demo, "--out", os.path.join(out, "demo-whole.png"), "--size", "2400x1800"])
    pictures = []
    for i, (name, x1, y1, x2, y2) in enumerate(cells):
        tile = os.path.join(tiles, "%02d_%s.png" % (i, name))
        window = "%.6f,%.6f,%.6f,%.6f" % (x1, y1, x2, y2)
        if run([wendu, "plot", demo, "--out", tile, "--size", TILE, "--window", window]) != 0:
            status = 1
            continue
        pictures += ["-label", name, tile]
    montage = shutil.which("montage")
    if not montage:
        print("montage (imagemagick) is missing: the cells are in", tiles)
        return 1
    if run([montage] + pictures + ["-tile", "4x", "-geometry", "+6+6", "-pointsize", "22",
                                   "-background", "#dddddd", os.path.join(out, "demo.png")]) != 0:
        status = 1
    print("demo drawing: %s, its picture: %s" % (demo, os.path.join(out, "demo.png")))
    return status


if __name__ == "__main__":
    sys.exit(main())
