#include "host/render/render_scene.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "host/database/palette.h"
#include "host/geometry/curve_geometry.h"
#include "host/geometry/entity_outline.h"
#include "host/render/drawing_values.h"

namespace wendu::host::render {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMaxDepth = 16;

Pt ocs(double x, double y, double z, const Vec3& normal) {
    return flat(ocsToWcs({x, y, z}, normal));
}

std::uint32_t paletteRgb(int index) {
    index = std::abs(index);
    if (index == 7 || index < 1 || index > 255) return 0x000000;  // black on white paper
    return paletteColor(index) & 0xFFFFFF;
}

// Points of an arc about `c` from angle `a0` sweeping `sweep` radians (signed). With the size
// of a unit in pixels the chords stay within a quarter pixel of the arc; without it a full
// circle gets 128 of them. For measuring (a negative size) a few points are enough: they lie
// on the polygon that circumscribes the arc, which holds the whole arc.
void appendArc(std::vector<Pt>& out, Pt c, double r, double a0, double sweep, double pxPerUnit) {
    int steps = std::clamp(static_cast<int>(std::fabs(sweep) / (2 * kPi) * 128) + 2, 2, 512);
    double radius = r;
    if (pxPerUnit < 0) {
        steps = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / (2 * kPi) * 24)), 2, 24);
        radius = r / std::cos(std::fabs(sweep) / steps / 2);
    } else if (pxPerUnit > 0 && std::isfinite(r * pxPerUnit)) {
        double rpx = r * pxPerUnit;
        double step = rpx > 0.125 ? 2 * std::acos(1 - 0.25 / rpx) : kPi;
        steps = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / step)), 1, 512);
    }
    for (int i = 0; i <= steps; ++i) {
        double a = a0 + sweep * i / steps;
        out.push_back({c.x + radius * std::cos(a), c.y + radius * std::sin(a)});
    }
}

}  // namespace

Affine Affine::rotate(double radians) {
    double c = std::cos(radians), s = std::sin(radians);
    return {c, s, -s, c, 0, 0};
}

void appendBulge(std::vector<Pt>& out, Pt a, Pt b, double bulge, bool withEnd, double pxPerUnit) {
    double dx = b.x - a.x, dy = b.y - a.y, chord = std::hypot(dx, dy);
    if (std::fabs(bulge) < 1e-9 || !std::isfinite(bulge) || chord < 1e-12) {
        out.push_back(a);
        if (withEnd) out.push_back(b);
        return;
    }
    double theta = 4 * std::atan(bulge);
    double h = chord * (1 - bulge * bulge) / (4 * bulge);
    Pt c{(a.x + b.x) / 2 - dy / chord * h, (a.y + b.y) / 2 + dx / chord * h};
    double r = std::hypot(a.x - c.x, a.y - c.y);
    std::vector<Pt> arc;
    appendArc(arc, c, r, std::atan2(a.y - c.y, a.x - c.x), theta, pxPerUnit);
    if (!withEnd) arc.pop_back();
    out.insert(out.end(), arc.begin(), arc.end());
}

Painter::Painter(const Database& db, cairo_t* cr, const Affine& view, double pxPerMm,
                 bool measuring, TextMetrics* metrics)
    : db_(db), cr_(cr), view_(view), pxPerMm_(pxPerMm), measuring_(measuring) {
    if (!metrics) ownMetrics_ = std::make_unique<TextMetrics>();
    metrics_ = metrics ? metrics : ownMetrics_.get();
    ltscale_ = headerNumber(db, "$LTSCALE", 1);
    if (!(ltscale_ > 0)) ltscale_ = 1;
    if (cr_) cairo_get_matrix(cr_, &base_);
}

Painter::~Painter() {
    if (sharedBudget_ && reserved_ > 0)
        sharedBudget_->fetch_add(reserved_, std::memory_order_relaxed);
}

bool Painter::spendShared(std::size_t n) {
    // What the reservation lacks, and a batch more while the budget has it to spare; near its
    // end only what is needed, so that no painter runs short while others hold much unspent.
    constexpr std::size_t kBatch = 256;
    const std::size_t need = n - reserved_;
    std::size_t left = sharedBudget_->load(std::memory_order_relaxed);
    std::size_t take;
    do {
        if (need > left) {
            sharedBudget_->store(0, std::memory_order_relaxed);
            cutShort_ = true;
            return false;
        }
        take = left >= need + kBatch ? need + kBatch : need;
    } while (!sharedBudget_->compare_exchange_weak(left, left - take, std::memory_order_relaxed));
    reserved_ = reserved_ + take - n;
    return true;
}

