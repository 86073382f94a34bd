#!/usr/bin/python3
"""Round trip of the DXF corpus through `wendu convert`, checked with independent readers.

Usage:
    corpus_roundtrip.py WENDU_BINARY CORPUS_DIR OUT_DIR [--only NAME] [-v]

For every CORPUS_DIR/good/*.dxf and CORPUS_DIR/binary/*.dxf, `wendu convert IN OUT` must:
  - exit 0, leave the input byte for byte unchanged and leave nothing beside OUT
    (no temporary files of the save);
  - write AC1024 for inputs older than AC1024, else the input's own version ($ACADVER as
    written in the files, not as ezdxf reports it: ezdxf upgrades R13/R14 while loading);
  - give an output that ezdxf loads and audits without errors;
  - keep what ezdxf sees in the input: header variables, entity counts by type in every block
    layout (model and paper space included), the names of layers, line types, text styles,
    blocks and groups, group members, entity handles, extended data and every DXF attribute
    ezdxf knows of entities (with their attributes and vertices), table entries and objects;
  - give an output that librecad turns into a PDF within 60 s (skipped with a warning when
    librecad is not installed or cannot render even the smallest ASCII file of good/).

For every CORPUS_DIR/damaged/*.dxf, `wendu convert` must within 30 s either exit 0 with an
output that ezdxf loads and audits without errors, in the version above (repairs may be
printed), or exit 2 with a reason on stderr and no file left behind. Crashes, hangs and other
exit codes fail. Inputs are never changed.

What is fair to compare (the choices behind the rules below):
  - What ezdxf makes up. While loading, ezdxf adds things that are not in the file: handles
    for entities without one (R12, blocks of R13) and replacements for handles it does not
    find where it expects them, SEQEND, a layer "Defpoints", layouts, dictionaries, the arrow
    blocks of R13/R14, header variables such as a random $FINGERPRINTGUID. So every record
    is marked as coming from its own file or not (by the handles, block names, table entry
    names and header variable names read from the file itself). The output must keep what
    comes from the input file; it may not hold, in its own file, anything ezdxf does not
    see in the input at all ("only in output"). What ezdxf made up on one side only is not
    a difference.
  - Matching. Records are matched by handle where the input file has one that ezdxf kept.
    An entity without one is matched by its place: the n-th entity of its type in its block
    layout, or the n-th ATTRIB/VERTEX of its parent; table entries by table and name. A
    handle-valued attribute (owner, layer record, ...) is compared only when the input's
    value is such a handle; otherwise it points at something ezdxf made up, and the converter
    is free to number it differently.
  - Attributes. A missing attribute counts as ezdxf's default value. An attribute only the
    output has is accepted when it holds a handle or when it does not exist in the input's
    DXF version (an upgraded file gains the fields of the newer version).
  - Values. Floats compare with a relative tolerance of 1e-9 (and 1e-12 absolute, so that a
    zero and a rounding residue near zero are equal); a 2D point equals the same 3D point with
    z = 0; strings compare after decoding \\U+XXXX escapes (ezdxf leaves them encoded in older
    files while the converter decodes them) and handles case-insensitively.
  - Header. $ACADVER, $ACADMAINTVER, $DWGCODEPAGE, $HANDSEED, $HANDLING and what a save
    updates anyway (time stamps, $VERSIONGUID, $LASTSAVEDBY) are not compared. When the
    version changes, variables that ezdxf knows not to exist in the output version may go
    (ones it does not know must stay); new variables in the output are never a difference.
  - Audit. An audit error of the output is "inherited" when ezdxf reports the same error code
    for the same (matched) entity in the input as well: the converter did not cause it, and
    keeping what the input holds is what lossless means. It is reported but does not fail.
    Each input error covers one output error, so the output may not have more of them.
    Likewise an exception in ezdxf's audit counts as inherited when the input's audit raises
    the same exception type. Audit fixes are information only. Damaged inputs inherit nothing:
    what the converter writes from them must audit clean.
  - librecad. A missing PDF fails the file, whatever librecad does with the input (it hangs
    on binary R12, which is one more reason to write ASCII).
"""

