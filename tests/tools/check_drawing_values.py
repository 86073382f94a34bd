#!/usr/bin/python3
"""Reads a drawing with ezdxf and prints what it sees as one flat JSON object.

Usage:
    check_drawing_values.py DRAWING

The drawing is loaded, audited and described. Every value is a scalar under a key made of
names joined with "/", so that the reader of the output needs no nesting:

    audit/errors                      number of audit errors, audit/error/N their messages
    audit/fixes                       number of repairs the audit made, audit/fix/N theirs
    count/BLOCK/TYPE                  entities of TYPE in the block (model and paper space
                                      are the blocks *Model_Space and *Paper_Space)
    layer/NAME/...                    colour, true colour, line type, flags of a layer
    ltype/NAME/...                    description, pattern length and dash lengths
    style/NAME/...                    font file and width factor of a text style
    appid/NAME                        1 for every registered application
    entity/HANDLE/...                 common properties, geometry, extended data and, by
                                      type, text, attributes, vertices, hatch paths, ...
    group/NAME/...                    description and member handles of a group
    rootdict/NAME                     handle of an entry of the named-objects dictionary
    dict/NAME/ENTRY/...               entries of dictionaries in it, with XRECORD data

Lists have a "size" key beside their items (".../points/size", ".../points/0/...").
Points are lists of their coordinates without a size.

Exit status: 0 the drawing was read (audit errors are in the output), 1 it could not be
read, 77 ezdxf is not installed.
"""

import json
import sys

try:
    import ezdxf
    from ezdxf.math import Vec2, Vec3
except ImportError:
    print("ezdxf is not installed", file=sys.stderr)
    sys.exit(77)

COMMON = ("layer", "color", "true_color", "linetype", "ltscale", "lineweight", "invisible",
          "paperspace", "owner")
TEXT = ("text", "insert", "align_point", "height", "rotation", "width", "oblique", "style",
        "halign", "valign")
ATTRIBUTES = {
    "LINE": ("start", "end", "thickness", "extrusion"),
    "ARC": ("center", "radius", "start_angle", "end_angle", "thickness", "extrusion"),
    "CIRCLE": ("center", "radius", "thickness", "extrusion"),
    "ELLIPSE": ("center", "major_axis", "ratio", "start_param", "end_param", "extrusion"),
    "POINT": ("location", "angle", "thickness"),
    "RAY": ("start", "unit_vector"),
    "XLINE": ("start", "unit_vector"),
    "TEXT": TEXT,
    "ATTDEF": TEXT + ("tag", "prompt", "flags", "field_length"),
    "ATTRIB": TEXT + ("tag", "flags", "field_length"),
    "MTEXT": ("insert", "char_height", "width", "attachment_point", "flow_direction", "style",
              "rotation", "line_spacing_style", "line_spacing_factor"),
    "INSERT": ("name", "insert", "xscale", "yscale", "zscale", "rotation"),
    "LWPOLYLINE": ("flags", "const_width", "elevation"),
    "POLYLINE": ("flags", "default_start_width", "default_end_width", "elevation"),
    "VERTEX": ("location", "start_width", "end_width", "bulge", "flags", "tangent"),
    "SPLINE": ("degree", "flags", "knot_tolerance", "control_point_tolerance",
               "fit_tolerance", "start_tangent", "end_tangent"),
    "HATCH": ("pattern_name", "solid_fill", "associative", "hatch_style", "pattern_type",
              "pattern_angle", "pattern_scale", "pattern_double", "elevation"),
    "LEADER": ("dimstyle", "has_arrowhead", "path_type", "annotation_type", "text_height",
               "text_width", "annotation_handle", "horizontal_direction", "has_hookline"),
}


def put(out, key, value):
    """Stores `value` under `key`, flattening points, lists and dictionaries."""
    if value is None or isinstance(value, (bool, int, float, str)):
        out[key] = value
    elif isinstance(value, (Vec2, Vec3)):
        for i, c in enumerate(value):
            out[f"{key}/{i}"] = c
    elif isinstance(value, dict):
        for k, v in value.items():
            put(out, f"{key}/{k}", v)
    else:
        items = list(value)
        out[f"{key}/size"] = len(items)
        for i, v in enumerate(items):
            put(out, f"{key}/{i}", v)


def tag_values(tag):
    value = Vec3(tag.value) if isinstance(tag.value, (tuple, list)) else tag.value
    return {"code": tag.code, "value": value}


def xdata_of(entity):
    result = {}
    if entity.xdata is None:
        return result
    for app, tags in entity.xdata.data.items():
        result[app] = [tag_values(t) for t in tags if t.code != 1001]
    return result


def hatch_values(hatch):
    paths = []
    for path in hatch.paths:
        p = {"flags": path.path_type_flags, "sources": list(path.source_boundary_objects)}
        if path.type == ezdxf.entities.BoundaryPathType.POLYLINE:
            p["kind"] = "polyline"
            p["closed"] = bool(path.is_closed)
            p["vertices"] = [list(v) for v in path.vertices]
        else:
            p["kind"] = "edges"
            edges = []
            for edge in path.edges:
                e = {"type": edge.type.name}
                for name in ("start", "end", "center", "radius", "major_axis", "ratio",
                             "start_angle", "end_angle", "ccw"):
                    if hasattr(edge, name):
                        e[name] = getattr(edge, name)
                edges.append(e)
            p["edges"] = edges
        paths.append(p)
    values = {"paths": paths, "seeds": [Vec2(s) for s in hatch.seeds]}
    if hatch.pattern is not None:
        values["pattern_lines"] = [{
            "angle": line.angle,
            "base_point": line.base_point,
            "offset": line.offset,
            "dashes": list(line.dash_length_items),
        } for line in hatch.pattern.lines]
    return values


