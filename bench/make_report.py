#!/usr/bin/python3
"""Runs every benchmark at three sizes, each a hundred times the last, and writes bench/README.md.

    bench/make_report.py BUILD_DIR [--out bench/README.md] [--sizes 100,10000,1000000]

Each benchmark program appends its measurements to a JSON-lines file (--json); this script
runs them, reads the lines back and writes the tables with the growth between sizes: the
exponent k of time ~ size^k from one size to the next (1 is linear; n log n shows as a little
above 1 over a factor of 100).
"""
import argparse
import datetime
import json
import math
import os
import platform
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def run(cmd, log):
    print("$", " ".join(cmd), flush=True)
    with open(log, "a") as out:
        out.write("$ " + " ".join(cmd) + "\n")
        out.flush()
        status = subprocess.call(cmd, stdout=out, stderr=subprocess.STDOUT)
    if status != 0:
        print("  (exit status %d, see %s)" % (status, log), flush=True)
    return status


def growth(points):
    """The exponents between consecutive (size, seconds) points; None where a time is unknown."""
    out = []
    for (n1, t1), (n2, t2) in zip(points, points[1:]):
        if t1 is None or t2 is None or t1 <= 0 or t2 <= 0:
            out.append(None)
        else:
            out.append(math.log(t2 / t1) / math.log(n2 / n1))
    return out


def verdict(exponents):
    """Growth as read from the exponent between the two largest sizes, where constant costs
    matter least."""
    known = [k for k in exponents if k is not None]
    if not known:
        return "-"
    k = known[-1]
    if k <= 1.15:
        return "linear"
    if k <= 1.3:
        return "n log n"
    return "FASTER THAN n log n (k = %.2f)" % k


def fmt_seconds(t):
    if t is None or t < 0:
        return "-"
    if t < 0.001:
        return "%.1f µs" % (t * 1e6)
    if t < 1:
        return "%.1f ms" % (t * 1e3)
    return "%.2f s" % t


def fmt_mb(b):
    return "-" if b is None or b < 0 else "%.0f" % (b / 1e6)


def table(title, unit, rows, sizes, ours, theirs=None, note=""):
    """rows: {(operation, size): record}; ours/theirs: operation names."""
    lines = ["### " + title, ""]
    if note:
        lines += [note, ""]
    head = "| %s | our time | our peak MB |" % unit
    rule = "|---:|---:|---:|"
    if theirs:
        head += " ezdxf time | ezdxf peak MB | us ÷ ezdxf |"
        rule += "---:|---:|---:|"
    head += " growth k |"
    rule += "---:|"
    lines += [head, rule]
    points = [(n, rows.get((ours, n), {}).get("seconds")) for n in sizes]
    ks = [None] + growth(points)
    for (n, t), k in zip(points, ks):
        r = rows.get((ours, n), {})
        line = "| %s | %s | %s |" % ("{:,}".format(n), fmt_seconds(t), fmt_mb(r.get("peak_bytes")))
        if theirs:
            e = rows.get((theirs, n), {})
            te = e.get("seconds")
            ratio = "%.0f ×" % (te / t) if t and te and t > 0 and te > 0 else "-"
            line += " %s | %s | %s |" % (fmt_seconds(te), fmt_mb(e.get("peak_bytes")), ratio)
        line += " %s |" % ("-" if k is None else "%.2f" % k)
        lines.append(line)
    lines += ["", "Growth: **%s**." % verdict(ks[1:]), ""]
    return lines


def child_result(cmd, log):
    """Runs a program that prints one "result key=value ..." line; its values, or None."""
    print("$", " ".join(cmd), flush=True)
    start = time.monotonic()
    proc = subprocess.run(cmd, capture_output=True, text=True)
    wall = time.monotonic() - start
    with open(log, "a") as out:
        out.write("$ " + " ".join(cmd) + "\n" + proc.stdout + proc.stderr)
    if proc.returncode != 0:
        print("  (exit status %d, see %s)" % (proc.returncode, log), flush=True)
        return None
    for line in proc.stdout.splitlines():
        if line.startswith("result "):
            values = {}
            for item in line.split()[1:]:
                key, _, value = item.partition("=")
                try:
                    values[key] = float(value)
                except ValueError:
                    values[key] = value
            values["wall"] = wall
            return values
    return None