import argparse
import collections
import glob
import hashlib
import logging
import math
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import traceback

import ezdxf
from ezdxf.filemanagement import dxf_file_info
from ezdxf.lldxf.encoding import decode_dxf_unicode
from ezdxf.lldxf.tagger import ascii_tags_loader, binary_tags_loader
from ezdxf.lldxf.validator import is_binary_dxf_file
from ezdxf.sections.headervars import HEADER_VAR_MAP

CONVERT_TIMEOUT = 120  # seconds, good and binary inputs
DAMAGED_TIMEOUT = 30
LIBRECAD_TIMEOUT = 60
MAX_DETAIL_LINES = 12  # per failed file, unless -v
NEW_DRAWING_VERSION = "AC1024"
HEADER_NOT_COMPARED = {
    "$ACADVER", "$ACADMAINTVER", "$DWGCODEPAGE", "$HANDSEED", "$HANDLING",
    "$TDUPDATE", "$TDUUPDATE", "$TDINDWG", "$TDUSRTIMER", "$VERSIONGUID", "$LASTSAVEDBY",
}
TABLES = [  # label, attribute of the ezdxf document
    ("layer", "layers"), ("linetype", "linetypes"), ("style", "styles"),
    ("dimstyle", "dimstyles"), ("appid", "appids"), ("ucs", "ucs"), ("view", "views"),
    ("vport", "viewports"), ("block_record", "block_records"),
]


def is_handle_code(code):
    return code in (5, 105, 1005) or 320 <= code <= 369 or 390 <= code <= 399 or code in (480, 481)


def norm_handle(value):
    return str(value).strip().upper()


def norm_name(value):
    """Names of blocks, table entries and groups; older files may hold \\U+XXXX escapes."""
    return decode_dxf_unicode(str(value))


# ---------------------------------------------------------------------------------------------
# The files as written: version, header and the handles that really are in them.


class RawInfo:
    def __init__(self):
        self.version = "AC1009"  # a file without $ACADVER is R12 or older
        self.binary = False
        self.handles = set()  # upper case
        self.header_vars = set()  # ezdxf makes up some that are not in the file
        self.blocks = set()  # block names, upper case
        self.table_entries = set()  # (dxftype, upper-case name)


def read_raw(path):
    """What the file itself holds, as far as ezdxf may add to it while loading: $ACADVER, header
    variable names, handles (the first 5/105 of each entity), block and table entry names."""
    info = RawInfo()
    info.binary = is_binary_dxf_file(path)
    if info.binary:
        with open(path, "rb") as fp:
            tags = binary_tags_loader(fp.read())
            info_from_tags(info, tags)
    else:
        encoding = dxf_file_info(path).encoding  # the code page of older files
        with open(path, "rt", encoding=encoding, errors="ignore") as fp:
            info_from_tags(info, ascii_tags_loader(fp))
    return info


def info_from_tags(info, tags):
    section = None
    prev = None
    var = None
    handle_pending = False
    name_pending = None
    for tag in tags:
        code, value = tag.code, tag.value
        if isinstance(value, str):
            value = value.strip()
        if code == 0:
            if value == "EOF":
                break
            if value == "ENDSEC":
                section = None
            handle_pending = section not in (None, "HEADER")
            name_pending = None
            if section == "BLOCKS" and value == "BLOCK":
                name_pending = "BLOCK"
            elif section == "TABLES" and value not in ("TABLE", "ENDTAB"):
                name_pending = value
        elif code == 2 and prev == (0, "SECTION"):
            section = value
            handle_pending = False
        elif code == 2 and name_pending:
            if name_pending == "BLOCK":
                info.blocks.add(norm_name(value).upper())
            else:
                info.table_entries.add((name_pending, norm_name(value).upper()))
            name_pending = None
        elif section == "HEADER":
            if code == 9:
                var = value
                info.header_vars.add(var)
            elif var == "$ACADVER" and code == 1:
                info.version = str(value).upper()
                var = None
        if handle_pending and code in (5, 105) and section != "HEADER":
            info.handles.add(norm_handle(value))
            handle_pending = False
        prev = (code, value)


