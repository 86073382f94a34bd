// Checks shared by the fuzz targets: a finding prints what is wrong and aborts, so that the
// fuzzing engine keeps the input.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/database/database.h"
#include "host/database/dxf_tag.h"
#include "host/dxf/dxf_reader.h"
#include "host/dxf/dxf_writer.h"

namespace wendu::fuzz {

[[noreturn]] inline void finding(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
}

// Reading in pieces (tiny ones, so that every record is at a piece's edge) gives what one
// pass gives: the same refusal or the same repairs and the same drawing.
inline void checkPiecesRead(std::string_view bytes) {
    host::Database one, parts;
    host::ReadResult a = host::readDxf(bytes, one, host::ReadOptions{false, 0, 0});
    host::ReadResult b = host::readDxf(bytes, parts, host::ReadOptions{true, 64, 2});
    if (a.ok != b.ok || a.error != b.error) finding("read in pieces", "refused differently");
    if (a.repairs != b.repairs || a.dropped != b.dropped)
        finding("read in pieces", "repaired differently");
    if (a.ok && host::writeDxf(one) != host::writeDxf(parts))
        finding("read in pieces", "a different drawing");
}

inline void checkFinite(const char* what, double value) {
    if (!std::isfinite(value)) finding(what, std::to_string(value));
}

inline bool isNumeric(host::ValueType type) {
    using host::ValueType;
    return type == ValueType::Double || type == ValueType::Int16 || type == ValueType::Int32 ||
           type == ValueType::Int64 || type == ValueType::Bool;
}

inline bool notFinite(std::string_view value) {
    std::string text(value);
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text.find("nan") != std::string::npos || text.find("inf") != std::string::npos;
}

// The written text is ASCII: a group code line, then its value line. Every number is finite.
inline void checkNumbers(const std::string& text) {
    std::size_t pos = 0, line = 1;
    auto nextLine = [&](std::string_view& out) {
        if (pos >= text.size()) return false;
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        out = std::string_view(text).substr(pos, end - pos);
        if (!out.empty() && out.back() == '\r') out.remove_suffix(1);
        pos = end + 1;
        ++line;
        return true;
    };
    std::string_view codeLine, value;
    while (nextLine(codeLine)) {
        if (!nextLine(value))
            finding("written file ends after a group code", std::string(codeLine));
        auto code = host::parseInt(codeLine);
        if (!code) finding("written group code is not a number", std::string(codeLine));
        if (isNumeric(host::valueTypeOf(static_cast<int>(*code))) && notFinite(value))
            finding("written number is not finite", "line " + std::to_string(line - 1) + ": " +
                                                        std::string(codeLine) + " " +
                                                        std::string(value));
    }
}

// Every number of the typed objects of a drawing is finite. (The writer turns a non-finite
// number into 0, so the written text alone would hide a NaN the commands made.)
class FiniteCheck {
  public:
    void operator()(const Object& o) {
        handle_ = o.handle;
        type_ = o.type;
        if (auto* e = dynamic_cast<const Entity*>(&o)) n(e->linetypeScale);
        if (auto* l = dynamic_cast<const Line*>(&o))
            p(l->start), p(l->end), n(l->thickness()), p(l->normal());
        if (auto* c = dynamic_cast<const Circle*>(&o)) p(c->center), n(c->radius), p(c->normal());
        if (auto* a = dynamic_cast<const Arc*>(&o))
            p(a->center), n(a->radius), n(a->startAngle), n(a->endAngle), p(a->normal());
        if (auto* e = dynamic_cast<const Ellipse*>(&o))
            p(e->center), p(e->majorAxis), n(e->ratio), n(e->startParam), n(e->endParam);
        if (auto* pt = dynamic_cast<const PointEntity*>(&o)) p(pt->position), n(pt->angle);
        if (auto* r = dynamic_cast<const Ray*>(&o)) p(r->start), p(r->direction);
        if (auto* x = dynamic_cast<const XLine*>(&o)) p(x->start), p(x->direction);
        if (auto* l = dynamic_cast<const LwPolyline*>(&o)) {
            n(l->constantWidth), n(l->elevation), p(l->normal);
            for (const LwVertex& v : l->vertices)
                n(v.x), n(v.y), n(v.startWidth), n(v.endWidth), n(v.bulge);
        }
        if (auto* pl = dynamic_cast<const Polyline*>(&o))
            n(pl->elevation), n(pl->defaultStartWidth), n(pl->defaultEndWidth), p(pl->normal);
        if (auto* v = dynamic_cast<const Vertex*>(&o))
            p(v->position), n(v->startWidth), n(v->endWidth), n(v->bulge), n(v->tangent);
        if (auto* sp = dynamic_cast<const Spline*>(&o)) {
            for (double k : sp->knots) n(k);
            for (double w : sp->weights) n(w);
            for (const Vec3& q : sp->controlPoints) p(q);
            for (const Vec3& q : sp->fitPoints) p(q);
        }
        if (auto* t = dynamic_cast<const Text*>(&o))
            p(t->position), p(t->alignPoint), n(t->height), n(t->rotation), n(t->widthFactor),
                n(t->oblique);
        if (auto* m = dynamic_cast<const MText*>(&o))
            p(m->location), n(m->height), n(m->width), p(m->direction), n(m->rotation),
                n(m->lineSpacingFactor);
        if (auto* h = dynamic_cast<const Hatch*>(&o)) {
            n(h->elevation), n(h->patternAngle), n(h->patternScale), n(h->pixelSize);
            for (const HatchPath& path : h->paths) {
                for (const LwVertex& v : path.vertices) n(v.x), n(v.y), n(v.bulge);
                for (const HatchEdge& e : path.edges)
                    n(e.ax), n(e.ay), n(e.bx), n(e.by), n(e.r), n(e.s), n(e.e);
            }
            for (const HatchPatternLine& l : h->patternLines) {
                n(l.angle), n(l.baseX), n(l.baseY), n(l.offsetX), n(l.offsetY);
                for (double d : l.dashes) n(d);
            }
            for (const Vec3& q : h->seeds) p(q);
        }
        if (auto* l = dynamic_cast<const Leader*>(&o)) {
            n(l->textHeight), n(l->textWidth), p(l->horizontalDirection);
            for (const Vec3& q : l->vertices) p(q);
        }
        if (auto* i = dynamic_cast<const Insert*>(&o))
            p(i->position), p(i->scale), n(i->rotation), n(i->columnSpacing), n(i->rowSpacing);
        if (auto* lt = dynamic_cast<const Linetype*>(&o)) {
            n(lt->patternLength);
            for (const LinetypeElement& e : lt->elements)
                n(e.length), n(e.scale), n(e.rotation), n(e.offsetX), n(e.offsetY);
        }
        if (auto* st = dynamic_cast<const TextStyle*>(&o))
            n(st->fixedHeight), n(st->widthFactor), n(st->oblique), n(st->lastHeight);
        if (auto* b = dynamic_cast<const BlockRecord*>(&o)) p(b->base);
    }

