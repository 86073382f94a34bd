// Tags of one object to the database's typed objects. Whatever a decoder does not take is
// kept in the object's `extra` under the subclass it was read in, so nothing is lost.
#include <cmath>

#include "host/dxf/dxf_object_codec.h"

namespace wendu::host {

namespace {

double real(const Tag& t, double fallback = 0) {
    auto v = parseDouble(t.value);
    return v ? *v : fallback;
}
int integer(const Tag& t, int fallback = 0) {
    auto v = parseInt(t.value);
    if (!v || *v < -2147483647LL - 1 || *v > 2147483647LL) return fallback;
    return static_cast<int>(*v);
}
Handle handle(const Tag& t) {
    auto v = parseHandle(t.value);
    return v ? *v : 0;
}
// Sets one coordinate of a point from a code of its group (10/20/30, 11/21/31, ...).
bool setCoordinate(Vec3& p, int base, const Tag& t) {
    if (t.code == base) return p.x = real(t), true;
    if (t.code == base + 10) return p.y = real(t), true;
    if (t.code == base + 20) return p.z = real(t), true;
    return false;
}

// Collects the tags a decoder does not model, with 100-markers for their subclasses.
class ExtraSink {
  public:
    explicit ExtraSink(Tags& extra) : extra_(extra) {}
    void add(std::string_view subclass, const Tag& t) {
        if (subclass != marker_) {
            if (!subclass.empty()) extra_.push_back(Tag{100, std::string(subclass)});
            marker_ = subclass;
        }
        extra_.push_back(t);
    }

  private:
    Tags& extra_;
    std::string_view marker_;
};

// Splits the common part of an object (handle, owner, application groups, reactors,
// extended data) from its body, which is returned.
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
                    if (tags[k].code == 360) o.xdictionary = handle(tags[k]);
            } else {
                for (std::size_t k = i; k < end; ++k) o.appGroups.push_back(tags[k]);
                o.appGroups.push_back(Tag{102, "}"});
            }
            i = end < tags.size() && tags[end].code == 102 ? end : end - 1;
            continue;
        }
        keep(t);
    }
    for (; i < tags.size(); ++i) {
        const Tag& t = tags[i];
        if (t.code == 1001) {
            o.xdata.push_back(XDataApp{t.value, {}});
        } else if (!o.xdata.empty() && t.code >= 1000) {
            o.xdata.back().tags.push_back(t);
        } else if (!o.xdata.empty()) {
            // A tag below 1000 after extended data does not belong there; keep it in the
            // body rather than lose it.
            keep(t);
        }
    }
    return TagSpan(storage.data(), count);
}

// Runs `take(subclass, tag)` over the body; what it does not take goes to `extra`.
// Application groups inside the body and embedded objects (101) are kept as they stand.
template <class Take>
void walkBody(TagSpan body, Tags& extra, Take&& take) {
    ExtraSink sink(extra);
    std::string_view subclass;
    bool embedded = false;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const Tag& t = body[i];
        if (t.code == 100) {
            subclass = t.value;
            embedded = false;
            continue;
        }
        if (t.code == 102 && !t.value.empty() && t.value[0] == '{') {
            for (; i < body.size(); ++i) {
                sink.add(subclass, body[i]);
                if (body[i].code == 102 && body[i].value == "}") break;
            }
            continue;
        }
        if (t.code == 101) embedded = true;
        if (embedded || !take(subclass, t)) sink.add(subclass, t);
    }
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

// Entities: common entity tags first (in the entity subclass, or anywhere in files without
// subclasses), then the kind's own.
template <class E, class Take>
void decodeEntity(E& e, TagSpan body, Take&& take) {
    bool hasMarkers = false;
    for (const Tag& t : body)
        if (t.code == 100) {
            hasMarkers = true;
            break;
        }
    walkBody(body, e.extra, [&](std::string_view subclass, const Tag& t) {
        if (subclass == "AcDbEntity") {
            if (!takeEntityCommon(e, t)) e.entityExtra.push_back(t);
            return true;
        }
        if (!hasMarkers && takeEntityCommon(e, t)) return true;
        return take(subclass, t);
    });
    if (e.layer.empty()) e.layer = "0";
}