def file_hash(path):
    with open(path, "rb") as fp:
        return hashlib.sha256(fp.read()).hexdigest()


# ---------------------------------------------------------------------------------------------
# Running programs.


class Run:
    def __init__(self, returncode, stdout, stderr, timed_out):
        self.returncode = returncode
        self.stdout = stdout
        self.stderr = stderr
        self.timed_out = timed_out

    def describe(self):
        if self.timed_out:
            return "timed out"
        if self.returncode < 0:
            try:
                name = signal.Signals(-self.returncode).name
            except ValueError:
                name = str(-self.returncode)
            return f"killed by signal {name}"
        return f"exit {self.returncode}"


def run(cmd, timeout, cwd=None, env=None):
    """Runs cmd in its own process group; on timeout the whole group is killed."""
    proc = subprocess.Popen(cmd, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            start_new_session=True)
    try:
        out, err = proc.communicate(timeout=timeout)
        timed_out = False
    except subprocess.TimeoutExpired:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        out, err = proc.communicate()
        timed_out = True
    return Run(proc.returncode, out.decode("utf-8", "replace"), err.decode("utf-8", "replace"),
               timed_out)


def convert(wendu, src, dst, timeout):
    return run([wendu, "convert", src, dst], timeout)


class Librecad:
    """`librecad dxf2pdf` on a copy of the drawing in a temporary folder; the PDF is kept."""

    def __init__(self):
        self.exe = shutil.which("librecad")
        self.usable = self.exe is not None
        self.problem = "librecad is not installed" if not self.usable else ""

    def probe(self, sample):
        if not self.usable:
            return
        ok, reason = self.render(sample, None)
        if not ok:
            self.usable = False
            self.problem = f"librecad cannot render the corpus file {sample} ({reason})"

    def render(self, dxf_path, keep_dir):
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        with tempfile.TemporaryDirectory(prefix="wendu-librecad-") as tmp:
            name = os.path.basename(dxf_path)
            shutil.copyfile(dxf_path, os.path.join(tmp, name))
            result = run([self.exe, "dxf2pdf", name], LIBRECAD_TIMEOUT, cwd=tmp, env=env)
            pdfs = [p for p in glob.glob(os.path.join(tmp, "*.pdf")) if is_pdf(p)]
            if not pdfs:
                return False, f"librecad dxf2pdf wrote no PDF ({result.describe()})"
            if keep_dir:
                shutil.copy(pdfs[0], keep_dir)
            return True, ""


def is_pdf(path):
    with open(path, "rb") as fp:
        return fp.read(5) == b"%PDF-"


# ---------------------------------------------------------------------------------------------
# What ezdxf sees in a drawing.


def load(path):
    """(document, None) or (None, reason)."""
    try:
        return ezdxf.readfile(path), None
    except Exception as exc:  # ezdxf raises all kinds on bad input
        return None, f"{type(exc).__name__}: {exc}"


class Record:
    """One entity, table entry or object: its type, where it is, attributes and extended data.
    in_file: it comes from the file, ezdxf did not make it up while loading."""

    def __init__(self, entity, where, in_file):
        self.entity = entity
        self.dxftype = entity.dxftype()
        self.where = where
        self.in_file = in_file
        self.attribs = entity.dxf.all_existing_dxf_attribs()
        self.name = norm_name(self.attribs.get("name", ""))
        self.xdata = {}
        if entity.xdata is not None:
            for appid, tags in entity.xdata.data.items():
                self.xdata[appid] = [(t.code, norm_value(t.value, is_handle_code(t.code)))
                                     for t in tags]


def norm_value(value, is_handle=False):
    if is_handle:
        return norm_handle(value)
    if isinstance(value, str):
        return decode_dxf_unicode(value)
    if isinstance(value, (bool, int, float)) or value is None:
        return value
    if isinstance(value, bytes):
        return value
    try:
        return tuple(norm_value(v) for v in value)
    except TypeError:
        return str(value)