    std::vector<std::string> found;

  private:
    void n(double v) {
        if (!std::isfinite(v))
            found.push_back("object " + std::to_string(handle_) + " (" + type_ +
                            "): " + std::to_string(v));
    }
    void p(const Vec3& v) { n(v.x), n(v.y), n(v.z); }
    Handle handle_ = 0;
    std::string type_;
};

// The numbers of a drawing's objects that are not finite, as "object HANDLE (TYPE): VALUE".
inline std::vector<std::string> nonFiniteNumbers(const host::Database& db) {
    FiniteCheck check;
    for (const auto& [handle, object] : db.objects())
        if (object) check(*object);
    return check.found;
}

// Every object holds finite numbers; the drawing is written; the text carries only finite numbers
// and reads back without a single repair: we never write what we could not read cleanly.
inline void checkWrittenDrawing(const host::Database& db) {
    if (auto bad = nonFiniteNumbers(db); !bad.empty())
        finding("a drawing holds a number that is not finite", bad.front());
    std::string written = host::writeDxf(db);
    checkNumbers(written);
    host::Database again;
    host::ReadResult back = host::readDxf(written, again);
    if (!back.ok) finding("a drawing we wrote does not read back", back.error);
    if (!back.repairs.empty())
        finding("a drawing we wrote needs repairs to read back", back.repairs.front());
}

}  // namespace wendu::fuzz