EZDXF_READ = """
import sys, time, resource, ezdxf
start = time.monotonic()
doc = ezdxf.readfile(sys.argv[1])
seconds = time.monotonic() - start
peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
print("result seconds=%.6f peak_kb=%d entities=%d" % (seconds, peak, len(doc.modelspace())))
if len(sys.argv) > 2:
    doc.saveas(sys.argv[2])
"""


def run_peers(exe, work, log, entities, tries=3):
    """Load + save of an ezdxf-written drawing beside the parse-only reader and ezdxf's load,
    all on the same file in this run. Ours and the reader: the best of `tries` fresh runs."""
    ours_file = os.path.join(work, "peers-generated.dxf")
    written = os.path.join(work, "peers-ezdxf-written.dxf")
    if child_result([exe("bench_dxf_io"), "--child", "generate", str(entities), ours_file],
                    log) is None:
        return None
    # ezdxf writes the drawing the peers read (its load of our file is not measured).
    if child_result(["/usr/bin/python3", "-c", EZDXF_READ, ours_file, written], log) is None:
        return None
    os.remove(ours_file)
    best = lambda results, key: min((r for r in results if r), key=lambda r: r[key],
                                    default=None)
    out = os.path.join(work, "peers-resaved.dxf")
    ours = best([child_result([exe("bench_dxf_io"), "--child", "roundtrip", written, out], log)
                 for _ in range(tries)], "seconds")
    dxflib = None
    if os.path.exists(exe("bench_dxflib_count")):
        dxflib = best([child_result([exe("bench_dxflib_count"), written], log)
                       for _ in range(tries)], "seconds")
    ezdxf = child_result(["/usr/bin/python3", "-c", EZDXF_READ, written], log)
    result = {"entities": entities, "file_bytes": os.path.getsize(written), "ours": ours,
              "dxflib": dxflib, "ezdxf": ezdxf}
    for f in (written, out):
        if os.path.exists(f):
            os.remove(f)
    return result


def peer_lines(peers):
    if not peers or not peers.get("ours"):
        return ["### Load + save beside the peers", "", "Not measured (a run failed; see the log).", ""]
    mb = peers["file_bytes"] / 1e6
    ours, dxflib, ezdxf = peers["ours"], peers["dxflib"], peers["ezdxf"]
    lines = [
        "### Load + save beside the peers",
        "",
        "A drawing of %s entities of the same mix, written by ezdxf (%.1f MB), read by each "
        "in a fresh process: our load and save (`readDxfFile` then `writeDxfFile`, fsync "
        "included, timed together, the peak of both), dxflib's parse-only reader "
        "(`bench_dxflib_count`: it keeps nothing, only counts) and ezdxf's `readfile`. Ours "
        "and dxflib: the best of three runs." % ("{:,}".format(peers["entities"]), mb),
        "",
        "| reader | work | time | MB/s | peak MB | peak ÷ file | ours faster by |",
        "|---|---|---:|---:|---:|---:|---:|",
    ]

    def row(name, work, r, ratio):
        t = r["seconds"]
        peak = r.get("peak_kb", 0) * 1024
        lines.append("| %s | %s | %s | %.0f | %.0f | %.1f | %s |" % (
            name, work, fmt_seconds(t), mb / t if t > 0 else 0, peak / 1e6, peak / peers["file_bytes"],
            ratio))

    row("ours", "load + save (load %s)" % fmt_seconds(ours["load"]), ours, "-")
    if dxflib:
        row("dxflib", "parse only", dxflib, "%.1f ×" % (dxflib["seconds"] / ours["seconds"]))
    if ezdxf:
        row("ezdxf", "load", ezdxf, "%.1f ×" % (ezdxf["seconds"] / ours["seconds"]))
    lines.append("")
    return lines


