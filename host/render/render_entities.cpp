// What the painter draws beyond the modelled curves, texts and fills: rays and xlines cut to
// the view, the texts and shapes of complex line types, and the entities the database keeps as
// their tags where their geometry is plain (solids, traces, 3D faces, dimensions through their
// anonymous blocks, multilines). Wipeouts, images, meshes, solids of the modeller and the like
// are left out without a word.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "host/geometry/entity_outline.h"
#include "host/render/render_scene.h"

namespace wendu::host::render {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMaxMarks = 4000;  // texts and shapes of one stroked path

double number(const Tag& t, double fallback = 0) {
    char* end = nullptr;
    double d = std::strtod(t.value.c_str(), &end);
    return end != t.value.c_str() && std::isfinite(d) ? d : fallback;
}

// The first value of `code` among the tags; `fallback` when it is missing or not a number.
double first(const Tags& tags, int code, double fallback = 0) {
    for (const Tag& t : tags)
        if (t.code == code) return number(t, fallback);
    return fallback;
}

// The point of codes `code`, `code` + 10, `code` + 20; false when its x is missing.
bool point(const Tags& tags, int code, Vec3& out) {
    bool found = false;
    for (const Tag& t : tags) {
        if (t.code == code) out.x = number(t), found = true;
        if (t.code == code + 10) out.y = number(t);
        if (t.code == code + 20) out.z = number(t);
    }
    return found;
}

bool endsWith(const std::string& s, const char* tail) {
    std::string t(tail);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

}  // namespace

void Painter::drawUnbounded(const Vec3& start, const Vec3& direction, bool bothWays,
                            const Inherited& in, const Pen& pen) {
    if (measuring_) return;  // an infinite line has no extents
    double len = std::hypot(direction.x, direction.y);
    if (!(len > 1e-12) || !std::isfinite(len)) return;
    Pt s = flat(start), d{direction.x / len, direction.y / len};
    if (!finite(s)) return;
    Affine toDevice = view_ * in.m;
    Pt ds = toDevice.apply(s), de = toDevice.apply({s.x + d.x, s.y + d.y});
    Pt dd{de.x - ds.x, de.y - ds.y};
    // Cut to the whole picture, not to a tile of it: every tile strokes the same line.
    double x0 = 0, y0 = 0, x1 = pictureW_, y1 = pictureH_;
    if (!(pictureW_ > 0 && pictureH_ > 0)) cairo_clip_extents(cr_, &x0, &y0, &x1, &y1);
    double m = pen.widthPx + 2;
    x0 -= m, y0 -= m, x1 += m, y1 += m;
    // the parameters (world lengths from the start) where the line is inside the view
    double t0 = bothWays ? -std::numeric_limits<double>::infinity() : 0;
    double t1 = std::numeric_limits<double>::infinity();
    auto clip = [&](double p, double q) {  // p t <= q
        if (std::fabs(p) < 1e-300) return q >= 0;
        double r = q / p;
        if (p < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        return t0 <= t1;
    };
    if (!clip(-dd.x, ds.x - x0) || !clip(dd.x, x1 - ds.x) || !clip(-dd.y, ds.y - y0) ||
        !clip(dd.y, y1 - ds.y))
        return;
    if (!std::isfinite(t0) || !std::isfinite(t1)) return;
    // a ray keeps the phase of its line type from its start
    double period = 0;
    for (double dash : pen.dashes) period += std::fabs(dash);
    if (period > 0 && t0 > 0 && t0 / period < 1e12) t0 = std::floor(t0 / period) * period;
    stroke({{s.x + d.x * t0, s.y + d.y * t0}, {s.x + d.x * t1, s.y + d.y * t1}}, false, in, pen);
}

void Painter::placeMarks(const std::vector<Pt>& pts, bool closed, const Inherited& in,
                         const Pen& pen) {
    double period = 0;
    for (double dash : pen.dashes) period += std::fabs(dash);
    if (!(period > 0) || pts.size() < 2) return;
    double deviceScale = std::sqrt(std::fabs((view_ * in.m).det()));
    Pen plain = pen;
    plain.dashes.clear();
    plain.marks.clear();
    std::vector<Pt> path = pts;
    if (closed) path.push_back(pts.front());
    int budget = kMaxMarks;
    double walked = 0;  // length of the path before the current segment
    std::size_t mark = 0;
    double nextAt = pen.marks[0].at;  // where the next mark goes, along the path
    for (std::size_t i = 1; i < path.size() && budget > 0; ++i) {
        Pt a = path[i - 1], b = path[i];
        double dx = b.x - a.x, dy = b.y - a.y, seg = std::hypot(dx, dy);
        if (!(seg > 0) || !std::isfinite(seg)) continue;
        double angle = std::atan2(dy, dx);
        while (nextAt <= walked + seg && budget-- > 0) {
            const LinetypeMark& lm = pen.marks[mark];
            const LinetypeElement& el = *lm.element;
            double f = (nextAt - walked) / seg;
            Pt at{a.x + dx * f, a.y + dy * f};
            double rot = el.rotation * kPi / 180 + ((el.type & 1) ? 0 : angle);
            double ox = el.offsetX * lm.scale, oy = el.offsetY * lm.scale;
            double base = (el.type & 1) ? 0 : angle;
            Pt pos{at.x + ox * std::cos(base) - oy * std::sin(base),
                   at.y + ox * std::sin(base) + oy * std::cos(base)};
            double size = (el.scale > 0 ? el.scale : 1) * lm.scale;
            if (el.type & 2) {
                Text t;
                t.text = el.text;
                t.position = {pos.x, pos.y, 0};
                if (const auto* style = db_.getAs<TextStyle>(el.style)) {
                    t.style = style->name;
                    if (style->fixedHeight > 0) size *= style->fixedHeight;
                }
                t.height = size;
                t.rotation = rot * 180 / kPi;
                if (size * deviceScale >= 1 && !t.text.empty()) {
                    flush();
                    drawText(t, in, plain);
                }
            } else if (size * deviceScale >= 1) {
                // no shape files here: a small ring where the shape sits
                std::vector<Pt> ring;
                for (int k = 0; k < 12; ++k)
                    ring.push_back({pos.x + size / 4 * std::cos(k * kPi / 6),
                                    pos.y + size / 4 * std::sin(k * kPi / 6)});
                stroke(ring, true, in, plain);
            }
            // the next mark: the next one of this repeat, or the first of the next repeat
            double repeatStart = nextAt - lm.at;
            if (++mark == pen.marks.size()) mark = 0, repeatStart += period;
            nextAt = repeatStart + pen.marks[mark].at;
        }
        walked += seg;
    }
}

void Painter::drawOther(const OtherEntity& e, const Inherited& in, const Pen& pen,
                        const std::string& layer) {
    const Tags& tags = e.extra();
    if (e.type == "SOLID" || e.type == "TRACE") {
        Vec3 p[4];
        if (!point(tags, 10, p[0]) || !point(tags, 11, p[1]) || !point(tags, 12, p[2])) return;
        if (!point(tags, 13, p[3])) p[3] = p[2];
        Vec3 normal{first(tags, 210, 0), first(tags, 220, 0), first(tags, 230, 1)};
        std::vector<Pt> ring;
        for (int i : {0, 1, 3, 2}) ring.push_back(flat(ocsToWcs({p[i].x, p[i].y, p[0].z}, normal)));
        for (const Pt& q : ring)
            if (!finite(q)) return;
        fill({ring}, in, pen);
        Pen thin = pen;
        thin.dashes.clear();
        thin.marks.clear();
        thin.widthPx = 1;
        stroke(ring, true, in, thin);  // a solid seen edge on still shows
    } else if (e.type == "3DFACE") {
        Vec3 p[4];
        if (!point(tags, 10, p[0]) || !point(tags, 11, p[1]) || !point(tags, 12, p[2])) return;
        if (!point(tags, 13, p[3])) p[3] = p[2];
        int hidden = static_cast<int>(first(tags, 70, 0));
        for (int i = 0; i < 4; ++i)
            if (!(hidden & (1 << i))) stroke({flat(p[i]), flat(p[(i + 1) % 4])}, false, in, pen);
    } else if (endsWith(e.type, "DIMENSION")) {
        // the dimension's picture is its anonymous block, in world coordinates
        for (const Tag& t : tags)
            if (t.code == 2) {
                Insert ref;
                ref.block = t.value;
                ref.linetype = e.linetype;
                ref.lineweight = e.lineweight;
                if (blockNamed(ref.block)) drawInsert(ref, in, pen, layer);
                break;
            }
    } else if (e.type == "MESH") {
        // the faces of the mesh's base level: a count of corners, then their indices
        std::vector<Pt> vertices;
        std::vector<long> faces;
        long wanted = 0;
        int reading = 0;  // 92: vertices, 93: the face list
        for (const Tag& t : tags) {
            if (t.code == 92 || t.code == 93) {
                reading = t.code, wanted = static_cast<long>(number(t));
                continue;
            }
            if (reading == 92 && t.code == 10 && wanted > 0) vertices.push_back({number(t), 0});
            if (reading == 92 && t.code == 20 && !vertices.empty()) vertices.back().y = number(t);
            if (reading == 92 && t.code == 30 && --wanted == 0) reading = 0;
            if (reading == 93 && t.code == 90 && wanted-- > 0)
                faces.push_back(static_cast<long>(number(t)));
            if (t.code != 10 && t.code != 20 && t.code != 30 && t.code != 90) reading = 0;
        }
        for (std::size_t i = 0; i < faces.size();) {
            long corners = faces[i++];
            if (corners < 2 || i + static_cast<std::size_t>(corners) > faces.size()) break;
            std::vector<Pt> ring;
            for (long k = 0; k < corners; ++k, ++i)
                if (faces[i] >= 0 && static_cast<std::size_t>(faces[i]) < vertices.size())
                    ring.push_back(vertices[static_cast<std::size_t>(faces[i])]);
            if (ring.size() >= 2) stroke(ring, true, in, pen);
        }
    } else if (e.type == "IMAGE") {
        // the raster file is not read here: its frame shows where the image lies
        Vec3 at, u, v, size;
        if (!point(tags, 10, at) || !point(tags, 11, u) || !point(tags, 12, v) ||
            !point(tags, 13, size))
            return;
        Pt w{u.x * size.x, u.y * size.x}, h{v.x * size.y, v.y * size.y};
        std::vector<Pt> frame{{at.x, at.y},
                              {at.x + w.x, at.y + w.y},
                              {at.x + w.x + h.x, at.y + w.y + h.y},
                              {at.x + h.x, at.y + h.y}};
        for (const Pt& q : frame)
            if (!finite(q)) return;
        stroke(frame, true, in, pen);
    } else if (e.type == "MULTILEADER" || e.type == "MLEADER") {
        drawMultiLeader(e, in, pen);
    } else if (e.type == "MLINE") {
        // each element of the multiline runs through the vertices, offset along their mitres
        struct MVertex {
            Vec3 at, miter;
            std::vector<double> offsets;
        };
        std::vector<MVertex> vs;
        for (std::size_t i = 0; i < tags.size(); ++i) {
            const Tag& t = tags[i];
            if (t.code == 11) vs.push_back({});
            if (vs.empty()) continue;
            MVertex& v = vs.back();
            switch (t.code) {
                case 11:
                    v.at.x = number(t);
                    break;
                case 21:
                    v.at.y = number(t);
                    break;
                case 13:
                    v.miter.x = number(t);
                    break;
                case 23:
                    v.miter.y = number(t);
                    break;
                case 74:  // the element's parameters: the first is its offset
                    v.offsets.push_back(
                        i + 1 < tags.size() && tags[i + 1].code == 41 ? number(tags[i + 1]) : 0);
                    break;
                default:
                    break;
            }
        }
        if (vs.size() < 2) return;
        std::size_t elements = vs[0].offsets.size();
        for (const MVertex& v : vs) elements = std::min(elements, v.offsets.size());
        bool closed = (static_cast<int>(first(tags, 71, 0)) & 2) != 0;
        for (std::size_t k = 0; k < elements; ++k) {
            std::vector<Pt> line;
            for (const MVertex& v : vs)
                line.push_back(
                    {v.at.x + v.miter.x * v.offsets[k], v.at.y + v.miter.y * v.offsets[k]});
            stroke(line, closed, in, pen);
        }
    }
}

}  // namespace wendu::host::render

namespace wendu::host::render {

bool Painter::drawTinyText(const Text& t, const Inherited& in, const Pen& pen) {
    if (measuring_) return false;
    double px = pxPerUnit(in);
    double h = t.height;
    if (!(h > 0) || !std::isfinite(h)) return false;
    if (h * px >= 2) return false;
    // an estimate of the text's length: letters of 0.6 of the height
    std::size_t letters = 0;
    for (unsigned char c : t.text) letters += (c & 0xC0) != 0x80;
    if (letters == 0) return true;
    double width = t.widthFactor > 0 && std::isfinite(t.widthFactor) ? t.widthFactor : 1;
    double length = static_cast<double>(letters) * 0.6 * h * width;
    double a = std::isfinite(t.rotation) ? t.rotation * kPi / 180 : 0;
    Pt dir{std::cos(a), std::sin(a)}, up{-dir.y, dir.x};
    Pt start = flat(t.position), end;
    Pt align = t.hasAlignPoint ? flat(t.alignPoint) : start;
    switch (t.halign) {
        case 1:
        case 4:
            start = {align.x - dir.x * length / 2, align.y - dir.y * length / 2};
            break;
        case 2:
            start = {align.x - dir.x * length, align.y - dir.y * length};
            break;
        case 3:
        case 5:
            if (t.hasAlignPoint) {
                end = align;
                length = std::hypot(end.x - start.x, end.y - start.y);
                if (length > 0) dir = {(end.x - start.x) / length, (end.y - start.y) / length};
                up = {-dir.y, dir.x};
            }
            break;
        default:
            break;
    }
    // the middle of the letters above the baseline, or about the alignment point
    double lift = t.halign == 4 || t.valign == 2 ? 0 : t.valign == 3 ? -0.5 * h : 0.35 * h;
    if (t.valign == 1) lift = 0.5 * h;
    if (t.valign == 0 && t.halign == 4) lift = 0;
    Pt a0{start.x + up.x * lift, start.y + up.y * lift};
    Pt a1{a0.x + dir.x * length, a0.y + dir.y * length};
    if (!finite(a0) || !finite(a1)) return true;
    Pen thin = pen;
    thin.dashes.clear();
    thin.marks.clear();
    thin.widthPx = std::max(1.0, h * px * 0.6);
    stroke({a0, a1}, false, in, thin);
    return true;
}

}  // namespace wendu::host::render

namespace wendu::host::render {

void Painter::drawMesh(const Polyline& p, const Inherited& in, const Pen& pen) {
    std::vector<const Vertex*> all;
    for (Handle h : p.vertices)
        if (auto* v = db_.getAs<Vertex>(h)) all.push_back(v);
    if (p.flags & 64) {
        // positions first (flags 64 and 128), then faces (128 alone) naming them from 1; a
        // negative index hides the edge that starts at it
        std::vector<Pt> positions;
        for (const Vertex* v : all)
            if ((v->flags & 192) == 192) positions.push_back(flat(v->position));
        for (const Vertex* v : all) {
            if ((v->flags & 192) != 128) continue;
            int index[4] = {0, 0, 0, 0};
            for (const Tag& t : v->extra())
                if (t.code >= 71 && t.code <= 74) index[t.code - 71] = std::atoi(t.value.c_str());
            int corners = 0;
            while (corners < 4 && index[corners] != 0) ++corners;
            for (int k = 0; k < corners; ++k) {
                int a = index[k], b = index[(k + 1) % corners];
                if (a < 0) continue;
                std::size_t ia = static_cast<std::size_t>(a) - 1;
                std::size_t ib = static_cast<std::size_t>(std::abs(b)) - 1;
                if (ia < positions.size() && ib < positions.size() && ia != ib)
                    stroke({positions[ia], positions[ib]}, false, in, pen);
            }
        }
        return;
    }
    // an M × N grid of vertices, row after row; flags 1 and 32 close it in M and in N
    long m = static_cast<long>(first(p.extra(), 71, 0)),
         n = static_cast<long>(first(p.extra(), 72, 0));
    if (m < 2 || n < 2 || m * n != static_cast<long>(all.size())) return;
    auto at = [&](long i, long j) {
        return flat(all[static_cast<std::size_t>(i * n + j)]->position);
    };
    for (long i = 0; i < m; ++i) {
        std::vector<Pt> row;
        for (long j = 0; j < n; ++j) row.push_back(at(i, j));
        stroke(row, (p.flags & 32) != 0, in, pen);
    }
    for (long j = 0; j < n; ++j) {
        std::vector<Pt> column;
        for (long i = 0; i < m; ++i) column.push_back(at(i, j));
        stroke(column, (p.flags & 1) != 0, in, pen);
    }
}

}  // namespace wendu::host::render

namespace wendu::host::render {

// A multi-leader from the tags of its context data: each leader's lines run from their first
// vertex (the arrow's tip) to the leader's landing point, then along the dogleg; its text is a
// multi-line text at the text location. Block contents are left out.
void Painter::drawMultiLeader(const OtherEntity& e, const Inherited& in, const Pen& pen) {
    struct Leader {
        Pt landing, dogleg{1, 0};
        double doglegLength = 0;
        std::vector<std::vector<Pt>> lines;
    };
    std::vector<Leader> leaders;
    MText text;
    bool hasText = false, inContext = false, inLeader = false, inLine = false, after = false;
    double arrow = 0;
    bool doglegs = true;
    Vec3 textAt, textDir{1, 0, 0};
    for (const Tag& t : e.extra()) {
        double v = number(t);
        if (t.code == 300)
            inContext = true;
        else if (t.code == 301)
            inContext = false, after = true;
        else if (t.code == 302)
            inLeader = true, leaders.push_back({});
        else if (t.code == 303)
            inLeader = false;
        else if (t.code == 304 && t.value == "LEADER_LINE{" && inLeader)
            inLine = true, leaders.back().lines.push_back({});
        else if (t.code == 305)
            inLine = false;
        else if (inLine) {
            auto& line = leaders.back().lines.back();
            if (t.code == 10) line.push_back({v, 0});
            if (t.code == 20 && !line.empty()) line.back().y = v;
        } else if (inLeader) {
            Leader& l = leaders.back();
            if (t.code == 10) l.landing.x = v;
            if (t.code == 20) l.landing.y = v;
            if (t.code == 11) l.dogleg.x = v;
            if (t.code == 21) l.dogleg.y = v;
            if (t.code == 40) l.doglegLength = v;
        } else if (inContext) {
            if (t.code == 304) text.contents = t.value, hasText = true;
            if (t.code == 41) text.height = v;
            if (t.code == 140) arrow = v;
            if (t.code == 12) textAt.x = v;
            if (t.code == 22) textAt.y = v;
            if (t.code == 13) textDir.x = v;
            if (t.code == 23) textDir.y = v;
            if (t.code == 171) text.attachment = static_cast<int>(v);
        } else if (after && t.code == 291) {
            doglegs = v != 0;
        }
    }
    Pen solid = pen;
    solid.dashes.clear();
    solid.marks.clear();
    for (const Leader& l : leaders) {
        for (const auto& line : l.lines) {
            if (line.empty()) continue;
            std::vector<Pt> pts = line;
            pts.push_back(l.landing);
            stroke(pts, false, in, pen);
            // the arrow head at the first vertex, pointing away from the next point
            Pt tip = pts[0], from = pts[1];
            double dx = tip.x - from.x, dy = tip.y - from.y, len = std::hypot(dx, dy);
            if (arrow > 0 && len > 1e-12) {
                dx /= len, dy /= len;
                Pt base{tip.x - dx * arrow, tip.y - dy * arrow};
                double hw = arrow / 6;
                fill({{tip,
                       {base.x - dy * hw, base.y + dx * hw},
                       {base.x + dy * hw, base.y - dx * hw}}},
                     in, solid);
            }
        }
        if (doglegs && l.doglegLength > 0 && !l.lines.empty())
            stroke({l.landing,
                    {l.landing.x + l.dogleg.x * l.doglegLength,
                     l.landing.y + l.dogleg.y * l.doglegLength}},
                   false, in, pen);
    }
    if (hasText && !text.contents.empty() && text.height > 0 && std::isfinite(text.height)) {
        text.location = textAt;
        text.direction = textDir;
        text.hasDirection = true;
        text.attachment = std::clamp(text.attachment, 1, 9);
        flush();
        drawMText(text, in, pen);
    }
}

}  // namespace wendu::host::render

namespace wendu::host::render {

bool Painter::deferText(const Text& t, const Inherited& in, bool showTag) {
    // aligned and fitted texts change their height with their length: measured at once
    if (t.halign == 3 || t.halign == 5) return false;
    deferred_.push_back({&t, in.m, showTag});
    if (deferred_.size() >= kMaxDeferred) measureDeferred();
    return true;
}

void Painter::measureDeferred() {
    std::vector<DeferredText> waiting;
    waiting.swap(deferred_);
    for (const DeferredText& d : waiting) {
        const Text& t = *d.text;
        // every glyph lies within `reach` of the text's point: letters at most two heights
        // wide, widened by the width factors, and a margin for descenders and slant
        std::size_t letters = 0;
        const std::string& shown = d.showTag ? static_cast<const AttDef&>(t).tag : t.text;
        for (unsigned char c : shown) letters += (c & 0xC0) != 0x80;
        double widen = std::max(1.0, std::fabs(t.widthFactor));
        if (const auto* style = styleNamed(t.style))
            widen *= std::max(1.0, std::fabs(style->widthFactor));
        double h = std::fabs(t.height);
        double reach = h * (3 + 2 * widen * static_cast<double>(letters));
        bool inside = !empty_ && std::isfinite(reach);
        std::vector<Pt> centres{flat(t.position)};
        if (t.hasAlignPoint) centres.push_back(flat(t.alignPoint));
        for (Pt centre : centres)
            for (double sx : {-1.0, 1.0})
                for (double sy : {-1.0, 1.0}) {
                    Pt q = d.m.apply({centre.x + sx * reach, centre.y + sy * reach});
                    if (!finite(q) || q.x < min_.x || q.x > max_.x || q.y < min_.y || q.y > max_.y)
                        inside = false;
                }
        if (inside) continue;  // it cannot widen the extents
        Inherited in;
        in.m = d.m;
        Pen pen;
        if (d.showTag) {
            Text shownText = t;
            shownText.text = shown;
            drawText(shownText, in, pen);
        } else {
            drawText(t, in, pen);
        }
    }
}

}  // namespace wendu::host::render
