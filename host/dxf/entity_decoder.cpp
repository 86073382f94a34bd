// Entities from their tags: lines, curves, polylines, splines, texts, inserts and leaders.
#include <algorithm>

#include "host/dxf/dxf_decoding.h"

namespace wendu::host::decoding {

void ExtraSink::add(std::string_view subclass, const Tag& t) {
    if (subclass != marker_) {
        if (!subclass.empty()) owner_.editExtra().push_back(Tag{100, std::string(subclass)});
        marker_ = subclass;
    }
    owner_.editExtra().push_back(t);
}

double real(const Tag& t, double fallback) {
    auto v = parseDouble(t.value);
    return v ? *v : fallback;
}

int integer(const Tag& t, int fallback) {
    auto v = parseInt(t.value);
    if (!v || *v < -2147483647LL - 1 || *v > 2147483647LL) return fallback;
    return static_cast<int>(*v);
}

Handle handle(const Tag& t) {
    auto v = parseHandle(t.value);
    return v ? *v : 0;
}

bool setCoordinate(Vec3& p, int base, const Tag& t) {
    if (t.code == base) return p.x = real(t), true;
    if (t.code == base + 10) return p.y = real(t), true;
    if (t.code == base + 20) return p.z = real(t), true;
    return false;
}

TagSpan splitCommon(Object& o, TagSpan tags) {
    // The body is kept in storage reused from object to object; it is valid until the next
    // object is split.
    thread_local Tags storage;
    std::size_t count = 0;
    auto keep = [&](const Tag& t) {
        if (count == storage.size()) storage.emplace_back();
        storage[count].code = t.code;
        storage[count].value.assign(t.value);
        ++count;
    };
    bool seenMarker = false, ownerSet = false;
    std::size_t i = 0;
    const int handleCode = o.type == "DIMSTYLE" ? 105 : 5;
    for (; i < tags.size(); ++i) {
        const Tag& t = tags[i];
        if (t.code == 1001) break;  // extended data runs to the end
        if (t.code == handleCode && o.handle == 0) {
            o.handle = handle(t);
            continue;
        }
        if (t.code == 100) seenMarker = true;
        if (!seenMarker && t.code == 330 && !ownerSet) {
            o.owner = handle(t);
            ownerSet = true;
            continue;
        }
        if (!seenMarker && t.code == 102 && !t.value.empty() && t.value[0] == '{') {
            std::size_t end = i + 1;
            while (end < tags.size() && !(tags[end].code == 102 && tags[end].value == "}") &&
                   tags[end].code != 1001)
                ++end;
            if (t.value == "{ACAD_REACTORS") {
                for (std::size_t k = i + 1; k < end; ++k)
                    if (tags[k].code == 330) o.reactors.push_back(handle(tags[k]));
            } else if (t.value == "{ACAD_XDICTIONARY") {
                for (std::size_t k = i + 1; k < end; ++k)
                    if (tags[k].code == 360) o.setXDictionary(handle(tags[k]));
            } else {
                KeptTags& groups = o.editAppGroups();
                for (std::size_t k = i; k < end; ++k) groups.push_back(tags[k]);
                groups.push_back(Tag{102, "}"});
            }
            i = end < tags.size() && tags[end].code == 102 ? end : end - 1;
            continue;
        }
        keep(t);
    }
    for (; i < tags.size(); ++i) {
        const Tag& t = tags[i];
        if (t.code == 1001) {
            o.editXData().push_back(XDataApp{t.value, {}});
        } else if (!o.xdata().empty() && t.code >= 1000) {
            o.editXData().back().tags.push_back(t);
        } else if (!o.xdata().empty()) {
            // A tag below 1000 after extended data does not belong there; keep it in the
            // body rather than lose it.
            keep(t);
        }
    }
    return TagSpan(storage.data(), count);
}

bool takeEntityCommon(Entity& e, const Tag& t) {
    switch (t.code) {
        case 8:
            e.layer = t.value;
            return true;
        case 6:
            e.linetype = t.value;
            return true;
        case 62:
            e.color = integer(t, 256);
            return true;
        case 420:
            e.trueColor = integer(t, -1);
            return true;
        case 48:
            e.linetypeScale = real(t, 1);
            return true;
        case 370:
            e.lineweight = integer(t, -1);
            return true;
        case 60:
            e.invisible = integer(t) != 0;
            return true;
        case 67:
            e.paperSpace = integer(t) != 0;
            return true;
        default:
            return false;
    }
}

void decode(Line& e, TagSpan body) {
    // Gathered here and set once: a line with the default extrusion keeps no block for it.
    Vec3 normal = e.normal();
    double thickness = e.thickness();
    decodeEntity(e, body, [&](std::string_view, const Tag& t) {
        if (setCoordinate(e.start, 10, t) || setCoordinate(e.end, 11, t) ||
            setCoordinate(normal, 210, t))
            return true;
        if (t.code == 39) return thickness = real(t), true;
        return false;
    });
    e.setNormal(normal);
    e.setThickness(thickness);
}

void decode(Circle& e, TagSpan body) {
    Vec3 normal = e.normal();  // set once, as a line's
    double thickness = e.thickness();
    decodeEntity(e, body, [&](std::string_view, const Tag& t) {
        if (setCoordinate(e.center, 10, t) || setCoordinate(normal, 210, t)) return true;
        if (t.code == 40) return e.radius = real(t), true;
        if (t.code == 39) return thickness = real(t), true;
        return false;
    });
    e.setNormal(normal);
    e.setThickness(thickness);
}

void decode(Arc& e, TagSpan body) {
    Vec3 normal = e.normal();  // set once, as a line's
    double thickness = e.thickness();
    decodeEntity(e, body, [&](std::string_view, const Tag& t) {
        if (setCoordinate(e.center, 10, t) || setCoordinate(normal, 210, t)) return true;
        switch (t.code) {
            case 40:
                e.radius = real(t);
                return true;
            case 39:
                thickness = real(t);
                return true;
            case 50:
                e.startAngle = real(t);
                return true;
            case 51:
                e.endAngle = real(t);
                return true;
        }
        return false;
    });
    e.setNormal(normal);
    e.setThickness(thickness);
}

void decode(Ellipse& e, TagSpan body) {
    decodeEntity(e, body, [&](std::string_view, const Tag& t) {
        if (setCoordinate(e.center, 10, t) || setCoordinate(e.majorAxis, 11, t) ||
            setCoordinate(e.normal, 210, t))
            return true;
        switch (t.code) {
            case 40:
                e.ratio = real(t, 1);
                return true;
            case 41:
                e.startParam = real(t);
                return true;
            case 42:
                e.endParam = real(t);
                return true;
        }
        return false;
    });
}

void decode(PointEntity& e, TagSpan body) {
    Vec3 normal = e.normal();  // set once, as a line's
    double thickness = e.thickness();
    decodeEntity(e, body, [&](std::string_view, const Tag& t) {
        if (setCoordinate(e.position, 10, t) || setCoordinate(normal, 210, t)) return true;
        if (t.code == 39) return thickness = real(t), true;
        if (t.code == 50) return e.angle = real(t), true;
        return false;
    });
    e.setNormal(normal);
    e.setThickness(thickness);
}

template <class E>
void decodeRayLike(E& e, TagSpan body) {
    decodeEntity(e, body, [&](std::string_view, const Tag& t) {
        return setCoordinate(e.start, 10, t) || setCoordinate(e.direction, 11, t);
    });
}

void decode(LwPolyline& e, TagSpan body) {
    int flags = 0;
    decodeEntity(e, body, [&](std::string_view, const Tag& t) {
        if (setCoordinate(e.normal, 210, t)) return true;
        switch (t.code) {
            case 90:
                // The vertex count follows from the vertices; room is made for them (no
                // more than the tags could hold, whatever the count says).
                if (int n = integer(t); n > 0)
                    e.vertices.reserve(
                        std::min<std::size_t>(static_cast<std::size_t>(n), body.size()));
                return true;
            case 70:
                flags = integer(t);
                return true;
            case 43:
                e.constantWidth = real(t);
                e.hasConstantWidth = true;
                return true;
            case 38:
                e.elevation = real(t);
                return true;
            case 39:
                e.thickness = real(t);
                return true;
            case 10:
                e.vertices.push_back(LwVertex{real(t), 0, 0, 0, 0});
                return true;
            case 91:
                return !e.vertices.empty();  // vertex identifiers are not kept
        }
        if (e.vertices.empty()) return false;
        LwVertex& v = e.vertices.back();
        switch (t.code) {
            case 20:
                v.y = real(t);
                return true;
            case 40:
                v.startWidth = real(t);
                return true;
            case 41:
                v.endWidth = real(t);
                return true;
            case 42:
                v.bulge = real(t);
                return true;
        }
        return false;
    });
    e.closed = (flags & 1) != 0;
    e.plinegen = (flags & 128) != 0;
}

void decode(Polyline& e, TagSpan body) {
    decodeEntity(e, body, [&](std::string_view, const Tag& t) {
        if (setCoordinate(e.normal, 210, t)) return true;
        switch (t.code) {
            case 66:
                return true;  // vertices follow: implied by the vertex list
            case 10:
            case 20:
                return true;  // always 0 for 2D polylines
            case 30:
                e.elevation = real(t);
                return true;
            case 70:
                e.flags = integer(t);
                return true;
            case 40:
                e.defaultStartWidth = real(t);
                return true;
            case 41:
                e.defaultEndWidth = real(t);
                return true;
            case 39:
                e.thickness = real(t);
                return true;
            case 75:
                e.curveType = integer(t);
                return true;
        }
        return false;
    });
}

void decode(Vertex& e, TagSpan body) {
    decodeEntity(e, body, [&](std::string_view subclass, const Tag& t) {
        if (subclass != "AcDbVertex" && subclass != "AcDbEntity" && !subclass.empty())
            e.subclass = std::string(subclass);
        if (setCoordinate(e.position, 10, t)) return true;
        switch (t.code) {
            case 40:
                e.startWidth = real(t);
                return true;
            case 41:
                e.endWidth = real(t);
                return true;
            case 42:
                e.bulge = real(t);
                return true;
            case 70:
                e.flags = integer(t);
                return true;
            case 50:
                e.tangent = real(t);
                e.hasTangent = true;
                return true;
        }
        return false;
    });
}

void decode(Spline& e, TagSpan body) {
    Vec3* current = nullptr;
    decodeEntity(e, body, [&](std::string_view, const Tag& t) {
        switch (t.code) {
            case 210:
                e.hasNormal = true;
                e.normal.x = real(t);
                return true;
            case 220:
                e.normal.y = real(t);
                return true;
            case 230:
                e.normal.z = real(t);
                return true;
            case 70:
                e.flags = integer(t);
                return true;
            case 71:
                e.degree = integer(t, 3);
                return true;
            case 72:
            case 73:
            case 74:
                return true;  // counts follow from the lists
            case 42:
                e.knotTolerance = real(t);
                return true;
            case 43:
                e.controlTolerance = real(t);
                return true;
            case 44:
                e.fitTolerance = real(t);
                return true;
            case 40:
                e.knots.push_back(real(t));
                return true;
            case 41:
                e.weights.push_back(real(t));
                return true;
            case 10:
                e.controlPoints.push_back({real(t), 0, 0});
                current = &e.controlPoints.back();
                return true;
            case 11:
                e.fitPoints.push_back({real(t), 0, 0});
                current = &e.fitPoints.back();
                return true;
            case 12:
                e.hasStartTangent = true;
                e.startTangent.x = real(t);
                current = &e.startTangent;
                return true;
            case 13:
                e.hasEndTangent = true;
                e.endTangent.x = real(t);
                current = &e.endTangent;
                return true;
            case 20:
            case 21:
            case 22:
            case 23:
                if (current) current->y = real(t);
                return current != nullptr;
            case 30:
            case 31:
            case 32:
            case 33:
                if (current) current->z = real(t);
                return current != nullptr;
        }
        return false;
    });
}

bool takeText(Text& e, const Tag& t) {
    if (setCoordinate(e.position, 10, t) || setCoordinate(e.normal, 210, t)) return true;
    if (t.code == 11 || t.code == 21 || t.code == 31) {
        e.hasAlignPoint = true;
        return setCoordinate(e.alignPoint, 11, t);
    }
    switch (t.code) {
        case 1:
            e.text = t.value;
            return true;
        case 40:
            e.height = real(t, 1);
            return true;
        case 50:
            e.rotation = real(t);
            return true;
        case 41:
            e.widthFactor = real(t, 1);
            return true;
        case 51:
            e.oblique = real(t);
            return true;
        case 7:
            e.style = t.value;
            return true;
        case 71:
            e.generation = integer(t);
            return true;
        case 72:
            e.halign = integer(t);
            return true;
        case 39:
            e.thickness = real(t);
            return true;
    }
    return false;
}

void decode(Text& e, TagSpan body) {
    decodeEntity(e, body, [&](std::string_view, const Tag& t) {
        if (t.code == 73) return e.valign = integer(t), true;
        return takeText(e, t);
    });
}

template <class A>
void decodeAttribute(A& e, TagSpan body, std::string_view attributeSubclass) {
    decodeEntity(e, body, [&](std::string_view subclass, const Tag& t) {
        bool inAttribute = subclass == attributeSubclass || subclass.empty();
        if (inAttribute) {
            switch (t.code) {
                case 2:
                    e.tag = t.value;
                    return true;
                case 70:
                    e.flags = integer(t);
                    return true;
                case 73:
                    e.fieldLength = integer(t);
                    return true;
                case 74:
                    e.valign = integer(t);
                    return true;
            }
            if constexpr (std::is_same_v<A, AttDef>)
                if (t.code == 3) return e.prompt = t.value, true;
        }
        if (subclass == attributeSubclass) return false;
        if (t.code == 73) return false;  // vertical alignment lives in the attribute subclass
        return takeText(e, t);
    });
}

void decode(MText& e, TagSpan body) {
    std::string tail;
    bool rotationSeen = false, columnsSeen = false;
    decodeEntity(e, body, [&](std::string_view, const Tag& t) {
        if (t.code == 75) columnsSeen = true;  // kept: the column type
        if (setCoordinate(e.location, 10, t) || setCoordinate(e.normal, 210, t)) return true;
        if (t.code == 11 || t.code == 21 || t.code == 31) {
            e.hasDirection = true;
            return setCoordinate(e.direction, 11, t);
        }
        switch (t.code) {
            case 3:
                e.contents += t.value;
                return true;
            case 1:
                tail += t.value;
                return true;
            case 40:
                e.height = real(t, 1);
                return true;
            case 41:
                e.width = real(t);
                e.hasWidth = true;
                return true;
            case 71:
                e.attachment = integer(t, 1);
                return true;
            case 72:
                e.drawingDirection = integer(t, 1);
                return true;
            case 7:
                e.style = t.value;
                return true;
            case 50:
                // later 50s, and those after the column type, are column heights
                if (rotationSeen || columnsSeen) return false;
                rotationSeen = e.hasRotation = true;
                e.rotation = real(t);
                return true;
            case 44:
                e.lineSpacingFactor = real(t, 1);
                e.hasLineSpacing = true;
                return true;
            case 73:
                e.lineSpacingStyle = integer(t, 1);
                return true;
        }
        return false;
    });
    e.contents += tail;
}

void decode(Insert& e, TagSpan body) {
    decodeEntity(e, body, [&](std::string_view, const Tag& t) {
        if (setCoordinate(e.position, 10, t) || setCoordinate(e.normal, 210, t)) return true;
        switch (t.code) {
            case 66:
                return true;  // attributes follow: implied by the attribute list
            case 2:
                e.block = t.value;
                return true;
            case 41:
                e.scale.x = real(t, 1);
                return true;
            case 42:
                e.scale.y = real(t, 1);
                return true;
            case 43:
                e.scale.z = real(t, 1);
                return true;
            case 50:
                e.rotation = real(t);
                return true;
            case 70:
                e.columns = integer(t, 1);
                return true;
            case 71:
                e.rows = integer(t, 1);
                return true;
            case 44:
                e.columnSpacing = real(t);
                return true;
            case 45:
                e.rowSpacing = real(t);
                return true;
        }
        return false;
    });
}

void decode(Leader& e, TagSpan body) {
    decodeEntity(e, body, [&](std::string_view, const Tag& t) {
        if (setCoordinate(e.normal, 210, t)) return true;
        if (t.code == 211 || t.code == 221 || t.code == 231) {
            e.hasHorizontalDirection = true;
            return setCoordinate(e.horizontalDirection, 211, t);
        }
        switch (t.code) {
            case 3:
                e.dimstyle = t.value;
                return true;
            case 71:
                e.arrowHead = integer(t, 1) != 0;
                return true;
            case 72:
                e.pathType = integer(t);
                return true;
            case 73:
                e.creation = integer(t, 3);
                return true;
            case 74:
                e.hooklineDirection = integer(t, 1);
                return true;
            case 75:
                e.hookline = integer(t) != 0;
                return true;
            case 40:
                e.textHeight = real(t);
                return true;
            case 41:
                e.textWidth = real(t);
                return true;
            case 76:
                return true;  // the vertex count follows from the vertices
            case 10:
                e.vertices.push_back({real(t), 0, 0});
                return true;
            case 20:
                if (e.vertices.empty()) return false;
                e.vertices.back().y = real(t);
                return true;
            case 30:
                if (e.vertices.empty()) return false;
                e.vertices.back().z = real(t);
                return true;
            case 340:
                e.annotation = handle(t);
                return true;
        }
        return false;
    });
}

void decode(SeqEnd& e, TagSpan body) {
    decodeEntity(e, body, [](std::string_view, const Tag&) { return false; });
}

void decode(Ray& e, TagSpan body) {
    decodeRayLike(e, body);
}

void decode(XLine& e, TagSpan body) {
    decodeRayLike(e, body);
}

void decode(Attrib& e, TagSpan body) {
    decodeAttribute(e, body, "AcDbAttribute");
}

void decode(AttDef& e, TagSpan body) {
    decodeAttribute(e, body, "AcDbAttributeDefinition");
}

}  // namespace wendu::host::decoding