def same(a, b):
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        return math.isclose(a, b, rel_tol=1e-9, abs_tol=1e-12)
    if isinstance(a, tuple) and isinstance(b, tuple):
        if len(a) != len(b):  # (x, y) equals (x, y, 0)
            short, long_ = (a, b) if len(a) < len(b) else (b, a)
            if len(short) != 2 or len(long_) != 3 or not same(long_[2], 0.0):
                return False
            a, b = short, long_[:2]
        return all(same(x, y) for x, y in zip(a, b))
    return a == b


def show(value):
    if isinstance(value, tuple):
        return "(" + ", ".join(show(v) for v in value) + ")"
    if isinstance(value, float):
        return repr(value)
    if isinstance(value, str):
        return repr(value) if len(value) <= 60 else repr(value[:57]) + "..."
    return repr(value)


class Snapshot:
    """Everything of one document that the round trip must keep, keyed so that input and
    output can be matched (see the module comment for the keys).

    handles: the input's handles that count (the same set for both snapshots);
    raw: what this document's own file holds."""

    def __init__(self, doc, handles, raw):
        self.handles = handles
        self.raw = raw
        self.records = {}  # key -> Record
        self.key_of_handle = {}
        self.counts = {}  # block name -> Counter of dxftypes, blocks from the file only
        self.layout_handles = {}  # block name -> set of counted handles
        self.header = {name: doc.header[name] for name in doc.header.varnames()
                       if name in raw.header_vars}
        self.groups = {}
        self._collect_layouts(doc)
        self._collect_tables(doc)
        self._collect_objects(doc)
        for key, rec in self.records.items():
            self.key_of_handle.setdefault(norm_handle(rec.entity.dxf.get("handle", "")), key)
        for name, group in doc.groups:
            self.groups[norm_name(name)] = sorted(str(self.key_for(e)) for e in group)

    def names(self, kind, only_from_file):
        """Names of layers, line types, text styles, blocks."""
        dxftype = {"layer": "LAYER", "linetype": "LTYPE", "text style": "STYLE",
                   "block": "BLOCK"}[kind]
        return {r.name for r in self.records.values()
                if r.dxftype == dxftype and (r.in_file or not only_from_file)}

    def _counted(self, entity):
        handle = entity.dxf.get("handle")
        if handle is not None and norm_handle(handle) in self.handles:
            return norm_handle(handle)
        return None

    def _add(self, key, entity, where, in_file):
        rec = self.records[key] = Record(entity, where, in_file)
        return rec

    def _collect_layouts(self, doc):
        for block in doc.blocks:
            name = norm_name(block.name)
            # Model and paper space hold the entities of the file even where ezdxf made up
            # their BLOCK (R12); other blocks ezdxf makes up (the arrow heads of R13/R14).
            in_file = name.upper() in self.raw.blocks or block.is_any_layout
            counts = collections.Counter()
            handles = set()
            ordinal = collections.Counter()
            self._add(self._counted(block.block) or ("block", name), block.block, "",
                      name.upper() in self.raw.blocks)
            for entity in block:
                dxftype = entity.dxftype()
                counts[dxftype] += 1
                key = self._counted(entity)
                if key:
                    handles.add(key)
                else:
                    ordinal[dxftype] += 1
                    key = ("entity", name, dxftype, ordinal[dxftype])
                rec = self._add(key, entity, f"in {name}", in_file)
                for kind, index, sub in sub_entities(entity):
                    self._add(self._counted(sub) or ("sub", key, kind, index), sub,
                              f"of {label(key, rec)}", in_file)
            if in_file:
                self.counts[name] = counts
                self.layout_handles[name] = handles

    def _collect_tables(self, doc):
        for table, attr in TABLES:
            seen = collections.Counter()
            for entry in getattr(doc, attr):
                name = norm_name(entry.dxf.all_existing_dxf_attribs().get("name", ""))
                seen[name] += 1
                in_file = (entry.dxftype(), name.upper()) in self.raw.table_entries
                self._add(("table", table, name, seen[name]), entry, f"in the {table} table",
                          in_file)

    def _collect_objects(self, doc):
        for obj in doc.objects:
            key = self._counted(obj)
            if key:
                self._add(key, obj, "in OBJECTS", norm_handle(key) in self.raw.handles)

    def key_for(self, entity):
        handle = norm_handle(entity.dxf.get("handle", ""))
        if handle in self.key_of_handle:
            return self.key_of_handle[handle]
        if handle in self.handles:
            return handle
        return ("unmatched", entity.dxftype())