void Painter::cover(Pt p) {
    if (!finite(p)) return;
    if (empty_) {
        min_ = max_ = p;
        empty_ = false;
        return;
    }
    min_ = {std::min(min_.x, p.x), std::min(min_.y, p.y)};
    max_ = {std::max(max_.x, p.x), std::max(max_.y, p.y)};
}

void Painter::setColor(std::uint32_t rgb) {
    if (rgb == 0) rgb = ink_;
    cairo_set_source_rgb(cr_, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0,
                         (rgb & 255) / 255.0);
}

// Records by name, remembered: the tables are searched once for each name a drawing uses.
template <class T>
const T* lookUp(std::unordered_map<std::string, const Record*>& known, const Database& db,
                TableId table, const std::string& name) {
    auto [it, added] = known.try_emplace(name, nullptr);
    if (added) it->second = db.record<T>(table, name);
    return static_cast<const T*>(it->second);
}

const Layer* Painter::layerNamed(const std::string& name) const {
    return lookUp<Layer>(layers_, db_, TableId::Layer, name);
}
const Linetype* Painter::linetypeNamed(const std::string& name) const {
    return lookUp<Linetype>(linetypes_, db_, TableId::Linetype, name);
}
const BlockRecord* Painter::blockNamed(const std::string& name) const {
    return lookUp<BlockRecord>(blocks_, db_, TableId::BlockRecord, name);
}
const TextStyle* Painter::styleNamed(const std::string& name) const {
    return lookUp<TextStyle>(styles_, db_, TableId::Style, name);
}
const Entity* Painter::entity(Handle h) const {
    const Object* o = db_.get(h);
    return o && isEntityKind(o->kind) ? static_cast<const Entity*>(o) : nullptr;
}

void Painter::drawBlock(const BlockRecord& block) {
    Inherited in;
    for (Handle h : block.entities)
        if (auto* e = entity(h)) drawEntity(*e, in), flush();
    measureDeferred();
}

void Painter::drawEntities(const std::vector<Handle>& handles) {
    Inherited in;
    for (Handle h : handles)
        if (auto* e = entity(h)) drawEntity(*e, in), flush();
    measureDeferred();
}

void Painter::drawEntities(const std::vector<const Entity*>& entities) {
    Inherited in;
    for (const Entity* e : entities)
        if (e) drawEntity(*e, in), flush();
    measureDeferred();
}

bool Painter::resolve(const Entity& e, const Inherited& in, Pen& pen,
                      std::string& layerName) const {
    if (e.invisible) return false;
    layerName = (e.layer == "0" && in.depth > 0) ? in.layer : e.layer.str();
    const Layer* layer = layerNamed(layerName);
    if (layer && (layer->frozen() || layer->off() || !layer->plot)) return false;
    // the layer of the definition points of dimensions never plots
    if (layerName.size() == 9 && upper(layerName) == "DEFPOINTS") return false;
    if (e.trueColor >= 0)
        pen.rgb = static_cast<std::uint32_t>(e.trueColor) & 0xFFFFFF;
    else if (e.color == 0)
        pen.rgb = in.rgb;
    else if (e.color == 256 || e.color == 257)
        pen.rgb = !layer                  ? 0
                  : layer->trueColor >= 0 ? layer->trueColor & 0xFFFFFF
                                          : paletteRgb(layer->color);
    else
        pen.rgb = paletteRgb(e.color);

    std::string lt = upper(e.linetype);
    if (lt.empty() || lt == "BYLAYER") lt = layer ? upper(layer->linetype) : "CONTINUOUS";
    if (lt == "BYBLOCK") lt = upper(in.linetype);
    pen.dashes.clear();
    if (!lt.empty() && lt != "CONTINUOUS")
        if (const auto* type = linetypeNamed(lt)) {
            double scale = ltscale_ * (e.linetypeScale > 0 ? e.linetypeScale : 1);
            double total = 0;
            pen.marks.clear();
            for (const auto& el : type->elements) {
                pen.dashes.push_back(el.length * scale);
                total += std::fabs(el.length * scale);
                if (el.type & (2 | 4)) pen.marks.push_back({total, &el, scale});
            }
            if (!(total > 0) || !std::isfinite(total)) pen.dashes.clear(), pen.marks.clear();
        }

    int lw = e.lineweight;
    if (lw == -1) lw = layer ? layer->lineweight : -3;
    if (lw == -2) lw = in.lineweight;
    if (lw < 0) lw = 25;
    pen.widthPx = std::max(thinnest_, lw / 100.0 * pxPerMm_);
    return true;
}

