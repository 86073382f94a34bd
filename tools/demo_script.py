#!/usr/bin/python3
"""Joins the example scripts into one script that draws all of them into one drawing.

    tools/demo_script.py OUT.txt SCRIPT...

Each example gets a cell of a grid: its script runs with the user coordinate system moved to
the cell's corner, so its points, picks and windows land in the cell, and the world system is
restored after it. The settings example runs first, so every later command works with the
settings it writes.
"""
import os
import sys

CELL_X, CELL_Y, COLUMNS = 200, 160, 4


def main():
    if len(sys.argv) < 3:
        print("usage: demo_script.py OUT.txt SCRIPT...", file=sys.stderr)
        return 2
    out, scripts = sys.argv[1], sys.argv[2:]
    scripts.sort(key=lambda s: (os.path.basename(s) != "settings.txt", os.path.basename(s)))
    lines = ["; All the examples in one drawing, each in a cell of its own."]
    for i, script in enumerate(scripts):
        x, y = (i % COLUMNS) * CELL_X, -(i // COLUMNS) * CELL_Y
        with open(script, encoding="utf-8") as f:
            body = f.read().rstrip("\n").split("\n")
        lines += ["", "; ---- %s, at %d,%d" % (os.path.basename(script), x, y),
                  "UCS", "%d,%d" % (x, y), "0"]
        lines += body
        # Whatever the example left open ends here, and the next one starts in the world.
        lines += ["*cancel*", "UCS", "World"]
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
