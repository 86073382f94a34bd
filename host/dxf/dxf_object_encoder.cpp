// Typed objects to tags in the structure of R2010 and later files. The tags an object kept
// from reading (`extra`) are written back in the subclass they were read in.
#include <charconv>
#include <cmath>
#include <cstring>

#include "host/dxf/dxf_encoding.h"
#include "host/dxf/dxf_object_codec.h"
#include "host/dxf/kept_tags_check.h"

namespace wendu::host {

void DxfOut::tag(int code, std::string_view value) {
    // Binary data that is not whole bytes of hex digits would make the file unreadable.
    if (((code >= 310 && code <= 319) || code == 1004) && !isHexData(value)) return;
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

using namespace encoding;
// namespace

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