void decode(Line& e, TagSpan body) {
    decodeEntity(e, body, [&](std::string_view, const Tag& t) {
        if (setCoordinate(e.start, 10, t) || setCoordinate(e.end, 11, t) ||
            setCoordinate(e.normal, 210, t))
            return true;
        if (t.code == 39) return e.thickness = real(t), true;
        return false;
    });
}

void decode(Circle& e, TagSpan body) {
    decodeEntity(e, body, [&](std::string_view, const Tag& t) {
        if (setCoordinate(e.center, 10, t) || setCoordinate(e.normal, 210, t)) return true;
        if (t.code == 40) return e.radius = real(t), true;
        if (t.code == 39) return e.thickness = real(t), true;
        return false;
    });
}

void decode(Arc& e, TagSpan body) {
    decodeEntity(e, body, [&](std::string_view, const Tag& t) {
        if (setCoordinate(e.center, 10, t) || setCoordinate(e.normal, 210, t)) return true;
        switch (t.code) {
            case 40:
                e.radius = real(t);
                return true;
            case 39:
                e.thickness = real(t);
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
    decodeEntity(e, body, [&](std::string_view, const Tag& t) {
        if (setCoordinate(e.position, 10, t) || setCoordinate(e.normal, 210, t)) return true;
        if (t.code == 39) return e.thickness = real(t), true;
        if (t.code == 50) return e.angle = real(t), true;
        return false;
    });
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
                return true;  // the vertex count follows from the vertices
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

// The text fields shared by TEXT, ATTRIB and ATTDEF (their text subclass).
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

// ---- hatch ----

class HatchParser {
  public:
    HatchParser(Hatch& h, TagSpan tags) : h_(h), t_(tags) {}

    // Parses the hatch subclass; returns the index of the first tag it did not take.
    void run(Tags& unknown) {
        while (i_ < t_.size()) {
            const Tag& t = t_[i_];
            switch (t.code) {
                case 10:
                    h_.elevation = 0;
                    ++i_;
                    continue;
                case 20:
                    ++i_;
                    continue;
                case 30:
                    h_.elevation = real(t);
                    ++i_;
                    continue;
                case 210:
                    h_.normal.x = real(t);
                    ++i_;
                    continue;
                case 220:
                    h_.normal.y = real(t);
                    ++i_;
                    continue;
                case 230:
                    h_.normal.z = real(t);
                    ++i_;
                    continue;
                case 2:
                    h_.pattern = t.value;
                    ++i_;
                    continue;
                case 70:
                    h_.solid = integer(t) != 0;
                    ++i_;
                    continue;
                case 71:
                    h_.associative = integer(t) != 0;
                    ++i_;
                    continue;
                case 91:
                    ++i_;
                    paths(integer(t));
                    continue;
                case 75:
                    h_.style = integer(t);
                    ++i_;
                    continue;
                case 76:
                    h_.patternType = integer(t, 1);
                    ++i_;
                    continue;
                case 52:
                    h_.patternAngle = real(t);
                    h_.hasPatternData = true;
                    ++i_;
                    continue;
                case 41:
                    h_.patternScale = real(t, 1);
                    h_.hasPatternData = true;
                    ++i_;
                    continue;
                case 77:
                    h_.patternDouble = integer(t) != 0;
                    h_.hasPatternData = true;
                    ++i_;
                    continue;
                case 78:
                    ++i_;
                    h_.hasPatternData = true;
                    patternLines(integer(t));
                    continue;
                case 47:
                    h_.pixelSize = real(t);
                    h_.hasPixelSize = true;
                    ++i_;
                    continue;
                case 98:
                    ++i_;
                    seeds(integer(t));
                    continue;
            }
            // Everything from here on (pixel size, gradient, ...) is kept as read.
            for (; i_ < t_.size(); ++i_) unknown.push_back(t_[i_]);
        }
    }

  private:
    bool at(int code) const { return i_ < t_.size() && t_[i_].code == code; }
    double realAt(int code) { return at(code) ? real(t_[i_++]) : 0; }
    int intAt(int code) { return at(code) ? integer(t_[i_++]) : 0; }

    void paths(int count) {
        for (int n = 0; n < count && at(92); ++n) {
            HatchPath p;
            p.flags = intAt(92);
            if (p.isPolyline()) {
                p.hasBulge = intAt(72) != 0;
                p.closed = intAt(73) != 0;
                int vertices = intAt(93);
                for (int k = 0; k < vertices && at(10); ++k) {
                    LwVertex v;
                    v.x = realAt(10);
                    v.y = realAt(20);
                    if (at(42)) v.bulge = realAt(42);
                    p.vertices.push_back(v);
                }
            } else {
                int edges = intAt(93);
                for (int k = 0; k < edges && at(72); ++k) p.edges.push_back(edge());
            }
            int sources = intAt(97);
            for (int k = 0; k < sources && at(330); ++k) p.sources.push_back(handle(t_[i_++]));
            h_.paths.push_back(std::move(p));
        }
    }

    HatchEdge edge() {
        HatchEdge e;
        e.type = intAt(72);
        switch (e.type) {
            case 1:
                e.ax = realAt(10), e.ay = realAt(20), e.bx = realAt(11), e.by = realAt(21);
                break;
            case 2:
                e.ax = realAt(10), e.ay = realAt(20), e.r = realAt(40);
                e.s = realAt(50), e.e = realAt(51), e.ccw = intAt(73) != 0;
                break;
            case 3:
                e.ax = realAt(10), e.ay = realAt(20), e.bx = realAt(11), e.by = realAt(21);
                e.r = realAt(40), e.s = realAt(50), e.e = realAt(51), e.ccw = intAt(73) != 0;
                break;
            default:
                // A spline edge: its tags up to the next edge, the source count or the end
                // of the path.
                while (i_ < t_.size() && t_[i_].code != 72 && t_[i_].code != 97 &&
                       t_[i_].code != 92 && t_[i_].code != 75)
                    e.splineTags.push_back(t_[i_++]);
        }
        return e;
    }

    void patternLines(int count) {
        for (int n = 0; n < count && at(53); ++n) {
            HatchPatternLine l;
            l.angle = realAt(53), l.baseX = realAt(43), l.baseY = realAt(44);
            l.offsetX = realAt(45), l.offsetY = realAt(46);
            int dashes = intAt(79);
            for (int k = 0; k < dashes && at(49); ++k) l.dashes.push_back(realAt(49));
            h_.patternLines.push_back(std::move(l));
        }
    }

    void seeds(int count) {
        for (int n = 0; n < count && at(10); ++n) {
            Vec3 s;
            s.x = realAt(10), s.y = realAt(20);
            h_.seeds.push_back(s);
        }
    }

    Hatch& h_;
    TagSpan t_;
    std::size_t i_ = 0;
};

void decode(Hatch& e, TagSpan body) {
    // The hatch subclass is a sequence (paths, edges, pattern lines), so it is parsed in one
    // piece; the entity part and any other subclass go the common way.
    Tags hatchTags, rest;
    bool inHatch = false, hasMarkers = false;
    for (const Tag& t : body) {
        if (t.code == 100) {
            hasMarkers = true;
            inHatch = t.value == "AcDbHatch";
            if (!inHatch) rest.push_back(t);
            continue;
        }
        (inHatch ? hatchTags : rest).push_back(t);
    }
    if (!hasMarkers) {
        // Without subclasses: the common tags come before the elevation point.
        rest.clear();
        hatchTags.clear();
        bool started = false;
        for (const Tag& t : body) {
            if (t.code == 10) started = true;
            (started ? hatchTags : rest).push_back(t);
        }
    }
    decodeEntity(e, rest, [](std::string_view, const Tag&) { return false; });
    HatchParser(e, hatchTags).run(e.tail);
}

// ---- objects ----

void decode(Dictionary& d, TagSpan body) {
    std::string pendingName;
    bool hasName = false;
    walkBody(body, d.extra, [&](std::string_view subclass, const Tag& t) {
        if (subclass != "AcDbDictionary" && !subclass.empty()) return false;
        switch (t.code) {
            case 280:
                d.hardOwner = integer(t) != 0;
                return true;
            case 281:
                d.cloning = integer(t, 1);
                return true;
            case 3:
                pendingName = t.value;
                hasName = true;
                return true;
            case 350:
            case 360:
                if (!hasName) return false;
                d.entries.push_back({pendingName, handle(t), t.code});
                hasName = false;
                return true;
        }
        return false;
    });
}

void decode(Group& g, TagSpan body) {
    walkBody(body, g.extra, [&](std::string_view, const Tag& t) {
        switch (t.code) {
            case 300:
                g.description = t.value;
                return true;
            case 70:
                g.unnamed = integer(t) != 0;
                return true;
            case 71:
                g.selectable = integer(t, 1) != 0;
                return true;
            case 340:
                g.entities.push_back(handle(t));
                return true;
        }
        return false;
    });
}

void decode(XRecord& x, TagSpan body) {
    bool first = true;
    bool inRecord = false;
    for (const Tag& t : body) {
        if (!inRecord) {
            if (t.code == 100 && t.value == "AcDbXrecord") {
                inRecord = true;
                continue;
            }
            x.extra.push_back(t);
            continue;
        }
        if (first && t.code == 280) {
            x.cloning = integer(t, 1);
        } else {
            x.data.push_back(t);
        }
        first = false;
    }
}

// ---- table records ----

template <class R, class Take>
void decodeRecord(R& r, TagSpan body, Take&& take) {
    walkBody(body, r.extra, [&](std::string_view subclass, const Tag& t) {
        if (subclass == "AcDbSymbolTableRecord") return false;
        if (t.code == 2) return r.name = t.value, true;
        if (t.code == 70) return r.flags = integer(t), true;
        return take(subclass, t);
    });
}

void decode(Layer& r, TagSpan body) {
    decodeRecord(r, body, [&](std::string_view, const Tag& t) {
        switch (t.code) {
            case 62:
                r.color = integer(t, 7);
                return true;
            case 420:
                r.trueColor = integer(t, -1);
                return true;
            case 6:
                r.linetype = t.value;
                return true;
            case 370:
                r.lineweight = integer(t, -3);
                return true;
            case 290:
                r.plot = integer(t, 1) != 0;
                return true;
        }
        return false;
    });
}

void decode(Linetype& r, TagSpan body) {
    decodeRecord(r, body, [&](std::string_view, const Tag& t) {
        switch (t.code) {
            case 3:
                r.description = t.value;
                return true;
            case 72:
            case 73:
                return true;  // alignment "A" and the count are implied
            case 40:
                r.patternLength = real(t);
                return true;
            case 49: {
                LinetypeElement element;
                element.length = real(t);
                r.elements.push_back(element);
                return true;
            }
        }
        if (r.elements.empty()) return false;
        LinetypeElement& el = r.elements.back();
        switch (t.code) {
            case 74:
                el.type = integer(t);
                return true;
            case 75:
                el.shape = integer(t);
                return true;
            case 340:
                el.style = handle(t);
                return true;
            case 46:
                el.scale = real(t, 1);
                return true;
            case 50:
                el.rotation = real(t);
                return true;
            case 44:
                el.offsetX = real(t);
                return true;
            case 45:
                el.offsetY = real(t);
                return true;
            case 9:
                el.text = t.value;
                return true;
        }
        return false;
    });
}

void decode(TextStyle& r, TagSpan body) {
    decodeRecord(r, body, [&](std::string_view, const Tag& t) {
        switch (t.code) {
            case 40:
                r.fixedHeight = real(t);
                return true;
            case 41:
                r.widthFactor = real(t, 1);
                return true;
            case 50:
                r.oblique = real(t);
                return true;
            case 71:
                r.generation = integer(t);
                return true;
            case 42:
                r.lastHeight = real(t);
                return true;
            case 3:
                r.font = t.value;
                return true;
            case 4:
                r.bigFont = t.value;
                return true;
        }
        return false;
    });
}

void decode(AppId& r, TagSpan body) {
    decodeRecord(r, body, [](std::string_view, const Tag&) { return false; });
}

void decode(BlockRecord& r, TagSpan body) {
    decodeRecord(r, body, [&](std::string_view, const Tag& t) {
        switch (t.code) {
            case 340:
                r.layout = handle(t);
                return true;
            case 280:
                r.explodable = integer(t, 1) != 0;
                return true;
            case 281:
                r.scalable = integer(t, 1) != 0;
                return true;
        }
        return false;
    });
    // 70 of a block record is its insertion units, not flags.
    r.insertUnits = r.flags;
    r.flags = 0;
}

template <class T>
std::unique_ptr<Object> make(const std::string& type, TagSpan tags) {
    auto o = std::make_unique<T>();
    o->type = type;
    TagSpan body = splitCommon(*o, tags);
    decode(*o, body);
    return o;
}

std::unique_ptr<Object> makeOtherEntity(const std::string& type, TagSpan tags) {
    auto o = std::make_unique<OtherEntity>(type);
    TagSpan body = splitCommon(*o, tags);
    decodeEntity(*o, body, [](std::string_view, const Tag&) { return false; });
    return o;
}

std::unique_ptr<Object> makeOtherRecord(const std::string& type, TagSpan tags) {
    auto o = std::make_unique<OtherRecord>(type);
    TagSpan body = splitCommon(*o, tags);
    for (const Tag& t : body) {
        if (t.code == 2 && o->name.empty()) o->name = t.value;
        if (t.code == 70) o->flags = integer(t);
    }
    o->extra.assign(body.begin(), body.end());
    return o;
}

}  // namespace

std::unique_ptr<Object> decodeObject(const std::string& type, TagSpan tags, Section section) {
    switch (section) {
        case Section::Tables:
            if (type == "LAYER") return make<Layer>(type, tags);
            if (type == "LTYPE") return make<Linetype>(type, tags);
            if (type == "STYLE") return make<TextStyle>(type, tags);
            if (type == "APPID") return make<AppId>(type, tags);
            if (type == "BLOCK_RECORD") return make<BlockRecord>(type, tags);
            return makeOtherRecord(type, tags);
        case Section::Objects: {
            if (type == "DICTIONARY") return make<Dictionary>(type, tags);
            if (type == "GROUP") return make<Group>(type, tags);
            if (type == "XRECORD") return make<XRecord>(type, tags);
            auto o = std::make_unique<OtherObject>(type);
            TagSpan body = splitCommon(*o, tags);
            o->extra.assign(body.begin(), body.end());
            return o;
        }
        case Section::Blocks:
        case Section::Entities:
            break;
    }
    if (type == "LINE") return make<Line>(type, tags);
    if (type == "ARC") return make<Arc>(type, tags);
    if (type == "CIRCLE") return make<Circle>(type, tags);
    if (type == "ELLIPSE") return make<Ellipse>(type, tags);
    if (type == "LWPOLYLINE") return make<LwPolyline>(type, tags);
    if (type == "POLYLINE") return make<Polyline>(type, tags);
    if (type == "VERTEX") return make<Vertex>(type, tags);
    if (type == "SEQEND") return make<SeqEnd>(type, tags);
    if (type == "SPLINE") return make<Spline>(type, tags);
    if (type == "RAY") return make<Ray>(type, tags);
    if (type == "XLINE") return make<XLine>(type, tags);
    if (type == "POINT") return make<PointEntity>(type, tags);
    if (type == "TEXT") return make<Text>(type, tags);
    if (type == "MTEXT") return make<MText>(type, tags);
    if (type == "HATCH") return make<Hatch>(type, tags);
    if (type == "LEADER") return make<Leader>(type, tags);
    if (type == "INSERT") return make<Insert>(type, tags);
    if (type == "ATTRIB") return make<Attrib>(type, tags);
    if (type == "ATTDEF") return make<AttDef>(type, tags);
    return makeOtherEntity(type, tags);
}

}  // namespace wendu::host