void Painter::drawEntity(const Entity& e, const Inherited& in) {
    if (!spend(1)) return;
    Pen pen;
    std::string layer;
    if (!resolve(e, in, pen, layer)) return;
    switch (e.kind) {
        case Kind::Line: {
            const auto& l = static_cast<const Line&>(e);
            stroke({flat(l.start), flat(l.end)}, false, in, pen);
            break;
        }
        case Kind::Circle: {
            const auto& c = static_cast<const Circle&>(e);
            if (!(c.radius > 0)) break;
            std::vector<Pt> pts;
            appendArc(pts, {c.center.x, c.center.y}, c.radius, 0, 2 * kPi, pxPerUnit(in));
            for (Pt& p : pts) p = ocs(p.x, p.y, c.center.z, c.normal());
            stroke(pts, true, in, pen);
            break;
        }
        case Kind::Arc: {
            const auto& a = static_cast<const Arc&>(e);
            if (!(a.radius > 0)) break;
            double sweep = std::fmod(a.endAngle - a.startAngle, 360.0);
            if (sweep <= 0) sweep += 360;
            std::vector<Pt> pts;
            appendArc(pts, {a.center.x, a.center.y}, a.radius, a.startAngle * kPi / 180,
                      sweep * kPi / 180, pxPerUnit(in));
            for (Pt& p : pts) p = ocs(p.x, p.y, a.center.z, a.normal());
            stroke(pts, false, in, pen);
            break;
        }
        case Kind::Ellipse: {
            const auto& el = static_cast<const Ellipse&>(e);
            const Vec3& n = el.normal;
            const Vec3& M = el.majorAxis;
            Vec3 minor{(n.y * M.z - n.z * M.y) * el.ratio, (n.z * M.x - n.x * M.z) * el.ratio,
                       (n.x * M.y - n.y * M.x) * el.ratio};
            double t0 = el.startParam, t1 = el.endParam;
            while (t1 <= t0) t1 += 2 * kPi;
            if (!std::isfinite(t0) || !std::isfinite(t1) || t1 - t0 > 4 * kPi) break;
            std::vector<Pt> pts;
            int steps = std::max(8, static_cast<int>((t1 - t0) / (2 * kPi) * 128));
            if (double rpx = std::hypot(M.x, M.y) * pxPerUnit(in); rpx > 0 && rpx < 1e6)
                steps = std::clamp(
                    static_cast<int>(
                        std::ceil((t1 - t0) / (rpx > 0.125 ? 2 * std::acos(1 - 0.25 / rpx) : kPi))),
                    2, 512);
            for (int i = 0; i <= steps; ++i) {
                double t = t0 + (t1 - t0) * i / steps;
                pts.push_back({el.center.x + M.x * std::cos(t) + minor.x * std::sin(t),
                               el.center.y + M.y * std::cos(t) + minor.y * std::sin(t)});
            }
            stroke(pts, false, in, pen);
            break;
        }
        case Kind::Spline: {
            auto t0 = curveStartParam(db_, e), t1 = curveEndParam(db_, e);
            if (!t0 || !t1 || !(*t1 > *t0)) break;
            const auto& s = static_cast<const Spline&>(e);
            int steps = std::clamp(
                static_cast<int>(12 * std::max(s.controlPoints.size(), s.fitPoints.size())), 32,
                2000);
            std::vector<Pt> pts;
            for (int i = 0; i <= steps; ++i)
                if (auto p = curvePointAtParam(db_, e, *t0 + (*t1 - *t0) * i / steps))
                    pts.push_back(flat(*p));
            stroke(pts, (s.flags & 1) != 0, in, pen);
            break;
        }
        case Kind::Point:
            dot(flat(static_cast<const PointEntity&>(e).position), in, pen);
            break;
        case Kind::LwPolyline:
            drawLwPolyline(static_cast<const LwPolyline&>(e), in, pen);
            break;
        case Kind::Polyline:
            drawPolyline(static_cast<const Polyline&>(e), in, pen);
            break;
        case Kind::Hatch:
            drawHatch(static_cast<const Hatch&>(e), in, pen);
            break;
        case Kind::Leader:
            drawLeader(static_cast<const Leader&>(e), in, pen);
            break;
        case Kind::Text:
        case Kind::Attrib:
            if (measuring_ && deferText(static_cast<const Text&>(e), in, false)) break;
            if (!drawTinyText(static_cast<const Text&>(e), in, pen)) {
                flush();  // glyphs go on the context directly, after the strokes gathered
                drawText(static_cast<const Text&>(e), in, pen);
            }
            break;
        case Kind::AttDef:
            // shown when its own block is drawn, and when constant
            if (in.depth == 0 || (static_cast<const AttDef&>(e).flags & 2))
                if (!(static_cast<const AttDef&>(e).flags & 1)) {
                    if (measuring_ && deferText(static_cast<const Text&>(e), in, in.depth == 0))
                        break;
                    Text t = static_cast<const Text&>(e);
                    if (in.depth == 0) t.text = static_cast<const AttDef&>(e).tag;
                    if (!drawTinyText(t, in, pen)) flush(), drawText(t, in, pen);
                }
            break;
        case Kind::MText:
            flush();
            drawMText(static_cast<const MText&>(e), in, pen);
            break;
        case Kind::Insert:
            drawInsert(static_cast<const Insert&>(e), in, pen, layer);
            break;
        case Kind::Ray:
            drawUnbounded(static_cast<const Ray&>(e).start, static_cast<const Ray&>(e).direction,
                          false, in, pen);
            break;
        case Kind::XLine:
            drawUnbounded(static_cast<const XLine&>(e).start,
                          static_cast<const XLine&>(e).direction, true, in, pen);
            break;
        case Kind::OtherEntity:
            drawOther(static_cast<const OtherEntity&>(e), in, pen, layer);
            break;
        default:
            break;
    }
}