def sub_entities(entity):
    """(kind, index, entity) of the attributes of an INSERT and the vertices of a POLYLINE."""
    dxftype = entity.dxftype()
    if dxftype == "INSERT":
        return [("ATTRIB", i, a) for i, a in enumerate(entity.attribs)]
    if dxftype == "POLYLINE":
        return [("VERTEX", i, v) for i, v in enumerate(entity.vertices)]
    return []


def describe(key):
    """Handles as "#1A", places matched without a handle as "no. N"."""
    if isinstance(key, str):
        return f"#{key}"
    kind = key[0]
    if kind == "table":
        return f"{key[2]!r}" + (f" (no. {key[3]} of that name)" if key[3] > 1 else "")
    if kind == "block":
        return f"{key[1]!r}"
    if kind == "entity":
        return f"no. {key[3]}"
    if kind == "sub":
        return f"no. {key[3] + 1}"
    return str(key)


def label(key, rec):
    return f"{rec.dxftype} {describe(key)}" + (f" {rec.where}" if rec.where else "")


# ---------------------------------------------------------------------------------------------
# Comparing two snapshots.


def compare(src, dst, src_version, dst_version):
    """What the input file holds and the output lacks or holds differently, and what the
    output file holds that ezdxf does not see in the input at all."""
    diffs = []
    upgraded = src_version != dst_version
    diffs += compare_header(src.header, dst.header, upgraded, dst_version)
    for block in sorted(set(src.counts) & set(dst.counts)):
        a, b = src.counts[block], dst.counts[block]
        for dxftype in sorted(set(a) | set(b)):
            if a[dxftype] != b[dxftype]:
                diffs.append(f"block {block!r}: {a[dxftype]} {dxftype} in input, "
                             f"{b[dxftype]} in output")
        lost = sorted(src.layout_handles[block] - dst.layout_handles[block])
        if lost:
            diffs.append(f"block {block!r}: handles of the input missing in the output: "
                         + ", ".join(lost[:20]) + (" ..." if len(lost) > 20 else ""))
    for kind in ("layer", "linetype", "text style", "block"):
        missing = sorted(src.names(kind, True) - dst.names(kind, False))
        extra = sorted(dst.names(kind, True) - src.names(kind, False))
        if missing:
            diffs.append(f"{kind} names missing in output: {', '.join(map(repr, missing))}")
        if extra:
            diffs.append(f"{kind} names only in output: {', '.join(map(repr, extra))}")
    for name in sorted(set(src.groups) - set(dst.groups)):
        diffs.append(f"group {name!r} missing in output")
    for name in sorted(set(dst.groups) - set(src.groups)):
        diffs.append(f"group {name!r} only in output")
    for name in sorted(set(src.groups) & set(dst.groups)):
        if src.groups[name] != dst.groups[name]:
            diffs.append(f"group {name!r}: members {src.groups[name]} became {dst.groups[name]}")
    for key, rec in src.records.items():
        if not rec.in_file:
            continue
        other = dst.records.get(key)
        if other is None:
            diffs.append(f"{label(key, rec)}: missing in output")
            continue
        if other.dxftype != rec.dxftype:
            diffs.append(f"{label(key, rec)}: became {other.dxftype}")
            continue
        diffs += compare_attribs(key, rec, other, src.handles, src_version)
        diffs += compare_xdata(key, rec, other)
    for key, rec in dst.records.items():
        if rec.in_file and key not in src.records:
            diffs.append(f"{label(key, rec)}: only in output")
    return diffs


