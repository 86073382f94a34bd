// Typed objects to tags in the structure of R2010 and later files. The tags an object kept
// from reading (`extra`) are written back in the subclass they were read in.
#include <charconv>
#include <cmath>
#include <cstring>

#include "host/dxf/dxf_object_codec.h"

namespace wendu::host {

void DxfOut::tag(int code, std::string_view value) {
    char head[8];
    int n = 0;
    if (code >= 0 && code < 10) {
        head[0] = ' ', head[1] = ' ', n = 2;
    } else if (code >= 10 && code < 100) {
        head[0] = ' ', n = 1;
    }
    auto [end, ec] = std::to_chars(head + n, head + sizeof head - 1, code);
    *end++ = '\n';
    buf_.append(head, end);
    // A value never spans lines: a line break inside would split the tag.
    if (!std::memchr(value.data(), '\n', value.size()) &&
        !std::memchr(value.data(), '\r', value.size())) {
        buf_.append(value);
    } else {
        for (char c : value)
            if (c != '\r' && c != '\n') buf_ += c;
    }
    buf_ += '\n';
}

void DxfOut::real(int code, double value) {
    // The shortest text that reads back to the same value, as formatDouble gives it, made
    // without a string of its own: coordinates are most of a file.
    if (!std::isfinite(value) || value == 0.0) value = 0.0;
    char text[40];
    auto [end, ec] = std::to_chars(text, text + sizeof text - 3, value);
    bool plain = true;
    for (char* p = text; p < end; ++p)
        if (*p == '.' || *p == 'e' || *p == 'E' || *p == 'n') plain = false;
    if (plain) *end++ = '.', *end++ = '0';
    tag(code, std::string_view(text, static_cast<std::size_t>(end - text)));
}
void DxfOut::integer(int code, long long value) {
    char text[24];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    tag(code, std::string_view(text, end - text));
}
void DxfOut::handle(int code, Handle value) {
    tag(code, formatHandle(value));
}
void DxfOut::point(int code, const Vec3& p) {
    real(code, p.x);
    real(code + 10, p.y);
    real(code + 20, p.z);
}
void DxfOut::point2(int code, double x, double y) {
    real(code, x);
    real(code + 10, y);
}

namespace {

// The tags kept in `extra`, cut at their 100-markers.
class ExtraSegments {
  public:
    explicit ExtraSegments(const Tags& extra) : extra_(extra) {
        std::size_t begin = 0;
        std::string_view name;
        for (std::size_t i = 0; i <= extra.size(); ++i) {
            if (i == extra.size() || extra[i].code == 100) {
                if (i > begin || !name.empty()) segments_.push_back({name, begin, i, false});
                if (i < extra.size()) name = extra[i].value, begin = i + 1;
            }
        }
    }
    // The segments of `subclass` (and, for the main subclass, tags read without one).
    void write(DxfOut& out, std::string_view subclass, bool main = false) {
        for (auto& s : segments_)
            if (!s.used && (s.name == subclass || (main && s.name.empty()))) {
                for (std::size_t i = s.begin; i < s.end; ++i) out.tag(extra_[i]);
                s.used = true;
            }
    }
    // Segments of subclasses the writer did not name, with their markers.
    void writeRest(DxfOut& out) {
        for (auto& s : segments_)
            if (!s.used) {
                if (!s.name.empty()) out.tag(100, s.name);
                for (std::size_t i = s.begin; i < s.end; ++i) out.tag(extra_[i]);
                s.used = true;
            }
    }
    bool hasMarkers() const {
        for (const auto& s : segments_)
            if (!s.name.empty()) return true;
        return false;
    }