void Painter::drawLwPolyline(const LwPolyline& p, const Inherited& in, const Pen& pen) {
    std::size_t n = p.vertices.size();
    if (n == 0) return;
    auto vertex = [&](std::size_t i) { return Pt{p.vertices[i].x, p.vertices[i].y}; };
    std::size_t segments = p.closed ? n : n - 1;
    bool wide = false, uniform = true;
    double w0 = p.hasConstantWidth ? p.constantWidth : p.vertices[0].startWidth;
    for (std::size_t i = 0; i < segments && !p.hasConstantWidth; ++i) {
        const auto& v = p.vertices[i];
        if (v.startWidth != w0 || v.endWidth != w0) uniform = false;
    }
    wide = !uniform || w0 > 0;
    bool flatXY = p.normal == kNormalZ;
    auto toWorld = [&](std::vector<Pt>& pts) {
        if (!flatXY)
            for (Pt& q : pts) q = ocs(q.x, q.y, p.elevation, p.normal);
    };
    double px = pxPerUnit(in);
    if (wide && !uniform && !measuring_) {
        // bands narrower than the pen show as the pen's line
        double widest = 0;
        for (std::size_t i = 0; i < segments; ++i)
            widest = std::max({widest, p.vertices[i].startWidth, p.vertices[i].endWidth});
        if (widest * px <= pen.widthPx) uniform = true, w0 = 0;
    }
    if (!wide || uniform) {
        std::vector<Pt> pts;
        for (std::size_t i = 0; i < segments; ++i)
            appendBulge(pts, vertex(i), vertex((i + 1) % n), p.vertices[i].bulge, false, px);
        if (!p.closed) pts.push_back(vertex(n - 1));
        toWorld(pts);
        if (n == 1) {
            dot(pts[0], in, pen);
            return;
        }
        Pen wpen = pen;
        double scale = std::sqrt(std::fabs((view_ * in.m).det()));
        if (w0 > 0) wpen.widthPx = std::max(pen.widthPx, w0 * scale);
        stroke(pts, p.closed, in, wpen);
        return;
    }
    // varying widths: each segment a band, all filled at once; the axis keeps thin ones seen
    std::vector<std::vector<Pt>> bands;
    std::vector<Pt> axis;
    for (std::size_t i = 0; i < segments; ++i) {
        const auto& v = p.vertices[i];
        std::vector<Pt> centre;
        appendBulge(centre, vertex(i), vertex((i + 1) % n), v.bulge, true, px);
        std::size_t m = centre.size();
        if (m < 2) continue;
        std::vector<Pt> left, right;
        for (std::size_t k = 0; k < m; ++k) {
            Pt a = centre[k == 0 ? 0 : k - 1], b = centre[k == 0 ? 1 : k];
            double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
            if (len < 1e-15) continue;
            double w = (v.startWidth + (v.endWidth - v.startWidth) * k / (m - 1)) / 2;
            left.push_back({centre[k].x - dy / len * w, centre[k].y + dx / len * w});
            right.push_back({centre[k].x + dy / len * w, centre[k].y - dx / len * w});
        }
        std::vector<Pt> ring(left);
        ring.insert(ring.end(), right.rbegin(), right.rend());
        toWorld(ring);
        if (ring.size() >= 3) bands.push_back(std::move(ring));
        if (!axis.empty()) centre.erase(centre.begin());
        axis.insert(axis.end(), centre.begin(), centre.end());
    }
    if (!bands.empty()) fill(bands, in, pen, false);
    toWorld(axis);
    stroke(axis, false, in, pen);
}