def compare_header(a, b, upgraded, dst_version):
    diffs = []
    for name in sorted(a):
        if name in HEADER_NOT_COMPARED:
            continue
        vardef = HEADER_VAR_MAP.get(name)
        if name not in b:
            if upgraded and vardef is not None and vardef.maxdxf < dst_version:
                continue
            if vardef is not None and same(norm_value(a[name]), norm_value(vardef.default)):
                continue
            diffs.append(f"header {name} = {show(norm_value(a[name]))} missing in output")
            continue
        if vardef is not None and is_handle_code(vardef.code):
            continue  # points at objects, compared there
        if not same(norm_value(a[name]), norm_value(b[name])):
            diffs.append(f"header {name}: {show(norm_value(a[name]))} became "
                         f"{show(norm_value(b[name]))}")
    return diffs


def compare_attribs(key, rec, other, raw_handles, src_version):
    diffs = []
    defs = rec.entity.DXFATTRIBS
    what = label(key, rec)
    for name in sorted(set(rec.attribs) | set(other.attribs)):
        attr = defs.get(name)
        is_handle = attr is not None and is_handle_code(attr.code)
        default = None
        if attr is not None and attr.default is not None:
            default = norm_value(attr.default, is_handle)
        a = norm_value(rec.attribs[name], is_handle) if name in rec.attribs else None
        b = norm_value(other.attribs[name], is_handle) if name in other.attribs else None
        if is_handle:
            if a is not None and a in raw_handles and a != b:
                diffs.append(f"{what}: {name} #{a} became " + (f"#{b}" if b else "missing"))
            continue
        if a is None:
            if attr is not None and attr.dxfversion > src_version:
                continue  # a field of the newer version
            if default is not None and same(b, default):
                continue
            diffs.append(f"{what}: output adds {name} = {show(b)}")
        elif b is None:
            if default is not None and same(a, default):
                continue
            diffs.append(f"{what}: {name} = {show(a)} missing in output")
        elif not same(a, b):
            diffs.append(f"{what}: {name} {show(a)} became {show(b)}")
    return diffs


def compare_xdata(key, rec, other):
    diffs = []
    what = label(key, rec)
    a, b = rec.xdata, other.xdata
    for appid in sorted(set(a) | set(b)):
        if appid not in b:
            diffs.append(f"{what}: extended data of {appid!r} missing in output")
        elif appid not in a:
            diffs.append(f"{what}: output adds extended data of {appid!r}")
        else:
            ta, tb = a[appid], b[appid]
            for i, (x, y) in enumerate(zip(ta, tb)):
                if x[0] != y[0] or not same(x[1], y[1]):
                    diffs.append(f"{what}: extended data of {appid!r}, tag {i}: "
                                 f"({x[0]}, {show(x[1])}) became ({y[0]}, {show(y[1])})")
                    break
            else:
                if len(ta) != len(tb):
                    diffs.append(f"{what}: extended data of {appid!r} has {len(ta)} tags in "
                                 f"input, {len(tb)} in output")
    return diffs


# ---------------------------------------------------------------------------------------------
# ezdxf's audit.


class Audit:
    def __init__(self, doc, snap):
        self.errors = []  # (match key, text)
        self.fixes = []
        self.raised = None  # exception type name
        self.raised_text = ""
        try:
            auditor = doc.audit()
        except Exception as exc:
            self.raised = type(exc).__name__
            self.raised_text = f"ezdxf's audit raised {type(exc).__name__}: {exc}"
            return
        for entry in auditor.errors:
            self.errors.append((self._key(entry, snap),
                                f"audit error {entry.code}: {entry.message}"))
        for entry in auditor.fixes:
            self.fixes.append((self._key(entry, snap), f"audit fix {entry.code}: {entry.message}"))

    @staticmethod
    def _key(entry, snap):
        if entry.entity is None:
            return (entry.code, entry.message)
        return (entry.code, snap.key_for(entry.entity) if snap else entry.entity.dxftype())


