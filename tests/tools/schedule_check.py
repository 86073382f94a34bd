#!/usr/bin/python3
"""The quantities schedule checked against an independent sum of the drawing's descriptions.

Usage:
    schedule_check.py WENDU SOURCE_DIR OUT_DIR

1. Runs the examples with line and areal markings, arrows, signs, plates, signals and removals into one
   drawing (each example with the user coordinate system moved far from the others, as the
   demo does), OUT_DIR/schedule.dxf.
2. Runs `wendu schedule` on it into CSV, JSON and XLSX files.
3. Reads the drawing with ezdxf and sums the description attributes itself: count, area and
   length by kind, code and state; posts by their blocks and layers. Every sum must equal the
   schedule's rows of that code and unit added up over their variants, in the JSON, the CSV
   (decimal commas) and the XLSX (cells that are numbers).

Exit status: 0 all equal, 1 a difference (printed), 77 ezdxf or openpyxl is not installed.
"""
import collections
import csv
import json
import os
import subprocess
import sys

try:
    import ezdxf
    import openpyxl
except ImportError as missing:
    print("not installed:", missing, file=sys.stderr)
    sys.exit(77)

EXAMPLES = ["settings", "line_markings", "arrows", "crossings", "bus_stop", "car_park",
            "closed_area", "road_texts", "signs", "plates", "signals", "removal"]
STATES = ["Designed", "Templorary", "Existing", "Deleted"]
PLATES = {"E-4", "E-5", "E-17a", "E-18a", "E-21"}
ROUNDING = 0.005  # each row of the schedule is shown with two decimals


def combined_script(source, path):
    lines = []
    for k, name in enumerate(EXAMPLES):
        with open(os.path.join(source, "examples", name + ".txt"), encoding="utf-8") as f:
            body = f.read().split("\n")
        if body and body[-1] == "":
            body.pop()
        lines += ["UCS", "0,%d" % (-1000 * k), "0"] + body
        lines += ["*cancel*", "UCS", "World", "-LAYER", "Set", "0", ""]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def state_of(text):
    """The state a description's text names, by its first four letters."""
    t = text.strip().rstrip(".").lower()
    for state in STATES:
        if len(t) >= 4 and state.lower().startswith(t):
            return state
    raise ValueError("no state: %r" % text)


def independent_sums(drawing, mountings):
    """{(kind, code, unit): {state: quantity}} summed from the attributes as ezdxf reads them."""
    doc = ezdxf.readfile(drawing)
    settings = doc.rootdict["S_Znaki"]["Przeznaczenie"].get_xdata("Wendu")
    values = [value for _, value in settings]
    # Positions 1 to 4 of the record: Designed, Templorary, Deleted, Existing.
    layers = {values[0]: "Designed", values[1]: "Templorary", values[2]: "Deleted",
              values[3]: "Existing"}
    sums = collections.defaultdict(lambda: collections.defaultdict(float))

    def add(kind, code, unit, state, quantity):
        sums[(kind, code, unit)][state] += quantity

    for insert in doc.modelspace().query("INSERT"):
        texts = {a.dxf.tag: a.dxf.text for a in insert.attribs}
        name = insert.dxf.name
        if name == "P_Description_Horizontal":
            code, state = texts["Symbol"], state_of(texts["State"])
            area = float(texts["Area"])
            if code.startswith("P-8") or code.startswith("P-9"):
                add("arrow", code, "szt.", state, 1)
                add("arrow", code, "m²", state, area)
            else:
                # A length in metres, or the size of a marking that is counted by the piece.
                add("marking", code, "m²", state, area)
                length = texts.get("Length", "").strip()
                try:
                    add("marking", code, "m", state, float(length))
                except ValueError:
                    if length:
                        add("marking", code, "szt.", state, 1)
        elif name == "P_Description_Vertical":
            code, state = texts["Symbol"], state_of(texts["State"])
            add("plate" if code in PLATES else "sign", code, "szt.", state, 1)
        elif name == "P_Description_Light":
            state = state_of(texts["State"]) if texts["State"].strip() else \
                layers.get(insert.dxf.layer, "Designed")
            add("signal_head", texts["Sygnalizator"], "szt.", state, 1)
        elif name in mountings:
            add("mounting", name, "szt.", layers.get(insert.dxf.layer, "Designed"), 1)
    return sums


