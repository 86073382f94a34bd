#!/usr/bin/env python3
"""Checks the include rules of the layout; prints each offending line and exits 1.

- The shared lower folders of the plug-in include nothing of the command folders above them
  (core/command_table.cpp wires the commands and is the one exception).
- The plug-in includes nothing of the hosts (host/, app/, desktop/) or the tools.
- A subfolder of host/ includes only the subfolders before it in HOST_ORDER (and itself), and
  of the plug-in only the host interface headers of core/.
"""
import os
import re
import sys

LOWER = ["core", "drawing", "geometry", "records", "controls", "resources"]
HOSTS = ["host", "app", "desktop", "tools", "bench", "tests", "fuzz"]
HOST_ORDER = ["database", "dxf", "text", "geometry", "index", "render", "session"]
CORE_INTERFACE = {"core/host.h", "core/drawing_objects.h"}
EXCEPTIONS = {"core/command_table.cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def plugin_folders(root):
    """Every top-level folder with sources that is not a host, a tool or data."""
    out = []
    for name in sorted(os.listdir(root)):
        path = os.path.join(root, name)
        if name.startswith(".") or not os.path.isdir(path) or name in HOSTS:
            continue
        if any(f.endswith((".cpp", ".h")) for _, _, fs in os.walk(path) for f in fs):
            if name not in ("build", "out", "data", "doc", "examples"):
                out.append(name)
    return out


def sources(root, folder):
    for base, _, files in os.walk(os.path.join(root, folder)):
        for f in sorted(files):
            if f.endswith((".cpp", ".h")):
                yield os.path.relpath(os.path.join(base, f), root)


def check(root):
    problems = []
    plugin = plugin_folders(root)
    commands = [f for f in plugin if f not in LOWER]

    def offend(path, number, line, why):
        problems.append("%s:%d: %s (%s)" % (path, number, line.strip(), why))

    for folder in plugin:
        for path in sources(root, folder):
            with open(os.path.join(root, path), encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    top = m.group(1).split("/")[0]
                    if top in HOSTS:
                        offend(path, number, line, "the plug-in uses only core/host.h of the host")
                    elif folder in LOWER and top in commands and path not in EXCEPTIONS:
                        offend(path, number, line, "%s/ is below the command folders" % folder)
    for path in sources(root, "host"):
        parts = path.split(os.sep)
        if len(parts) < 3 or parts[1] not in HOST_ORDER:
            problems.append("%s: not in a subfolder of host/ named in the order" % path)
            continue
        allowed = HOST_ORDER[: HOST_ORDER.index(parts[1]) + 1]
        with open(os.path.join(root, path), encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                inc = m.group(1).split("/")
                if inc[0] == "host" and (len(inc) < 3 or inc[1] not in allowed):
                    offend(path, number, line, "host/%s/ may use only %s" % (parts[1], ", ".join(allowed)))
                elif inc[0] != "host" and m.group(1) not in CORE_INTERFACE and len(inc) > 1:
                    offend(path, number, line, "the host uses the plug-in only through core/host.h")
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    problems = check(os.path.abspath(root))
    for p in problems:
        print(p)
    if problems:
        print("include rules: %d offending line(s); the layout is in README.md" % len(problems))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