def audit_result(out_audit, in_audit, report):
    """Records the output's audit in report; with in_audit, errors the input has are inherited."""
    if out_audit.raised:
        if in_audit is not None and in_audit.raised == out_audit.raised:
            report.info.append(out_audit.raised_text + " (inherited: also on the input)")
        else:
            report.fail("ezdxf's audit raised an exception", [out_audit.raised_text])
        return
    known = collections.Counter(k for k, _ in (in_audit.errors if in_audit else []))
    known_fixes = collections.Counter(k for k, _ in (in_audit.fixes if in_audit else []))
    new = []
    for key, text in out_audit.errors:
        if known[key] > 0:
            known[key] -= 1
            report.info.append(text + " (inherited: also in the input)")
            report.inherited += 1
        else:
            new.append(text)
    if new:
        report.fail(f"{len(new)} ezdxf audit error(s)", new)
    for key, text in out_audit.fixes:
        if known_fixes[key] > 0:
            known_fixes[key] -= 1
            report.info.append(text + " (the input needs it too)")
        else:
            report.info.append(text)
        report.fixes += 1


# ---------------------------------------------------------------------------------------------
# One file.


class Report:
    def __init__(self, name):
        self.name = name
        self.reasons = []
        self.details = []
        self.info = []
        self.inherited = 0
        self.fixes = 0

    def fail(self, reason, details=()):
        self.reasons.append(reason)
        self.details += list(details)

    @property
    def failed(self):
        return bool(self.reasons)

    def line(self):
        if self.failed:
            return f"FAIL {self.name}: " + "; ".join(self.reasons)
        notes = []
        if self.inherited:
            notes.append(f"{self.inherited} inherited audit error(s)")
        if self.fixes:
            notes.append(f"{self.fixes} audit fix(es)")
        return f"PASS {self.name}" + (f" ({', '.join(notes)})" if notes else "")


def fresh_dir(path):
    if os.path.isdir(path):
        shutil.rmtree(path)
    os.makedirs(path)


def leftovers(folder, expected):
    return sorted(f for f in os.listdir(folder) if f != expected)


def check_version(src, dst, report):
    """The output's raw information, None when it is not even a tag stream."""
    try:
        raw_out = read_raw(dst)
    except Exception as exc:
        report.fail("the output is not a DXF tag stream", [f"{type(exc).__name__}: {exc}"])
        return None
    try:
        version = read_raw(src).version
    except Exception:  # a damaged input may not get this far; its version is then unknown
        return raw_out
    expected = NEW_DRAWING_VERSION if version < NEW_DRAWING_VERSION else version
    if raw_out.version != expected:
        report.fail(f"version {raw_out.version}, expected {expected} (input {version})")
    return raw_out


def check_good(wendu, src, out_dir, librecad, report):
    name = os.path.basename(src)
    dst = os.path.join(out_dir, name)
    raw_in = read_raw(src)
    before = file_hash(src)
    result = convert(wendu, src, dst, CONVERT_TIMEOUT)
    if file_hash(src) != before:
        report.fail("the input file was changed")
    report.info += [f"wendu: {l}" for l in result.stdout.splitlines() if l.strip()]
    if result.timed_out or result.returncode != 0:
        report.fail(f"wendu convert: {result.describe()}",
                    [f"stderr: {l}" for l in result.stderr.splitlines()])
        return
    if not os.path.isfile(dst):
        report.fail("wendu convert exited 0 but wrote no output")
        return
    extra = leftovers(out_dir, name)
    if extra:
        report.fail("files left beside the output: " + ", ".join(extra))

    raw_out = check_version(src, dst, report)
    if raw_out is None:
        return

    doc_in, why = load(src)
    if doc_in is None:
        report.fail("ezdxf cannot read the input", [why])
        return
    doc_out, why = load(dst)
    if doc_out is None:
        report.fail("ezdxf cannot read the output", [why])
    else:
        # A handle counts when it is in the file and ezdxf kept it: ezdxf drops handles it
        # does not find in their usual place (an R12 entity with its 5 after the layer).
        handles = raw_in.handles & {norm_handle(h) for h in doc_in.entitydb.keys()}
        snap_in = Snapshot(doc_in, handles, raw_in)
        snap_out = Snapshot(doc_out, handles, raw_out)
        diffs = compare(snap_in, snap_out, raw_in.version, raw_out.version)
        if diffs:
            report.fail(f"{len(diffs)} difference(s) from the input", diffs)
        audit_result(Audit(doc_out, snap_out), Audit(doc_in, snap_in), report)

    if librecad.usable:
        ok, why = librecad.render(dst, out_dir)
        if not ok:
            report.fail("librecad: no PDF", [why])


