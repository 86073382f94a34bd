// What the encoders of entities, objects and table records share: the common head of every
// object, extended data, and the writing of a body under its subclass.
#pragma once

#include <cmath>
#include <string>
#include <string_view>

#include "host/dxf/dxf_object_codec.h"

namespace wendu::host::encoding {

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

;

inline void writeHead(const Object& o, DxfOut& out, int handleCode = 5) {
    out.tag(0, o.type);
    out.handle(handleCode, o.handle);
    out.tags(o.appGroups());
    if (!o.reactors.empty()) {
        out.tag(102, "{ACAD_REACTORS");
        for (Handle r : o.reactors) out.handle(330, r);
        out.tag(102, "}");
    }
    if (o.xdictionary()) {
        out.tag(102, "{ACAD_XDICTIONARY");
        out.handle(360, o.xdictionary());
        out.tag(102, "}");
    }
    out.handle(330, o.owner);
}

inline void writeXData(const Object& o, DxfOut& out) {
    for (const auto& app : o.xdata()) {
        out.tag(1001, app.app);
        out.tags(app.tags);
    }
}

inline void writeEntityHead(const Entity& e, DxfOut& out) {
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
    out.tags(e.entityExtra());
}

inline void writeNormal(DxfOut& out, const Vec3& n, int code = 210) {
    if (!(n == kNormalZ)) out.point(code, n);
}

inline void writeThickness(DxfOut& out, double thickness) {
    if (thickness != 0) out.real(39, thickness);
}

// ---- defined in the topic files --------------------------------------------------------

void encode(const Line& e, DxfOut& out);

void encode(const Circle& e, DxfOut& out);

void encode(const Arc& e, DxfOut& out);

void encode(const Ellipse& e, DxfOut& out);

void encode(const PointEntity& e, DxfOut& out);

void encode(const Ray& e, DxfOut& out);

void encode(const XLine& e, DxfOut& out);

void encode(const LwPolyline& e, DxfOut& out);

void encode(const Polyline& e, DxfOut& out);

void encode(const Vertex& e, DxfOut& out);

void encode(const SeqEnd& e, DxfOut& out);

void encode(const Spline& e, DxfOut& out);

void encode(const Text& e, DxfOut& out);

void encode(const Attrib& e, DxfOut& out);

void encode(const AttDef& e, DxfOut& out);

void encode(const MText& e, DxfOut& out);

void encode(const Hatch& e, DxfOut& out);

void encode(const Leader& e, DxfOut& out);

void encode(const Insert& e, DxfOut& out);

void encode(const OtherEntity& e, DxfOut& out);

void encode(const Dictionary& d, DxfOut& out);

void encode(const Group& g, DxfOut& out);

void encode(const XRecord& r, DxfOut& out);

void encode(const OtherObject& o, DxfOut& out);

void encode(const Layer& r, DxfOut& out);

void encode(const Linetype& r, DxfOut& out);

void encode(const TextStyle& r, DxfOut& out);

void encode(const AppId& r, DxfOut& out);

void encode(const BlockRecord& r, DxfOut& out);

void encode(const OtherRecord& r, DxfOut& out);

template <class E, class Body>
void writeEntity(const E& e, DxfOut& out, Body&& body) {
    writeEntityHead(e, out);
    ExtraSegments extras(e.extra());
    body(extras);
    extras.writeRest(out);
    writeXData(e, out);
}

}  // namespace wendu::host::encoding