def entity_values(entity):
    dxftype = entity.dxftype()
    values = {"type": dxftype}
    for name in COMMON:  # only what the file sets: a missing one means "by layer"
        if entity.dxf.hasattr(name):
            values[name] = entity.dxf.get(name)
    for name in ATTRIBUTES.get(dxftype, ()):  # what the file leaves out has its default
        if entity.dxf.is_supported(name):
            values[name] = getattr(entity.dxf, name)
    x = xdata_of(entity)
    if x:
        values["xdata"] = x
    if dxftype == "MTEXT":
        values["text"] = entity.text
    elif dxftype in ("ATTDEF", "ATTRIB"):
        values["invisible_flag"] = entity.is_invisible
        values["const_flag"] = entity.is_const
    elif dxftype == "LWPOLYLINE":
        values["closed"] = entity.closed
        values["points"] = [list(p) for p in entity.get_points("xyseb")]
    elif dxftype == "POLYLINE":
        values["vertices"] = [v.dxf.handle for v in entity.vertices]
    elif dxftype == "INSERT":
        values["attribs"] = [a.dxf.handle for a in entity.attribs]
    elif dxftype == "SPLINE":
        values["control_points"] = [Vec3(p) for p in entity.control_points]
        values["knots"] = list(entity.knots)
        values["weights"] = list(entity.weights)
        values["fit_points"] = [Vec3(p) for p in entity.fit_points]
    elif dxftype == "HATCH":
        values.update(hatch_values(entity))
    elif dxftype == "LEADER":
        values["vertices"] = [Vec3(v) for v in entity.vertices]
    return values


def describe(doc, out):
    for block in doc.blocks:
        counts = {}
        for entity in block:
            counts[entity.dxftype()] = counts.get(entity.dxftype(), 0) + 1
            put(out, "entity/" + entity.dxf.handle, entity_values(entity))
            children = []
            if entity.dxftype() == "INSERT":
                children = entity.attribs
            elif entity.dxftype() == "POLYLINE":
                children = entity.vertices
            for child in children:
                put(out, "entity/" + child.dxf.handle, entity_values(child))
        for dxftype, n in counts.items():
            out[f"count/{block.name}/{dxftype}"] = n

    for layer in doc.layers:
        key = "layer/" + layer.dxf.name
        put(out, key, {
            "color": layer.dxf.color,
            "true_color": layer.dxf.get("true_color"),
            "linetype": layer.dxf.linetype,
            "lineweight": layer.dxf.lineweight,
            "plot": layer.dxf.plot,
            "locked": layer.is_locked(),
            "frozen": layer.is_frozen(),
            "off": layer.is_off(),
        })
    for ltype in doc.linetypes:
        tags = ltype.pattern_tags.tags
        put(out, "ltype/" + ltype.dxf.name, {
            "description": ltype.dxf.description,
            "length": tags.get_first_value(40, 0.0) if len(tags) else 0.0,
            "dashes": [t.value for t in tags if t.code == 49],
        })
    for style in doc.styles:
        put(out, "style/" + style.dxf.name, {
            "font": style.dxf.font,
            "width": style.dxf.width,
            "oblique": style.dxf.oblique,
        })
    for app in doc.appids:
        out["appid/" + app.dxf.name] = 1

    for name, group in doc.groups:
        put(out, "group/" + name, {
            "description": group.dxf.description,
            # ezdxf does not keep the order of the members
            "members": sorted((e.dxf.handle for e in group), key=lambda h: int(h, 16)),
        })

    root = doc.rootdict
    for name, entry in root.items():
        handle = entry if isinstance(entry, str) else entry.dxf.handle
        out["rootdict/" + name] = handle
        if name.startswith("ACAD_") or isinstance(entry, str):
            continue
        if entry.dxftype() != "DICTIONARY":
            continue
        for sub, obj in entry.items():
            if isinstance(obj, str):
                out[f"dict/{name}/{sub}"] = obj
                continue
            values = {"type": obj.dxftype(), "handle": obj.dxf.handle, "owner": obj.dxf.owner}
            if obj.dxftype() == "XRECORD":
                values["tags"] = [tag_values(t) for t in obj.tags]
            x = xdata_of(obj)
            if x:
                values["xdata"] = x
            put(out, f"dict/{name}/{sub}", values)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 1
    try:
        doc = ezdxf.readfile(sys.argv[1])
    except Exception as error:  # any failure to read is the answer here
        print(f"ezdxf cannot read {sys.argv[1]}: {error}", file=sys.stderr)
        return 1
    out = {}
    auditor = doc.audit()
    out["audit/errors"] = len(auditor.errors)
    for i, error in enumerate(auditor.errors):
        out[f"audit/error/{i}"] = f"[{error.code}] {error.message}"
    out["audit/fixes"] = len(auditor.fixes)
    for i, fix in enumerate(auditor.fixes):
        out[f"audit/fix/{i}"] = f"[{fix.code}] {fix.message}"
    describe(doc, out)
    sys.stdout.buffer.write(json.dumps(out, ensure_ascii=False, indent=0).encode("utf-8"))
    sys.stdout.buffer.write(b"\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