def check_damaged(wendu, src, out_dir, report):
    name = os.path.basename(src)
    dst = os.path.join(out_dir, name)
    before = file_hash(src)
    result = convert(wendu, src, dst, DAMAGED_TIMEOUT)
    if file_hash(src) != before:
        report.fail("the input file was changed")
    repairs = [l for l in result.stdout.splitlines() if l.strip()]
    report.info += [f"repair: {l}" for l in repairs]
    stderr = [f"stderr: {l}" for l in result.stderr.splitlines()]
    if result.timed_out or result.returncode not in (0, 2):
        report.fail(f"wendu convert: {result.describe()}", stderr)
        return
    if result.returncode == 2:
        report.info += stderr
        if not result.stderr.strip():
            report.fail("refused (exit 2) without a message on stderr")
        extra = leftovers(out_dir, "")
        if extra:
            report.fail("refused (exit 2) but left files: " + ", ".join(extra))
        return
    if not os.path.isfile(dst):
        report.fail("wendu convert exited 0 but wrote no output")
        return
    extra = leftovers(out_dir, name)
    if extra:
        report.fail("files left beside the output: " + ", ".join(extra))
    if check_version(src, dst, report) is None:
        return
    doc_out, why = load(dst)
    if doc_out is None:
        report.fail("exit 0, but ezdxf cannot read the output", [why])
        return
    audit_result(Audit(doc_out, None), None, report)


# ---------------------------------------------------------------------------------------------


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("wendu")
    parser.add_argument("corpus")
    parser.add_argument("out")
    parser.add_argument("--only", metavar="NAME",
                        help="check one file: NAME, NAME.dxf or GROUP/NAME.dxf")
    parser.add_argument("-v", "--verbose", action="store_true", help="full differences and notes")
    args = parser.parse_args()
    logging.getLogger("ezdxf").setLevel(logging.CRITICAL)

    files = []
    for group in ("good", "binary", "damaged"):
        for path in sorted(glob.glob(os.path.join(args.corpus, group, "*.dxf"))):
            name = os.path.basename(path)
            if args.only and args.only not in (name, name[:-4], f"{group}/{name}"):
                continue
            files.append((group, path))
    if not files:
        print(f"no corpus files in {args.corpus}" + (f" match {args.only!r}" if args.only else ""))
        return 1
    if not os.access(args.wendu, os.X_OK):
        print(f"{args.wendu} is not an executable program")
        return 1

    librecad = Librecad()
    if any(group != "damaged" for group, _ in files):
        samples = sorted((p for p in glob.glob(os.path.join(args.corpus, "good", "*.dxf"))
                          if not is_binary_dxf_file(p)), key=os.path.getsize)
        if samples:
            librecad.probe(samples[0])
        if not librecad.usable:
            print(f"WARNING: {librecad.problem}; the librecad check is skipped")

    reports = []
    for group, path in files:
        report = Report(f"{group}/{os.path.basename(path)}")
        out_dir = os.path.join(args.out, group, os.path.basename(path)[:-4])
        fresh_dir(out_dir)
        try:
            if group == "damaged":
                check_damaged(args.wendu, path, out_dir, report)
            else:
                check_good(args.wendu, path, out_dir, librecad, report)
        except Exception:
            report.fail("the checker itself failed", traceback.format_exc().splitlines())
        print(report.line(), flush=True)
        reports.append(report)

    failed = [r for r in reports if r.failed]
    shown = reports if args.verbose else failed
    for report in shown:
        lines = report.details + ([f"info: {l}" for l in report.info] if args.verbose else [])
        if not lines:
            continue
        print(f"\n--- {report.name}")
        limit = len(lines) if args.verbose else MAX_DETAIL_LINES
        for line in lines[:limit]:
            print(f"  {line}")
        if len(lines) > limit:
            print(f"  ... {len(lines) - limit} more (-v shows all)")
    print("\n" + (f"{len(failed)} file(s) failed" if failed else "all files passed"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
