#include "desktop/view/object_snaps.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "host/database/ocs.h"

namespace wendu::desktop {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Candidate {
    SnapMode mode;
    Vec3 point;
};

double deg(double d) {
    return d * kPi / 180;
}

// Whether the angle `a` lies on the arc from `start` counter-clockwise to `end` (radians).
bool onArc(double a, double start, double end) {
    double sweep = std::fmod(end - start + 4 * kPi, 2 * kPi);
    if (sweep == 0) sweep = 2 * kPi;
    double t = std::fmod(a - start + 4 * kPi, 2 * kPi);
    return t <= sweep + 1e-12;
}

void arcPoints(std::vector<Candidate>& out, const Vec3& c, double r, double a0, double a1,
               bool full, const Vec3& normal) {
    auto at = [&](double a) {
        return host::ocsToWcs({c.x + r * std::cos(a), c.y + r * std::sin(a), c.z}, normal);
    };
    out.push_back({kSnapCentre, host::ocsToWcs(c, normal)});
    for (int q = 0; q < 4; ++q)
        if (full || onArc(q * kPi / 2, a0, a1)) out.push_back({kSnapQuadrant, at(q * kPi / 2)});
    if (!full) {
        double sweep = std::fmod(a1 - a0 + 4 * kPi, 2 * kPi);
        if (sweep == 0) sweep = 2 * kPi;
        out.push_back({kSnapEnd, at(a0)});
        out.push_back({kSnapEnd, at(a0 + sweep)});
        out.push_back({kSnapMiddle, at(a0 + sweep / 2)});
    }
}

// The characteristic points of one entity.
void pointsOf(const host::Database& db, Host& host, const Entity& e, std::vector<Candidate>& out) {
    switch (e.kind) {
        case Kind::Line: {
            auto& l = static_cast<const Line&>(e);
            out.push_back({kSnapEnd, l.start});
            out.push_back({kSnapEnd, l.end});
            out.push_back({kSnapMiddle,
                           {(l.start.x + l.end.x) / 2, (l.start.y + l.end.y) / 2,
                            (l.start.z + l.end.z) / 2}});
            return;
        }
        case Kind::Circle: {
            auto& c = static_cast<const Circle&>(e);
            arcPoints(out, c.center, c.radius, 0, 2 * kPi, true, c.normal());
            return;
        }
        case Kind::Arc: {
            auto& a = static_cast<const Arc&>(e);
            arcPoints(out, a.center, a.radius, deg(a.startAngle), deg(a.endAngle), false,
                      a.normal());
            return;
        }
        case Kind::LwPolyline: {
            auto& p = static_cast<const LwPolyline&>(e);
            std::size_t n = p.vertices.size();
            auto world = [&](double x, double y) {
                return host::ocsToWcs({x, y, p.elevation}, p.normal);
            };
            for (std::size_t i = 0; i < n; ++i) {
                const LwVertex& a = p.vertices[i];
                out.push_back({kSnapEnd, world(a.x, a.y)});
                if (i + 1 >= n && !p.closed) break;
                const LwVertex& b = p.vertices[(i + 1) % n];
                if (a.bulge == 0) {
                    out.push_back({kSnapMiddle, world((a.x + b.x) / 2, (a.y + b.y) / 2)});
                    continue;
                }
                // An arc segment: its middle lies off the chord by the sagitta.
                double dx = b.x - a.x, dy = b.y - a.y, chord = std::hypot(dx, dy);
                if (chord == 0) continue;
                double sagitta = a.bulge * chord / 2;
                double mx = (a.x + b.x) / 2 + sagitta * dy / chord,
                       my = (a.y + b.y) / 2 - sagitta * dx / chord;
                out.push_back({kSnapMiddle, world(mx, my)});
                double r = chord * (1 + a.bulge * a.bulge) / (4 * std::fabs(a.bulge));
                double toCentre = r - std::fabs(sagitta);
                double sign = a.bulge > 0 ? 1 : -1;
                out.push_back({kSnapCentre, world((a.x + b.x) / 2 - sign * toCentre * dy / chord,
                                                  (a.y + b.y) / 2 + sign * toCentre * dx / chord)});
            }
            return;
        }
        case Kind::Ellipse: {
            auto& el = static_cast<const Ellipse&>(e);
            out.push_back({kSnapCentre, el.center});
            Vec3 m = el.majorAxis;
            Vec3 minor{-m.y * el.ratio, m.x * el.ratio, 0};
            for (const Vec3& d : {m, minor})
                for (double s : {1.0, -1.0})
                    out.push_back({kSnapQuadrant,
                                   {el.center.x + s * d.x, el.center.y + s * d.y, el.center.z}});
            break;  // the ends of an elliptical arc below
        }
        case Kind::Insert:
            out.push_back({kSnapInsertion, host::ocsToWcs(static_cast<const Insert&>(e).position,
                                                          static_cast<const Insert&>(e).normal)});
            return;
        case Kind::Text:
        case Kind::AttDef:
        case Kind::Attrib:
            out.push_back({kSnapInsertion, static_cast<const Text&>(e).position});
            return;
        case Kind::Point:
            out.push_back({kSnapEnd, static_cast<const PointEntity&>(e).position});
            return;
        default:
            break;
    }
    (void)db;
    // Other curves: their two ends, through the curve queries.
    if (!host.isCurve(e)) return;
    auto s = host.startParam(e), t = host.endParam(e);
    if (s)
        if (auto p = host.pointAtParam(e, *s)) out.push_back({kSnapEnd, *p});
    if (t)
        if (auto p = host.pointAtParam(e, *t)) out.push_back({kSnapEnd, *p});
    if (s && t)
        if (auto d0 = host.distAtParam(e, *s), d1 = host.distAtParam(e, *t); d0 && d1)
            if (auto mid = host.paramAtDist(e, (*d0 + *d1) / 2))
                if (auto p = host.pointAtParam(e, *mid)) out.push_back({kSnapMiddle, *p});
}

double flatDistance(const Vec3& a, const Vec3& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

const char* snapName(SnapMode mode) {
    switch (mode) {
        case kSnapEnd:
            return "Endpoint";
        case kSnapMiddle:
            return "Midpoint";
        case kSnapCentre:
            return "Centre";
        case kSnapIntersection:
            return "Intersection";
        case kSnapPerpendicular:
            return "Perpendicular";
        case kSnapNearest:
            return "Nearest";
        case kSnapQuadrant:
            return "Quadrant";
        case kSnapInsertion:
            return "Insertion";
    }
    return "Snap";
}

std::optional<Snap> findSnap(const SceneIndex& scene, const host::Database& db, Host& host,
                             const Vec3& cursor, double aperture, int modes,
                             const std::optional<Vec3>& base) {
    if (modes == 0 || !(aperture > 0)) return std::nullopt;
    std::vector<SceneIndex::Near> near = scene.snapCandidates(cursor, aperture);
    // Snaps look at the entities nearest the cursor; a crowd beyond this is thinned, keeping
    // the nearest.
    constexpr std::size_t kMaxEntities = 64;
    if (near.size() > kMaxEntities) near.resize(kMaxEntities);

    std::optional<Snap> best;
    double bestDistance = aperture;
    auto consider = [&](SnapMode mode, const Vec3& p, Handle h) {
        if (!(modes & mode)) return;
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        double d = flatDistance(p, cursor);
        if (d <= bestDistance) {
            bestDistance = d;
            best = Snap{mode, p, h};
        }
    };
    host::Box square;
    square.add({cursor.x - aperture, cursor.y - aperture, 0});
    square.add({cursor.x + aperture, cursor.y + aperture, 0});
    // The curves that pass through the aperture: only they can have a foot, a nearest point or
    // an intersection there. Their outlines sample arcs by chords, so a curve counts a little
    // beyond (a part of its size); a spline's outline runs through its fit or control points,
    // off the curve, so a spline always counts.
    struct Curve {
        const Entity* entity;
        host::Box box;  // grown by the same margin
    };
    std::vector<Curve> curves;
    for (const SceneIndex::Near& n : near) {
        auto* e = db.getAs<Entity>(n.handle);
        if (!e) continue;
        std::vector<Candidate> points;
        pointsOf(db, host, *e, points);
        for (const Candidate& c : points) consider(c.mode, c.point, n.handle);
        if (!host.isCurve(*e) || n.box.empty) continue;
        double margin = 0.01 * std::hypot(n.box.max.x - n.box.min.x, n.box.max.y - n.box.min.y);
        if (e->kind != Kind::Spline && !(n.distance <= aperture + margin)) continue;
        host::Box grown;
        grown.add({n.box.min.x - margin, n.box.min.y - margin, 0});
        grown.add({n.box.max.x + margin, n.box.max.y + margin, 0});
        curves.push_back({e, grown});
        if ((modes & kSnapPerpendicular) && base)
            if (auto foot = host.closestPointTo(*e, *base, false)) {
                // A foot only where the curve is square to the line from the base.
                auto param = host.paramAtPoint(*e, *foot);
                auto tangent = param ? host.firstDerivative(*e, *param) : std::nullopt;
                double dx = foot->x - base->x, dy = foot->y - base->y;
                if (tangent && std::hypot(dx, dy) > 0 &&
                    std::fabs(tangent->x * dx + tangent->y * dy) <=
                        1e-6 * std::hypot(tangent->x, tangent->y) * std::hypot(dx, dy))
                    consider(kSnapPerpendicular, *foot, n.handle);
            }
    }
    // Two curves meet within the aperture only where their boxes overlap inside it.
    auto overlap = [&](const host::Box& a, const host::Box& b) {
        return std::max({a.min.x, b.min.x, square.min.x}) <=
                   std::min({a.max.x, b.max.x, square.max.x}) &&
               std::max({a.min.y, b.min.y, square.min.y}) <=
                   std::min({a.max.y, b.max.y, square.max.y});
    };
    if (modes & kSnapIntersection)
        for (std::size_t i = 0; i < curves.size(); ++i)
            for (std::size_t j = i + 1; j < curves.size(); ++j) {
                if (!overlap(curves[i].box, curves[j].box)) continue;
                // Told as the point of the one made later (handles grow as entities are made).
                const Entity* later = curves[i].entity->handle > curves[j].entity->handle
                                          ? curves[i].entity
                                          : curves[j].entity;
                for (const Vec3& p :
                     host.intersectWith(*curves[i].entity, *curves[j].entity, Extend::None))
                    consider(kSnapIntersection, p, later->handle);
            }
    if (!best && (modes & kSnapNearest))
        for (const Curve& c : curves)
            if (auto p = host.closestPointTo(*c.entity, cursor, false))
                consider(kSnapNearest, *p, c.entity->handle);
    return best;
}

Vec3 orthoPoint(const Vec3& base, const Vec3& p, double ucsAngle) {
    double c = std::cos(ucsAngle), s = std::sin(ucsAngle);
    double dx = p.x - base.x, dy = p.y - base.y;
    double u = dx * c + dy * s, v = -dx * s + dy * c;  // along the user axes
    if (std::fabs(u) >= std::fabs(v)) return {base.x + u * c, base.y + u * s, base.z};
    return {base.x - v * s, base.y + v * c, base.z};
}

}  // namespace wendu::desktop