  private:
    struct Segment {
        std::string_view name;
        std::size_t begin, end;
        bool used;
    };
    const Tags& extra_;
    std::vector<Segment> segments_;
};

void writeHead(const Object& o, DxfOut& out, int handleCode = 5) {
    out.tag(0, o.type);
    out.handle(handleCode, o.handle);
    out.tags(o.appGroups);
    if (!o.reactors.empty()) {
        out.tag(102, "{ACAD_REACTORS");
        for (Handle r : o.reactors) out.handle(330, r);
        out.tag(102, "}");
    }
    if (o.xdictionary) {
        out.tag(102, "{ACAD_XDICTIONARY");
        out.handle(360, o.xdictionary);
        out.tag(102, "}");
    }
    out.handle(330, o.owner);
}

void writeXData(const Object& o, DxfOut& out) {
    for (const auto& app : o.xdata) {
        out.tag(1001, app.app);
        out.tags(app.tags);
    }
}

void writeEntityHead(const Entity& e, DxfOut& out) {
    writeHead(e, out);
    out.tag(100, "AcDbEntity");
    if (e.paperSpace) out.integer(67, 1);
    out.tag(8, e.layer.empty() ? std::string_view("0") : std::string_view(e.layer));
    if (!e.linetype.empty()) out.tag(6, e.linetype);
    if (e.color != 256) out.integer(62, e.color);
    if (e.trueColor >= 0) out.integer(420, e.trueColor);
    if (e.lineweight != -1) out.integer(370, e.lineweight);
    if (e.linetypeScale != 1.0) out.real(48, e.linetypeScale);
    if (e.invisible) out.integer(60, 1);
    out.tags(e.entityExtra);
}

void writeNormal(DxfOut& out, const Vec3& n, int code = 210) {
    if (!(n == kNormalZ)) out.point(code, n);
}
void writeThickness(DxfOut& out, double thickness) {
    if (thickness != 0) out.real(39, thickness);
}

// Writes an entity: head, the kind's subclasses through `body`, kept tags, extended data.
template <class E, class Body>
void writeEntity(const E& e, DxfOut& out, Body&& body) {
    writeEntityHead(e, out);
    ExtraSegments extras(e.extra);
    body(extras);
    extras.writeRest(out);
    writeXData(e, out);
}

void encode(const Line& e, DxfOut& out) {
    writeEntity(e, out, [&](ExtraSegments& x) {
        out.tag(100, "AcDbLine");
        writeThickness(out, e.thickness);
        out.point(10, e.start);
        out.point(11, e.end);
        writeNormal(out, e.normal);
        x.write(out, "AcDbLine", true);
    });
}

void encode(const Circle& e, DxfOut& out) {
    writeEntity(e, out, [&](ExtraSegments& x) {
        out.tag(100, "AcDbCircle");
        writeThickness(out, e.thickness);
        out.point(10, e.center);
        out.real(40, e.radius);
        writeNormal(out, e.normal);
        x.write(out, "AcDbCircle", true);
    });
}

void encode(const Arc& e, DxfOut& out) {
    writeEntity(e, out, [&](ExtraSegments& x) {
        out.tag(100, "AcDbCircle");
        writeThickness(out, e.thickness);
        out.point(10, e.center);
        out.real(40, e.radius);
        writeNormal(out, e.normal);
        x.write(out, "AcDbCircle", true);
        out.tag(100, "AcDbArc");
        out.real(50, e.startAngle);
        out.real(51, e.endAngle);
        x.write(out, "AcDbArc");
    });
}

void encode(const Ellipse& e, DxfOut& out) {
    writeEntity(e, out, [&](ExtraSegments& x) {
        out.tag(100, "AcDbEllipse");
        out.point(10, e.center);
        out.point(11, e.majorAxis);
        out.point(210, e.normal);
        out.real(40, e.ratio);
        out.real(41, e.startParam);
        out.real(42, e.endParam);
        x.write(out, "AcDbEllipse", true);
    });
}

void encode(const PointEntity& e, DxfOut& out) {
    writeEntity(e, out, [&](ExtraSegments& x) {
        out.tag(100, "AcDbPoint");
        out.point(10, e.position);
        writeThickness(out, e.thickness);
        writeNormal(out, e.normal);
        if (e.angle != 0) out.real(50, e.angle);
        x.write(out, "AcDbPoint", true);
    });
}

void encode(const Ray& e, DxfOut& out) {
    writeEntity(e, out, [&](ExtraSegments& x) {
        out.tag(100, "AcDbRay");
        out.point(10, e.start);
        out.point(11, e.direction);
        x.write(out, "AcDbRay", true);
    });
}

void encode(const XLine& e, DxfOut& out) {
    writeEntity(e, out, [&](ExtraSegments& x) {
        out.tag(100, "AcDbXline");
        out.point(10, e.start);
        out.point(11, e.direction);
        x.write(out, "AcDbXline", true);
    });
}

void encode(const LwPolyline& e, DxfOut& out) {
    writeEntity(e, out, [&](ExtraSegments& x) {
        out.tag(100, "AcDbPolyline");
        out.integer(90, static_cast<long long>(e.vertices.size()));
        out.integer(70, (e.closed ? 1 : 0) | (e.plinegen ? 128 : 0));
        if (e.hasConstantWidth || e.constantWidth != 0) out.real(43, e.constantWidth);
        if (e.elevation != 0) out.real(38, e.elevation);
        writeThickness(out, e.thickness);
        for (const LwVertex& v : e.vertices) {
            out.point2(10, v.x, v.y);
            if (v.startWidth != 0 || v.endWidth != 0) {
                out.real(40, v.startWidth);
                out.real(41, v.endWidth);
            }
            if (v.bulge != 0) out.real(42, v.bulge);
        }
        writeNormal(out, e.normal);
        x.write(out, "AcDbPolyline", true);
    });
}

const char* polylineSubclass(int flags) {
    if (flags & 8) return "AcDb3dPolyline";
    if (flags & 16) return "AcDbPolygonMesh";
    if (flags & 64) return "AcDbPolyFaceMesh";
    return "AcDb2dPolyline";
}

void encode(const Polyline& e, DxfOut& out) {
    writeEntity(e, out, [&](ExtraSegments& x) {
        const char* subclass = polylineSubclass(e.flags);
        out.tag(100, subclass);
        out.integer(66, 1);
        out.point(10, Vec3{0, 0, e.elevation});
        writeThickness(out, e.thickness);
        out.integer(70, e.flags);
        if (e.defaultStartWidth != 0) out.real(40, e.defaultStartWidth);
        if (e.defaultEndWidth != 0) out.real(41, e.defaultEndWidth);
        if (e.curveType != 0) out.integer(75, e.curveType);
        writeNormal(out, e.normal);
        x.write(out, subclass, true);
    });
}

const char* vertexSubclass(int flags) {
    if (flags & 32) return "AcDb3dPolylineVertex";
    if ((flags & 128) && (flags & 64)) return "AcDbPolyFaceMeshVertex";
    if (flags & 128) return "AcDbFaceRecord";
    if (flags & 64) return "AcDbPolygonMeshVertex";
    return "AcDb2dVertex";
}

void encode(const Vertex& e, DxfOut& out) {
    writeEntity(e, out, [&](ExtraSegments& x) {
        std::string subclass = e.subclass.empty() ? vertexSubclass(e.flags) : e.subclass;
        bool faceRecord = subclass == "AcDbFaceRecord";
        if (!faceRecord) {
            out.tag(100, "AcDbVertex");
            x.write(out, "AcDbVertex");
        }
        out.tag(100, subclass);
        out.point(10, e.position);
        if (e.startWidth != 0) out.real(40, e.startWidth);
        if (e.endWidth != 0) out.real(41, e.endWidth);
        if (e.bulge != 0) out.real(42, e.bulge);
        out.integer(70, e.flags);
        if (e.hasTangent) out.real(50, e.tangent);
        x.write(out, subclass, true);
    });
}

void encode(const SeqEnd& e, DxfOut& out) {
    writeEntity(e, out, [&](ExtraSegments& x) { x.write(out, "", true); });
}

void encode(const Spline& e, DxfOut& out) {
    writeEntity(e, out, [&](ExtraSegments& x) {
        out.tag(100, "AcDbSpline");
        if (e.hasNormal) out.point(210, e.normal);
        out.integer(70, e.flags);
        out.integer(71, e.degree);
        out.integer(72, static_cast<long long>(e.knots.size()));
        out.integer(73, static_cast<long long>(e.controlPoints.size()));
        out.integer(74, static_cast<long long>(e.fitPoints.size()));
        out.real(42, e.knotTolerance);
        out.real(43, e.controlTolerance);
        if (!e.fitPoints.empty()) out.real(44, e.fitTolerance);
        if (e.hasStartTangent) out.point(12, e.startTangent);
        if (e.hasEndTangent) out.point(13, e.endTangent);
        for (double k : e.knots) out.real(40, k);
        for (double w : e.weights) out.real(41, w);
        for (const Vec3& p : e.controlPoints) out.point(10, p);
        for (const Vec3& p : e.fitPoints) out.point(11, p);
        x.write(out, "AcDbSpline", true);
    });
}

void writeTextFields(const Text& e, DxfOut& out) {
    writeThickness(out, e.thickness);
    out.point(10, e.position);
    out.real(40, e.height);
    out.tag(1, e.text);
    if (e.rotation != 0) out.real(50, e.rotation);
    if (e.widthFactor != 1) out.real(41, e.widthFactor);
    if (e.oblique != 0) out.real(51, e.oblique);
    out.tag(7, e.style.empty() ? std::string_view("Standard") : std::string_view(e.style));
    if (e.generation != 0) out.integer(71, e.generation);
    if (e.halign != 0) out.integer(72, e.halign);
    if (e.hasAlignPoint) out.point(11, e.alignPoint);
    writeNormal(out, e.normal);
}

void encode(const Text& e, DxfOut& out) {
    writeEntity(e, out, [&](ExtraSegments& x) {
        out.tag(100, "AcDbText");
        writeTextFields(e, out);
        x.write(out, "AcDbText", true);
        out.tag(100, "AcDbText");
        if (e.valign != 0) out.integer(73, e.valign);
    });
}

void encode(const Attrib& e, DxfOut& out) {
    writeEntity(e, out, [&](ExtraSegments& x) {
        out.tag(100, "AcDbText");
        writeTextFields(e, out);
        x.write(out, "AcDbText");
        out.tag(100, "AcDbAttribute");
        out.tag(2, e.tag);
        out.integer(70, e.flags);
        if (e.fieldLength != 0) out.integer(73, e.fieldLength);
        if (e.valign != 0) out.integer(74, e.valign);
        x.write(out, "AcDbAttribute", true);
    });
}

void encode(const AttDef& e, DxfOut& out) {
    writeEntity(e, out, [&](ExtraSegments& x) {
        out.tag(100, "AcDbText");
        writeTextFields(e, out);
        x.write(out, "AcDbText");
        out.tag(100, "AcDbAttributeDefinition");
        out.tag(3, e.prompt);
        out.tag(2, e.tag);
        out.integer(70, e.flags);
        if (e.fieldLength != 0) out.integer(73, e.fieldLength);
        if (e.valign != 0) out.integer(74, e.valign);
        x.write(out, "AcDbAttributeDefinition", true);
    });
}

void encode(const MText& e, DxfOut& out) {
    writeEntity(e, out, [&](ExtraSegments& x) {
        out.tag(100, "AcDbMText");
        out.point(10, e.location);
        out.real(40, e.height);
        if (e.hasWidth || e.width != 0) out.real(41, e.width);
        out.integer(71, e.attachment);
        out.integer(72, e.drawingDirection);
        // A line break held in the contents is the paragraph break \P of the file: a value
        // cannot span lines. Contents longer than 250 bytes go in 3-groups ahead of the last
        // piece, cut so that no UTF-8 sequence is split.
        std::string contents;
        std::string_view rest(e.contents);
        if (rest.find_first_of("\r\n") != std::string_view::npos) {
            for (std::size_t i = 0; i < rest.size(); ++i) {
                if (rest[i] == '\r' && i + 1 < rest.size() && rest[i + 1] == '\n') continue;
                if (rest[i] == '\r' || rest[i] == '\n')
                    contents += "\\P";
                else
                    contents += rest[i];
            }
            rest = contents;
        }
        while (rest.size() > 250) {
            std::size_t cut = 250;
            while (cut > 0 && (static_cast<unsigned char>(rest[cut]) & 0xC0) == 0x80) --cut;
            if (cut == 0) cut = 250;
            out.tag(3, rest.substr(0, cut));
            rest.remove_prefix(cut);
        }
        out.tag(1, rest);
        out.tag(7, e.style.empty() ? std::string_view("Standard") : std::string_view(e.style));
        writeNormal(out, e.normal);
        if (e.hasDirection) out.point(11, e.direction);
        if (e.hasRotation) out.real(50, e.rotation);
        if (e.hasLineSpacing || e.lineSpacingStyle != 1) {
            out.integer(73, e.lineSpacingStyle);
            out.real(44, e.lineSpacingFactor);
        }
        x.write(out, "AcDbMText", true);
    });
}

void encode(const Hatch& e, DxfOut& out) {
    writeEntity(e, out, [&](ExtraSegments& x) {
        out.tag(100, "AcDbHatch");
        out.point(10, Vec3{0, 0, e.elevation});
        out.point(210, e.normal);
        out.tag(2, e.pattern);
        out.integer(70, e.solid ? 1 : 0);
        out.integer(71, e.associative ? 1 : 0);
        out.integer(91, static_cast<long long>(e.paths.size()));
        for (const HatchPath& p : e.paths) {
            out.integer(92, p.flags);
            if (p.isPolyline()) {
                bool bulges = p.hasBulge;
                for (const auto& v : p.vertices) bulges = bulges || v.bulge != 0;
                out.integer(72, bulges ? 1 : 0);
                out.integer(73, p.closed ? 1 : 0);
                out.integer(93, static_cast<long long>(p.vertices.size()));
                for (const auto& v : p.vertices) {
                    out.point2(10, v.x, v.y);
                    if (bulges) out.real(42, v.bulge);
                }
            } else {
                out.integer(93, static_cast<long long>(p.edges.size()));
                for (const HatchEdge& edge : p.edges) {
                    out.integer(72, edge.type);
                    switch (edge.type) {
                        case 1:
                            out.point2(10, edge.ax, edge.ay);
                            out.point2(11, edge.bx, edge.by);
                            break;
                        case 2:
                            out.point2(10, edge.ax, edge.ay);
                            out.real(40, edge.r);
                            out.real(50, edge.s);
                            out.real(51, edge.e);
                            out.integer(73, edge.ccw ? 1 : 0);
                            break;
                        case 3:
                            out.point2(10, edge.ax, edge.ay);
                            out.point2(11, edge.bx, edge.by);
                            out.real(40, edge.r);
                            out.real(50, edge.s);
                            out.real(51, edge.e);
                            out.integer(73, edge.ccw ? 1 : 0);
                            break;
                        default:
                            out.tags(edge.splineTags);
                    }
                }
            }
            out.integer(97, static_cast<long long>(p.sources.size()));
            for (Handle s : p.sources) out.handle(330, s);
        }
        out.integer(75, e.style);
        out.integer(76, e.patternType);
        if (!e.solid || e.hasPatternData) {
            out.real(52, e.patternAngle);
            out.real(41, e.patternScale);
            out.integer(77, e.patternDouble ? 1 : 0);
            out.integer(78, static_cast<long long>(e.patternLines.size()));
            for (const auto& l : e.patternLines) {
                out.real(53, l.angle);
                out.real(43, l.baseX);  // the base point is 43/44, not a 10-apart pair
                out.real(44, l.baseY);
                out.real(45, l.offsetX);
                out.real(46, l.offsetY);
                out.integer(79, static_cast<long long>(l.dashes.size()));
                for (double d : l.dashes) out.real(49, d);
            }
        }
        if (e.hasPixelSize) out.real(47, e.pixelSize);
        out.integer(98, static_cast<long long>(e.seeds.size()));
        for (const Vec3& s : e.seeds) out.point2(10, s.x, s.y);
        out.tags(e.tail);
        x.write(out, "AcDbHatch", true);
    });
}

void encode(const Leader& e, DxfOut& out) {
    writeEntity(e, out, [&](ExtraSegments& x) {
        out.tag(100, "AcDbLeader");
        out.tag(3,
                e.dimstyle.empty() ? std::string_view("Standard") : std::string_view(e.dimstyle));
        out.integer(71, e.arrowHead ? 1 : 0);
        out.integer(72, e.pathType);
        out.integer(73, e.creation);
        out.integer(74, e.hooklineDirection);
        out.integer(75, e.hookline ? 1 : 0);
        out.real(40, e.textHeight);
        out.real(41, e.textWidth);
        out.integer(76, static_cast<long long>(e.vertices.size()));
        for (const Vec3& v : e.vertices) out.point(10, v);
        if (e.annotation) out.handle(340, e.annotation);
        out.point(210, e.normal);
        if (e.hasHorizontalDirection) out.point(211, e.horizontalDirection);
        x.write(out, "AcDbLeader", true);
    });
}

void encode(const Insert& e, DxfOut& out) {
    writeEntity(e, out, [&](ExtraSegments& x) {
        out.tag(100, e.columns > 1 || e.rows > 1 ? "AcDbMInsertBlock" : "AcDbBlockReference");
        if (!e.attribs.empty()) out.integer(66, 1);
        out.tag(2, e.block);
        out.point(10, e.position);
        if (e.scale.x != 1) out.real(41, e.scale.x);
        if (e.scale.y != 1) out.real(42, e.scale.y);
        if (e.scale.z != 1) out.real(43, e.scale.z);
        if (e.rotation != 0) out.real(50, e.rotation);
        if (e.columns != 1) out.integer(70, e.columns);
        if (e.rows != 1) out.integer(71, e.rows);
        if (e.columnSpacing != 0) out.real(44, e.columnSpacing);
        if (e.rowSpacing != 0) out.real(45, e.rowSpacing);
        writeNormal(out, e.normal);
        x.write(out, "AcDbBlockReference", true);
        x.write(out, "AcDbMInsertBlock");
    });
}

// The subclass an entity read without subclasses gets in a newer file.
const char* otherEntitySubclass(const std::string& type) {
    if (type == "SOLID" || type == "TRACE") return "AcDbTrace";
    if (type == "3DFACE") return "AcDbFace";
    if (type == "SHAPE") return "AcDbShape";
    if (type == "VIEWPORT") return "AcDbViewport";
    return nullptr;
}

void encode(const OtherEntity& e, DxfOut& out) {
    writeEntity(e, out, [&](ExtraSegments& x) {
        if (!x.hasMarkers())
            if (const char* subclass = otherEntitySubclass(e.type)) out.tag(100, subclass);
        x.write(out, "", true);
    });
}

// ---- objects ----

template <class O, class Body>
void writeObject(const O& o, DxfOut& out, Body&& body) {
    writeHead(o, out);
    ExtraSegments extras(o.extra);
    body(extras);
    extras.writeRest(out);
    writeXData(o, out);
}

void encode(const Dictionary& d, DxfOut& out) {
    writeObject(d, out, [&](ExtraSegments& x) {
        out.tag(100, "AcDbDictionary");
        if (d.hardOwner) out.integer(280, 1);
        out.integer(281, d.cloning);
        for (const auto& e : d.entries) {
            out.tag(3, e.name);
            out.handle(e.code, e.value);
        }
        x.write(out, "AcDbDictionary", true);
    });
}

void encode(const Group& g, DxfOut& out) {
    writeObject(g, out, [&](ExtraSegments& x) {
        out.tag(100, "AcDbGroup");
        out.tag(300, g.description);
        out.integer(70, g.unnamed ? 1 : 0);
        out.integer(71, g.selectable ? 1 : 0);
        for (Handle h : g.entities) out.handle(340, h);
        x.write(out, "AcDbGroup", true);
    });
}

void encode(const XRecord& r, DxfOut& out) {
    writeHead(r, out);
    out.tags(r.extra);
    out.tag(100, "AcDbXrecord");
    out.integer(280, r.cloning);
    out.tags(r.data);
    writeXData(r, out);
}

void encode(const OtherObject& o, DxfOut& out) {
    writeHead(o, out);
    out.tags(o.extra);
    writeXData(o, out);
}

// ---- table records ----

template <class R, class Body>
void writeRecord(const R& r, DxfOut& out, const char* subclass, Body&& body) {
    writeHead(r, out);
    out.tag(100, "AcDbSymbolTableRecord");
    out.tag(100, subclass);
    out.tag(2, r.name);
    ExtraSegments extras(r.extra);
    body(extras);
    extras.write(out, "AcDbSymbolTableRecord");
    extras.write(out, subclass, true);
    extras.writeRest(out);
    writeXData(r, out);
}

void encode(const Layer& r, DxfOut& out) {
    writeRecord(r, out, "AcDbLayerTableRecord", [&](ExtraSegments&) {
        out.integer(70, r.flags);
        out.integer(62, r.color);
        if (r.trueColor >= 0) out.integer(420, r.trueColor);
        out.tag(6,
                r.linetype.empty() ? std::string_view("Continuous") : std::string_view(r.linetype));
        if (!r.plot) out.integer(290, 0);
        out.integer(370, r.lineweight);
    });
}

void encode(const Linetype& r, DxfOut& out) {
    writeRecord(r, out, "AcDbLinetypeTableRecord", [&](ExtraSegments&) {
        out.integer(70, r.flags);
        out.tag(3, r.description);
        out.integer(72, 65);
        out.integer(73, static_cast<long long>(r.elements.size()));
        out.real(40, r.patternLength);
        for (const auto& el : r.elements) {
            out.real(49, el.length);
            out.integer(74, el.type);
            if (el.type != 0) {
                out.integer(75, el.shape);
                out.handle(340, el.style);
                out.real(46, el.scale);
                out.real(50, el.rotation);
                out.real(44, el.offsetX);
                out.real(45, el.offsetY);
                if (el.type & 2) out.tag(9, el.text);
            }
        }
    });
}

void encode(const TextStyle& r, DxfOut& out) {
    writeRecord(r, out, "AcDbTextStyleTableRecord", [&](ExtraSegments&) {
        out.integer(70, r.flags);
        out.real(40, r.fixedHeight);
        out.real(41, r.widthFactor);
        out.real(50, r.oblique);
        out.integer(71, r.generation);
        out.real(42, r.lastHeight);
        out.tag(3, r.font);
        out.tag(4, r.bigFont);
    });
}

void encode(const AppId& r, DxfOut& out) {
    writeRecord(r, out, "AcDbRegAppTableRecord", [&](ExtraSegments&) { out.integer(70, r.flags); });
}

void encode(const BlockRecord& r, DxfOut& out) {
    writeRecord(r, out, "AcDbBlockTableRecord", [&](ExtraSegments&) {
        out.handle(340, r.layout);
        out.integer(70, r.insertUnits);
        out.integer(280, r.explodable ? 1 : 0);
        out.integer(281, r.scalable ? 1 : 0);
    });
}

const char* recordSubclass(const std::string& type) {
    if (type == "VPORT") return "AcDbViewportTableRecord";
    if (type == "VIEW") return "AcDbViewTableRecord";
    if (type == "UCS") return "AcDbUCSTableRecord";
    if (type == "DIMSTYLE") return "AcDbDimStyleTableRecord";
    return nullptr;
}

void encode(const OtherRecord& r, DxfOut& out) {
    writeHead(r, out, r.type == "DIMSTYLE" ? 105 : 5);
    bool hasMarkers = false;
    for (const Tag& t : r.extra)
        if (t.code == 100) {
            hasMarkers = true;
            break;
        }
    if (!hasMarkers) {
        // Read from a file without subclasses.
        out.tag(100, "AcDbSymbolTableRecord");
        if (const char* subclass = recordSubclass(r.type)) out.tag(100, subclass);
    }
    out.tags(r.extra);
    writeXData(r, out);
}

}  // namespace

void encodeObject(const Object& o, DxfOut& out) {
    switch (o.kind) {
        case Kind::Line:
            encode(static_cast<const Line&>(o), out);
            return;
        case Kind::Arc:
            encode(static_cast<const Arc&>(o), out);
            return;
        case Kind::Circle:
            encode(static_cast<const Circle&>(o), out);
            return;
        case Kind::Ellipse:
            encode(static_cast<const Ellipse&>(o), out);
            return;
        case Kind::LwPolyline:
            encode(static_cast<const LwPolyline&>(o), out);
            return;
        case Kind::Polyline:
            encode(static_cast<const Polyline&>(o), out);
            return;
        case Kind::Vertex:
            encode(static_cast<const Vertex&>(o), out);
            return;
        case Kind::SeqEnd:
            encode(static_cast<const SeqEnd&>(o), out);
            return;
        case Kind::Spline:
            encode(static_cast<const Spline&>(o), out);
            return;
        case Kind::Ray:
            encode(static_cast<const Ray&>(o), out);
            return;
        case Kind::XLine:
            encode(static_cast<const XLine&>(o), out);
            return;
        case Kind::Point:
            encode(static_cast<const PointEntity&>(o), out);
            return;
        case Kind::Text:
            encode(static_cast<const Text&>(o), out);
            return;
        case Kind::MText:
            encode(static_cast<const MText&>(o), out);
            return;
        case Kind::Hatch:
            encode(static_cast<const Hatch&>(o), out);
            return;
        case Kind::Leader:
            encode(static_cast<const Leader&>(o), out);
            return;
        case Kind::Insert:
            encode(static_cast<const Insert&>(o), out);
            return;
        case Kind::Attrib:
            encode(static_cast<const Attrib&>(o), out);
            return;
        case Kind::AttDef:
            encode(static_cast<const AttDef&>(o), out);
            return;
        case Kind::OtherEntity:
            encode(static_cast<const OtherEntity&>(o), out);
            return;
        case Kind::Dictionary:
            encode(static_cast<const Dictionary&>(o), out);
            return;
        case Kind::Group:
            encode(static_cast<const Group&>(o), out);
            return;
        case Kind::XRecord:
            encode(static_cast<const XRecord&>(o), out);
            return;
        case Kind::OtherObject:
            encode(static_cast<const OtherObject&>(o), out);
            return;
        case Kind::Layer:
            encode(static_cast<const Layer&>(o), out);
            return;
        case Kind::Linetype:
            encode(static_cast<const Linetype&>(o), out);
            return;
        case Kind::TextStyle:
            encode(static_cast<const TextStyle&>(o), out);
            return;
        case Kind::AppId:
            encode(static_cast<const AppId&>(o), out);
            return;
        case Kind::BlockRecord:
            encode(static_cast<const BlockRecord&>(o), out);
            return;
        case Kind::OtherRecord:
            encode(static_cast<const OtherRecord&>(o), out);
            return;
    }
}

void encodeBlockBegin(const BlockRecord& b, DxfOut& out) {
    out.tag(0, "BLOCK");
    out.handle(5, b.blockHandle);
    out.handle(330, b.handle);
    out.tag(100, "AcDbEntity");
    ExtraSegments entityExtras(b.blockEntityExtra);
    out.tag(8, b.blockLayer.empty() ? std::string_view("0") : std::string_view(b.blockLayer));
    entityExtras.write(out, "", true);
    out.tag(100, "AcDbBlockBegin");
    out.tag(2, b.name);
    out.integer(70, b.blockFlags);
    out.point(10, b.base);
    out.tag(3, b.name);
    out.tag(1, b.xrefPath);
    if (!b.description.empty()) out.tag(4, b.description);
    ExtraSegments extras(b.blockExtra);
    extras.write(out, "AcDbBlockBegin", true);
    extras.writeRest(out);
    for (const auto& app : b.blockXData) {
        out.tag(1001, app.app);
        out.tags(app.tags);
    }
}

void encodeBlockEnd(const BlockRecord& b, DxfOut& out) {
    out.tag(0, "ENDBLK");
    out.handle(5, b.endHandle);
    out.handle(330, b.handle);
    out.tag(100, "AcDbEntity");
    out.tag(8, b.endLayer.empty() ? std::string_view("0") : std::string_view(b.endLayer));
    out.tags(b.endEntityExtra);
    out.tag(100, "AcDbBlockEnd");
    ExtraSegments extras(b.endExtra);
    extras.write(out, "AcDbBlockEnd", true);
    extras.writeRest(out);
}

}  // namespace wendu::host
