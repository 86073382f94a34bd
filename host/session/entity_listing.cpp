#include "host/session/entity_listing.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace wendu::host {

namespace {

constexpr double kPi = 3.14159265358979323846;

std::string number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", v);
    return text;
}

std::string point(const Vec3& p) {
    return number(p.x) + "," + number(p.y) + (p.z != 0 ? "," + number(p.z) : "");
}

std::string colorText(int color) {
    if (color == 256) return "by layer";
    if (color == 0) return "by block";
    return std::to_string(std::abs(color));
}

// The length of a lightweight polyline with its arcs.
double polylineLength(const LwPolyline& p) {
    double total = 0;
    const std::size_t n = p.vertices.size();
    for (std::size_t i = 0; i + (p.closed ? 0 : 1) < n; ++i) {
        const LwVertex& a = p.vertices[i];
        const LwVertex& b = p.vertices[(i + 1) % n];
        double chord = std::hypot(b.x - a.x, b.y - a.y);
        if (a.bulge == 0 || chord == 0) {
            total += chord;
        } else {
            double angle = 4 * std::atan(std::fabs(a.bulge));
            total += chord / 2 / std::sin(angle / 2) * angle;
        }
    }
    return total;
}

}  // namespace

std::string describeEntity(const Database& db, const Entity& e) {
    std::ostringstream out;
    auto row = [&](const std::string& name, const std::string& value) {
        out << "\n  " << name << ": " << value;
    };
    char handle[32];
    std::snprintf(handle, sizeof handle, "%llX", static_cast<unsigned long long>(e.handle));
    out << "\n" << e.type;
    row("layer", e.layer);
    row("handle", handle);
    row("colour", colorText(e.color));
    if (!e.linetype.empty()) row("line type", e.linetype);
    switch (e.kind) {
        case Kind::Line: {
            const auto& l = static_cast<const Line&>(e);
            row("from", point(l.start));
            row("to", point(l.end));
            row("length",
                number(std::hypot(l.end.x - l.start.x, l.end.y - l.start.y, l.end.z - l.start.z)));
            break;
        }
        case Kind::Circle: {
            const auto& c = static_cast<const Circle&>(e);
            row("centre", point(c.center));
            row("radius", number(c.radius));
            break;
        }
        case Kind::Arc: {
            const auto& a = static_cast<const Arc&>(e);
            row("centre", point(a.center));
            row("radius", number(a.radius));
            row("start angle", number(a.startAngle));
            row("end angle", number(a.endAngle));
            double sweep = std::fmod(a.endAngle - a.startAngle + 720, 360);
            row("length", number(a.radius * sweep * kPi / 180));
            break;
        }
        case Kind::LwPolyline: {
            const auto& p = static_cast<const LwPolyline&>(e);
            row("vertices", std::to_string(p.vertices.size()) + (p.closed ? ", closed" : ""));
            if (!p.vertices.empty()) {
                row("first", point({p.vertices.front().x, p.vertices.front().y, p.elevation}));
                row("last", point({p.vertices.back().x, p.vertices.back().y, p.elevation}));
            }
            row("length", number(polylineLength(p)));
            if (p.hasConstantWidth) row("width", number(p.constantWidth));
            break;
        }
        case Kind::Text:
        case Kind::Attrib:
        case Kind::AttDef: {
            const auto& t = static_cast<const Text&>(e);
            row("text", "\"" + t.text + "\"");
            row("position", point(t.position));
            row("height", number(t.height));
            row("style", t.style);
            break;
        }
        case Kind::MText: {
            const auto& t = static_cast<const MText&>(e);
            row("text", "\"" + t.contents + "\"");
            row("position", point(t.location));
            row("height", number(t.height));
            break;
        }
        case Kind::Insert: {
            const auto& i = static_cast<const Insert&>(e);
            row("block", i.block);
            row("position", point(i.position));
            row("scale", number(i.scale.x) + " x " + number(i.scale.y));
            row("rotation", number(i.rotation));
            for (Handle h : i.attribs)
                if (auto* a = db.getAs<Attrib>(h))
                    row("attribute " + a->tag, "\"" + a->text + "\"");
            break;
        }
        default:
            break;
    }
    for (const XDataApp& x : e.xdata()) row("extended data", x.app);
    // The groups it belongs to.
    for (Handle r : e.reactors)
        if (db.getAs<Group>(r)) {
            std::snprintf(handle, sizeof handle, "%llX", static_cast<unsigned long long>(r));
            row("group", handle);
        }
    return out.str();
}

}  // namespace wendu::host