def read_canvas(path):
    """bench_canvas's lines by drawing size."""
    recs = {}
    if os.path.exists(path):
        with open(path) as f:
            for line in f:
                if line.strip():
                    r = json.loads(line)
                    recs[r["entities"]] = r
    return recs


def canvas_lines(canvas, sizes):
    lines = ["### Desktop canvas (`bench_canvas`)", ""]
    if not canvas:
        return lines + ["Not measured (a run failed or the program is missing; see the log).", ""]
    lines += [
        "Lines, polylines, circles and texts over a 4 km square, the whole drawing in a "
        "1600 × 1000 view, asked as the window asks the host's spatial index: its build at the "
        "first question, the entities of the whole view in drawing order (culling), a pan frame, "
        "the exact picture 16 times nearer, the entity under the pick box at 2,000 random places "
        "and the running object snaps at 500 (median and slowest).",
        "",
        "| entities | index | culling, whole view | pan frame | zoomed in 16 × | hover median | "
        "hover slowest | snaps median | snaps slowest |",
        "|---:|---:|---:|---:|---:|---:|---:|---:|---:|",
    ]
    for n in sizes:
        r = canvas.get(n)
        if not r:
            lines.append("| %s |" % "{:,}".format(n) + " - |" * 8)
            continue
        lines.append("| %s |" % "{:,}".format(n) + "".join(
            " %s |" % fmt_seconds(r.get(key)) for key in (
                "index_s", "cull_s", "pan_s", "zoom_in_s", "hover_median_s", "hover_max_s",
                "snap_median_s", "snap_max_s")))
    ks = growth([(n, canvas.get(n, {}).get("hover_median_s")) for n in sizes])
    lines += ["", "Growth of the hover pick: %s." % ", ".join(
        "-" if k is None else "k = %.2f" % k for k in ks), ""]
    return lines