def schedule_sums(rows):
    """The same keys from the schedule's rows: (kind, symbol, unit, [quantities by state])."""
    sums = collections.defaultdict(lambda: collections.defaultdict(float))
    for kind, symbol, unit, quantities in rows:
        for state, q in zip(STATES, quantities):
            sums[(kind, symbol, unit)][state] += q
        sums[(kind, symbol, unit)]["rows"] += 1
    return sums


def compare(what, expected, got):
    failures = 0
    for key in sorted(set(expected) | set(got)):
        for state in STATES:
            e, g = expected.get(key, {}).get(state, 0.0), got.get(key, {}).get(state, 0.0)
            # The rows of a code's variants are rounded each: their sum may be off by as many
            # half hundredths.
            if abs(e - g) > ROUNDING * max(1, got.get(key, {}).get("rows", 0)) + 1e-9:
                print("%s: %s %s: drawing %.2f, schedule %.2f" % (what, key, state, e, g))
                failures += 1
    return failures


def main():
    wendu, source, out = sys.argv[1:4]
    os.makedirs(out, exist_ok=True)
    script = os.path.join(out, "schedule.txt")
    drawing = os.path.join(out, "schedule.dxf")
    combined_script(source, script)
    registry = os.path.join(out, "registry.ini")
    if os.path.exists(registry):
        os.remove(registry)
    data = os.path.join(source, "data")
    run = subprocess.run([wendu, "run", script, "--install-dir", data, "--registry", registry,
                          "--out", drawing], capture_output=True, text=True)
    if run.returncode != 0:
        print("the examples failed:", run.stdout[-2000:], run.stderr)
        return 1
    files = {ext: os.path.join(out, "schedule." + ext) for ext in ("csv", "json", "xlsx")}
    scheduled = subprocess.run([wendu, "schedule", drawing, "--install-dir", data,
                                "--csv", files["csv"], "--json", files["json"],
                                "--xlsx", files["xlsx"]], capture_output=True, text=True)
    if scheduled.returncode != 0:
        print("wendu schedule:", scheduled.returncode, scheduled.stdout, scheduled.stderr)
        return 1

    mountings = {os.path.splitext(f)[0]
                 for f in os.listdir(os.path.join(data, "Templates", "Mounting"))}
    expected = independent_sums(drawing, mountings)
    kinds = {"arrow", "marking", "sign", "plate", "signal_head", "mounting"}
    if not all(any(k[0] == kind for k in expected) for kind in kinds):
        print("the drawing lacks a kind of description:", sorted(expected))
        return 1

    with open(files["json"], encoding="utf-8") as f:
        document = json.load(f)
    json_rows = []
    for section in document["sections"]:
        for row in section["rows"]:
            json_rows.append((section["kind"], row["symbol"], row["unit"], row["quantities"]))
    failures = compare("json", expected, schedule_sums(json_rows))

    # The CSV: the same lines as the JSON, with decimal commas; sections name their kind.
    kind_of_title = {s["title"]: s["kind"] for s in document["sections"]}
    csv_rows, kind = [], None
    with open(files["csv"], encoding="utf-8-sig", newline="") as f:
        for cells in csv.reader(f, delimiter=";"):
            if not cells:
                break  # the problems follow the empty line
            if cells[0] in kind_of_title:
                kind = kind_of_title[cells[0]]
            elif cells[0].isdigit():
                quantities = [float(c.replace(",", ".")) for c in cells[4:8]]
                csv_rows.append((kind, cells[1], cells[3], quantities))
    failures += compare("csv", expected, schedule_sums(csv_rows))

    # The workbook: numbers as numbers, the same values.
    sheet = openpyxl.load_workbook(files["xlsx"]).active
    xlsx_rows, kind = [], None
    for cells in sheet.iter_rows(values_only=True):
        if cells[0] in kind_of_title:
            kind = kind_of_title[cells[0]]
        elif isinstance(cells[0], (int, float)):
            if not all(isinstance(c, (int, float)) for c in cells[4:9]):
                print("xlsx: a quantity that is not a number:", cells)
                failures += 1
                continue
            xlsx_rows.append((kind, cells[1], cells[3], list(cells[4:8])))
    failures += compare("xlsx", expected, schedule_sums(xlsx_rows))
    if len(csv_rows) != len(json_rows) or len(xlsx_rows) != len(json_rows):
        print("rows: json %d, csv %d, xlsx %d" % (len(json_rows), len(csv_rows), len(xlsx_rows)))
        failures += 1
    print("%d sums compared, %d differences" % (len(expected) * len(STATES), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