void Painter::drawPolyline(const Polyline& p, const Inherited& in, const Pen& pen) {
    if (p.flags & (16 | 64)) return drawMesh(p, in, pen);
    std::vector<const Vertex*> vs;
    bool fitted = false;
    for (Handle h : p.vertices)
        if (auto* v = db_.getAs<Vertex>(h)) {
            vs.push_back(v);
            if (v->flags & 8) fitted = true;
        }
    std::erase_if(vs, [&](const Vertex* v) { return fitted ? !(v->flags & 8) : (v->flags & 16); });
    if (vs.empty()) return;
    if (p.flags & 8) {  // 3D polyline
        std::vector<Pt> pts;
        for (auto* v : vs) pts.push_back(flat(v->position));
        stroke(pts, p.flags & 1, in, pen);
        return;
    }
    LwPolyline lw;
    lw.closed = p.flags & 1;
    lw.elevation = p.elevation;
    lw.normal = p.normal;
    for (auto* v : vs) {
        double sw = v->startWidth, ew = v->endWidth;
        if (sw == 0 && ew == 0) sw = p.defaultStartWidth, ew = p.defaultEndWidth;
        lw.vertices.push_back({v->position.x, v->position.y, sw, ew, v->bulge});
    }
    drawLwPolyline(lw, in, pen);
}

void Painter::drawLeader(const Leader& l, const Inherited& in, const Pen& pen) {
    std::vector<Pt> pts;
    for (const Vec3& v : l.vertices) pts.push_back(flat(v));
    if (pts.size() < 2) return;
    Pen solid = pen;
    solid.dashes.clear();
    stroke(pts, false, in, pen);
    if (!l.arrowHead) return;
    double size =
        headerNumber(db_, "$DIMASZ", 0.18) * std::max(headerNumber(db_, "$DIMSCALE", 1), 1e-9);
    Pt tip = pts[0], from = pts[1];
    double dx = tip.x - from.x, dy = tip.y - from.y, len = std::hypot(dx, dy);
    if (len < 1e-12 || !(size > 0)) return;
    dx /= len, dy /= len;
    Pt base{tip.x - dx * size, tip.y - dy * size};
    double hw = size / 6;
    fill({{tip, {base.x - dy * hw, base.y + dx * hw}, {base.x + dy * hw, base.y - dx * hw}}}, in,
         solid);
}