def goal_lines(rows, peers, sizes, canvas=None):
    """The goals of this page and whether this run meets them."""
    big = max(sizes)
    get = lambda op, key="seconds": rows.get((op, big), {}).get(key)
    out = ["## Goals", "", "| goal | this run | met |", "|---|---|---|"]

    def goal(text, value, ok):
        out.append("| %s | %s | %s |" % (text, value, "-" if ok is None else ("yes" if ok else "**no**")))

    ours = peers and peers.get("ours")
    if ours and peers.get("dxflib"):
        r = peers["dxflib"]["seconds"] / ours["seconds"]
        goal("load + save at least 5 × faster than dxflib parses", "%.1f ×" % r, r >= 5)
    else:
        goal("load + save at least 5 × faster than dxflib parses", "not measured", None)
    if ours and peers.get("ezdxf"):
        r = peers["ezdxf"]["seconds"] / ours["seconds"]
        goal("load + save at least 50 × faster than ezdxf loads", "%.1f ×" % r, r >= 50)
    if ours:
        r = ours["peak_kb"] * 1024 / peers["file_bytes"]
        goal("peak of load and save at most 3 × the file", "%.1f ×" % r, r <= 3)
    t = get("editing:pick")
    if t is not None:
        goal("50 picks in %s entities under 50 ms (after loading)" % "{:,}".format(big),
             "%s (index built once: %s)" % (fmt_seconds(t), fmt_seconds(get("editing:pick", "index_seconds"))),
             t < 0.05)
    c = (canvas or {}).get(big)
    if c:
        hover, snap = c.get("hover_median_s"), c.get("snap_median_s")
        goal("the window's hover pick and object snaps in %s entities in a few ms (median under 5 ms)"
             % "{:,}".format(big),
             "hover %s (slowest %s), snaps %s (slowest %s)" % (
                 fmt_seconds(hover), fmt_seconds(c.get("hover_max_s")), fmt_seconds(snap),
                 fmt_seconds(c.get("snap_max_s"))),
             hover is not None and snap is not None and hover < 0.005 and snap < 0.005)
    per = []
    for n in sizes:
        r = rows.get(("editing:window", n), {})
        if r.get("found"):
            per.append(r["seconds"] / r["found"])
    if len(per) >= 2:
        goal("a window of 1 % of the drawing in proportion to what it selects",
             "%s per selected entity at %s, %s at %s" % (
                 fmt_seconds(per[-2]), "{:,}".format(sizes[-2]), fmt_seconds(per[-1]), "{:,}".format(big)),
             per[-1] <= 3 * per[-2])
    t = get("editing:split")
    if t is not None:
        goal("ten cuts of a %s-vertex polyline under 1 s" % "{:,}".format(big), fmt_seconds(t), t < 1)
    t = get("editing:p4")
    if t is not None:
        goal("a P-4 marking along a %s-vertex polyline under 2 s" % "{:,}".format(big),
             fmt_seconds(t), t < 2)
    else:
        goal("a P-4 marking along a 1,000,000-vertex polyline under 2 s", "not measured", None)
    ks = [rows.get(("editing:triangles", n), {}).get("seconds") for n in sizes]
    if len(ks) >= 2 and all(k for k in ks[-2:]):
        k = math.log(ks[-1] / ks[-2]) / math.log(sizes[-1] / sizes[-2])
        goal("the triangle marking P-13 grows linearly with the polyline",
             "growth exponent %.2f from %s to %s vertices" % (
                 k, "{:,}".format(sizes[-2]), "{:,}".format(big)), k <= 1.15)
    scarp = find_op(rows, "scarp:")
    t, peak = get(scarp) if scarp else None, get(scarp, "peak_bytes") if scarp else None
    if t is not None:
        goal("the scarp between two %s-vertex edges under 10 s and 500 MB" % "{:,}".format(big),
             "%s, %s MB" % (fmt_seconds(t), fmt_mb(peak)), t < 10 and (peak or 0) < 500e6)
    t = get("plot:plot to PNG")
    one = get("plot:plot to PNG, one painter")
    if t is not None and big == 1000000:
        against = "; one painter in this run: %s, %.1f ×" % (fmt_seconds(one), one / t) if one else ""
        goal("a plot of %s entities 4 × faster than before (10.43 s on this machine)" % "{:,}".format(big),
             "%s (%.1f ×%s)" % (fmt_seconds(t), 10.43 / t, against), 10.43 / t >= 4)
    out.append("")
    return out


