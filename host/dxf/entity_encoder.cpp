// Entities to their tags: lines, curves, polylines, splines, texts, hatches, leaders and inserts.
#include "host/dxf/dxf_encoding.h"

namespace wendu::host::encoding {

void encode(const Line& e, DxfOut& out) {
    writeEntity(e, out, [&](ExtraSegments& x) {
        out.tag(100, "AcDbLine");
        writeThickness(out, e.thickness());
        out.point(10, e.start);
        out.point(11, e.end);
        writeNormal(out, e.normal());
        x.write(out, "AcDbLine", true);
    });
}

void encode(const Circle& e, DxfOut& out) {
    writeEntity(e, out, [&](ExtraSegments& x) {
        out.tag(100, "AcDbCircle");
        writeThickness(out, e.thickness());
        out.point(10, e.center);
        out.real(40, e.radius);
        writeNormal(out, e.normal());
        x.write(out, "AcDbCircle", true);
    });
}

void encode(const Arc& e, DxfOut& out) {
    writeEntity(e, out, [&](ExtraSegments& x) {
        out.tag(100, "AcDbCircle");
        writeThickness(out, e.thickness());
        out.point(10, e.center);
        out.real(40, e.radius);
        writeNormal(out, e.normal());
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
        writeThickness(out, e.thickness());
        writeNormal(out, e.normal());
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

}  // namespace wendu::host::encoding