void Painter::stroke(const std::vector<Pt>& pts, bool closed, const Inherited& in, const Pen& pen) {
    if (pts.empty()) return;
    Affine toDevice = view_ * in.m;
    if (measuring_) {
        for (Pt p : pts) cover(in.m.apply(p));
        return;
    }
    double scale = std::sqrt(std::fabs(toDevice.det()));
    std::vector<double> dashes;
    double total = 0;
    for (double d : pen.dashes) {
        double len = std::fabs(d) * scale;
        dashes.push_back(d == 0 ? 0.0 : len);
        total += len;
    }
    bool dashed = !dashes.empty() && total > 2 && std::isfinite(total);
    if (dashed) {
        // Each repeat of the pattern is drawn: a long line of short dashes costs as much as
        // as many lines. Past the budget it is drawn solid.
        double length = 0;
        for (std::size_t i = 1; i < pts.size(); ++i) {
            Pt a = toDevice.apply(pts[i - 1]), b = toDevice.apply(pts[i]);
            length += std::hypot(b.x - a.x, b.y - a.y);
        }
        double repeats = length / total;
        if (!(repeats < 1e12) || !spend(static_cast<std::size_t>(repeats) * dashes.size())) {
            dashed = false;
            cutShort_ = true;
        }
    }
    // round ends and corners cost many edges and do not show on thin lines
    bool thin = pen.widthPx < 2.5;
    auto trace = [&] {
        bool started = false;
        Pt last{};
        for (std::size_t i = 0; i < pts.size(); ++i) {
            Pt d = toDevice.apply(pts[i]);
            if (!finite(d)) continue;
            if (!started) {
                cairo_move_to(cr_, d.x, d.y), started = true, last = d;
                continue;
            }
            // points a fraction of a pixel apart add nothing but work
            if (std::fabs(d.x - last.x) < 0.2 && std::fabs(d.y - last.y) < 0.2 &&
                i + 1 < pts.size())
                continue;
            cairo_line_to(cr_, d.x, d.y);
            last = d;
        }
        if (started && closed) cairo_close_path(cr_);
        return started;
    };
    if (thin && !dashed) {
        // thin solid lines of one colour are stroked together, many to one path
        if (batchOpen_ &&
            (batchRgb_ != pen.rgb || batchWidth_ != pen.widthPx || batchPaths_ >= kMaxBatch))
            flush();
        if (!batchOpen_) {
            cairo_new_path(cr_);
            batchOpen_ = true, batchRgb_ = pen.rgb, batchWidth_ = pen.widthPx, batchPaths_ = 0;
        }
        if (trace()) ++batchPaths_;
        return;
    }
    flush();
    cairo_new_path(cr_);
    if (!trace()) return;
    setColor(pen.rgb);
    cairo_set_line_width(cr_, pen.widthPx);
    if (dashed && pen.dashes[0] < 0) {  // cairo starts on a dash: rotate the pattern
        std::rotate(dashes.begin(), dashes.begin() + 1, dashes.end());
    }
    if (dashed && dashes.size() % 2) dashes.push_back(0);
    cairo_set_line_cap(cr_, dashed || thin ? CAIRO_LINE_CAP_BUTT : CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr_, thin ? CAIRO_LINE_JOIN_BEVEL : CAIRO_LINE_JOIN_ROUND);
    double offset = dashed && pen.dashes[0] < 0 ? total - std::fabs(pen.dashes[0]) * scale : 0;
    if (dashed) {
        // dots (zero dashes) as round dots
        bool dots = std::find(dashes.begin(), dashes.end(), 0.0) != dashes.end();
        if (dots) cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
        cairo_set_dash(cr_, dashes.data(), static_cast<int>(dashes.size()), offset);
    } else {
        cairo_set_dash(cr_, nullptr, 0, 0);
    }
    cairo_stroke(cr_);
    cairo_set_dash(cr_, nullptr, 0, 0);
    if (dashed && !pen.marks.empty()) placeMarks(pts, closed, in, pen);
}

void Painter::flush() {
    if (!batchOpen_) return;
    batchOpen_ = false;
    setColor(batchRgb_);
    cairo_set_line_width(cr_, batchWidth_);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_BEVEL);
    cairo_set_dash(cr_, nullptr, 0, 0);
    cairo_stroke(cr_);
}

void Painter::fill(const std::vector<std::vector<Pt>>& rings, const Inherited& in, const Pen& pen,
                   bool evenOdd) {
    Affine toDevice = view_ * in.m;
    if (measuring_) {
        for (const auto& ring : rings)
            for (Pt p : ring) cover(in.m.apply(p));
        return;
    }
    flush();
    cairo_new_path(cr_);
    for (const auto& ring : rings) {
        bool started = false;
        for (Pt p : ring) {
            Pt d = toDevice.apply(p);
            if (!finite(d)) continue;
            if (!started)
                cairo_move_to(cr_, d.x, d.y), started = true;
            else
                cairo_line_to(cr_, d.x, d.y);
        }
        if (started) cairo_close_path(cr_);
    }
    setColor(pen.rgb);
    cairo_set_fill_rule(cr_, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr_);
}

void Painter::dot(Pt p, const Inherited& in, const Pen& pen) {
    if (measuring_) {
        cover(in.m.apply(p));
        return;
    }
    Pt d = (view_ * in.m).apply(p);
    if (!finite(d)) return;
    flush();
    cairo_new_path(cr_);
    cairo_arc(cr_, d.x, d.y, std::max(1.0, pen.widthPx), 0, 2 * kPi);
    setColor(pen.rgb);
    cairo_fill(cr_);
}

}  // namespace wendu::host::render