def find_op(rows, prefix):
    names = sorted({op for op, _ in rows if op.startswith(prefix)})
    return names[0] if names else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--out", default=os.path.join(HERE, "README.md"))
    parser.add_argument("--sizes", default="100,10000,1000000")
    parser.add_argument("--peer-entities", type=int, default=250000,
                        help="entities of the ezdxf-written drawing for the peer rows (0: none)")
    args = parser.parse_args()
    sizes = [int(s) for s in args.sizes.split(",")]
    work = tempfile.mkdtemp(prefix="wendu-report-")
    data = os.path.join(work, "results.jsonl")
    log = os.path.join(work, "log.txt")
    exe = lambda name: os.path.join(args.build, name)

    for n in sizes:
        run([exe("bench_dxf_io"), "--entities", str(n), "--json", data], log)
    for n in sizes:
        for op in ("pick", "window", "split", "p4", "triangles"):
            run([exe("bench_editing"), "--operation", op, "--size", str(n), "--json", data], log)
    peers = run_peers(exe, work, log, args.peer_entities) if args.peer_entities > 0 else None
    if os.path.exists(exe("bench_scarp")):
        for n in sizes:
            # As the command runs it: one undo step, the ticks grouped at the end.
            run([exe("bench_scarp"), "--size", str(n), "--as-command", "--json", data], log)
    if os.path.exists(exe("bench_schedule")):
        for n in sizes:
            run([exe("bench_schedule"), "--size", str(n), "--json", data], log)
    if os.path.exists(exe("bench_plot")):
        for n in sizes:
            run([exe("bench_plot"), "--entities", str(n), "--json", data], log)
            run([exe("bench_plot"), "--entities", str(n), "--threads", "1", "--json", data], log)
    # The canvas writes lines of its own shape (by entities, not by operation): a file apart.
    canvas_data = os.path.join(work, "canvas.jsonl")
    if os.path.exists(exe("bench_canvas")):
        for n in sizes:
            run([exe("bench_canvas"), "--entities", str(n), "--json", canvas_data], log)
    canvas = read_canvas(canvas_data)

    rows = {}
    with open(data) as f:
        for line in f:
            line = line.strip()
            if not line:
                continue
            r = json.loads(line)
            rows[(r["bench"] + ":" + r["operation"], r["size"])] = r

    def find(prefix):
        names = sorted({op for op, _ in rows if op.startswith(prefix)})
        return names[0] if names else None

    load, save = find("dxf_io:our load"), find("dxf_io:our save")
    ez_read, ez_write = find("dxf_io:ezdxf readfile"), find("dxf_io:ezdxf saveas")
    file_mb = ["%s: %.2f MB" % ("{:,}".format(n), rows.get((load, n), {}).get("file_bytes", 0) / 1e6)
               for n in sizes]

    cpu = platform.processor() or platform.machine()
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass

    out = [
        "# Benchmarks",
        "",
        "This page is made by one command, `make bench` (`bench/make_report.py build`), which",
        "builds the benchmark programs of `bench/`, runs each at three sizes, each a hundred times",
        "the last, in fresh processes, and writes the tables below. ezdxf (python3-ezdxf) runs on",
        "the same files in the same run where it does the same work. The peak is the resident",
        "memory peak (VmHWM) of the process doing the work. Growth k is the exponent of",
        "time ∝ size^k from the size above (1: linear; n log n reads about 1.1 to 1.2 over a",
        "factor of 100); the verdict uses the two largest sizes, where fixed costs matter least.",
        "",
        "Run of %s on %s (%d cores)." % (datetime.date.today().isoformat(), cpu, os.cpu_count()),
        "",
        "## Results",
        "",
    ]
    out += table("DXF load (`readDxfFile`)", "entities", rows, sizes, load, ez_read,
                 "A generated drawing of lines, arcs, polylines with bulges and widths, inserts "
                 "with attributes, texts and solid hatches; files of " + ", ".join(file_mb) + ".")
    out += table("DXF save (`writeDxfFile`, fsync included)", "entities", rows, sizes, save,
                 ez_write)
    out += table("Picking one entity (50 picks)", "entities", rows, sizes, "editing:pick", None,
                 "Lines at a constant density; the time of 50 picks through the command line, "
                 "after the spatial index was built (once per drawing: " + ", ".join(
                     "%s: %s" % ("{:,}".format(n), fmt_seconds(rows.get(("editing:pick", n), {}).get(
                         "index_seconds"))) for n in sizes) + ").")
    out += table("Window selection (20 windows of 1 % of the drawing)", "entities", rows, sizes,
                 "editing:window", None,
                 "The same lines; 20 selections `window x1,y1 x2,y2` through the command line, "
                 "each a tenth of the drawing's side square, answered through the spatial index. "
                 "Selected: " + ", ".join("%s: %s" % ("{:,}".format(n), "{:,}".format(
                     int(rows.get(("editing:window", n), {}).get("found", 0)))) for n in sizes) + ".")
    out += table("Cutting a polyline (10 cuts)", "vertices", rows, sizes, "editing:split", None,
                 "One polyline of straight and arc segments cut at 10 points with "
                 "`SplitPolylineAt`.")
    out += table("A line marking along a polyline (P-4)", "vertices", rows, sizes, "editing:p4",
                 None, "The same polyline; the command W_Linie draws a double continuous line "
                 "P-4 from near its start to near its end (two cuts, two offsets, the "
                 "description on a leader, the group).")
    out += table("A row of triangles along a polyline (P-13)", "vertices", rows, sizes,
                 "editing:triangles", None, "The same run for the conditional stop line P-13, "
                 "its limited side picked on the left (the mirrored line type).")
    if any(op.startswith("scarp:") for op, _ in rows):
        out += table("Scarp walk", "vertices per edge", rows, sizes, find("scarp:"), None,
                     "Ticks between two long edges (polylines with arcs), as the command "
                     "draws them: in one undo step, the ticks tied into a group at the end.")
    if any(op.startswith("schedule:") for op, _ in rows):
        out += table("Quantities schedule", "description blocks", rows, sizes, find("schedule:"),
                     None, "Descriptions of markings, arrows, signs, plates and signal heads with "
                     "their attributes and a post for every tenth, read through the host and "
                     "summed as `wendu schedule` does.")
    if any(op == "plot:plot to PNG" for op, _ in rows):
        out += table("Plot to PNG (1600 × 1200)", "entities", rows, sizes, "plot:plot to PNG", None,
                     "The same mix of entities as the DXF drawing, rendered with cairo in bands of "
                     "rows on all cores, each band drawing its bucket of entities (model space "
                     "sorted into the bands in one pass on all cores, no spatial index built), "
                     "the PNG filtered and compressed in pieces on all cores.")
    if any(op == "plot:plot to PNG, one painter" for op, _ in rows):
        out += table("Plot to PNG by one painter (1600 × 1200)", "entities", rows, sizes,
                     "plot:plot to PNG, one painter", None,
                     "The same plot drawn whole by one painter on one thread (`--threads 1`), "
                     "as plots were drawn before.")
    out += canvas_lines(canvas, sizes)
    out += peer_lines(peers)
    out[out.index("## Results"):out.index("## Results")] = goal_lines(rows, peers, sizes, canvas)
    out += [
        "## The programs",
        "",
        "| program | measures | options |",
        "|---|---|---|",
        "| `bench_dxf_io` | generates a drawing, times our load and save and ezdxf's read and "
        "write of the same file, each in a child process | `--entities N --no-ezdxf "
        "--ezdxf-entities M --dir D --keep --json F` |",
        "| `bench_editing` | picking by point through the headless host's command line; "
        "window selections; cutting a long polyline; line markings P-4 and P-13 along it | "
        "`--operation pick\\|window\\|split\\|p4\\|triangles --size N "
        "--json F` |",
        "| `bench_dxflib_count` | dxflib's parse-only read of a file, counting what it reads | "
        "`FILE.dxf` |",
        "| `bench_scarp` | the scarp walk between two long edges, as the command draws it | `--size N --as-command --json F` (`--in-process` for a heap profiler) |",
        "| `bench_schedule` | the quantities schedule of a drawing of description blocks, and its "
        "CSV and JSON texts | `--size N --json F` |",
        "| `bench_plot` | building a drawing and plotting it to a 1600 × 1200 PNG, in a child process "
        "| `--entities N --size WxH --threads N --out F --keep --json F` |",
        "| `bench_canvas` | the desktop canvas without a window: the host's index as the canvas "
        "asks it, view pictures, hover picks and object snaps | `--entities N --size WxH --json F` |",
        "",
        "Each program run without options prints its own table at its default sizes. Files are",
        "read from the page cache (they were just written), so load times are not disk times.",
        "",
    ]
    with open(args.out, "w") as f:
        f.write("\n".join(out))
    print("wrote", args.out, "(log:", log + ")")


if __name__ == "__main__":
    sys.exit(main())
