// Converting picked curves into lightweight polylines and cutting a polyline in two.
#include "drawing/polyline_services.h"

#include <cmath>
#include <memory>
#include <optional>

#include "drawing/drawing_services.h"
#include "geometry/toolkit.h"

namespace wendu {

namespace {

constexpr double kEndTolerance = 0.001;          // a cut this near the start or end is no cut
constexpr double kLineTolerance = 0.0001;        // off the line of a straight segment
constexpr double kRadiusTolerance = 0.001;       // off the circle of an arc segment
constexpr double kAngleTolerance = 1e-9;         // rounding of directions at an arc's ends
constexpr double kZeroPieceLength = 1e-6;        // a piece this short is a point: bulge 0
constexpr int kSplineFrameVertex = 16;           // vertex flag: control point of a splined polyline
constexpr int kNotPlanarPolyline = 8 | 16 | 64;  // 3D polyline, polygon mesh, polyface mesh

bool finite(double v) {
    return std::isfinite(v);
}
bool finite(const Vec3& v) {
    return finite(v.x) && finite(v.y) && finite(v.z);
}

double distance(const Vec3& a, const Vec3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}
double distance2(const Point2& a, const Point2& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// An angle brought into [0, 2π) from (-2π, 2π).
double turn(double angle) {
    return angle < 0 ? angle + 2 * piValue() : angle;
}

LwVertex vertexAt(const Point2& p, double bulge = 0) {
    LwVertex v;
    v.x = p.x;
    v.y = p.y;
    v.bulge = bulge;
    return v;
}

Point2 xyOf(const Vec3& p) {
    return {p.x, p.y};
}

// The world point in the object coordinate system of `normal` (the drawing files' arbitrary
// axis rule), the coordinates in which a lightweight polyline keeps its vertices.
Point2 toObjectSystem(const Vec3& p, const Vec3& normal) {
    const double len = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    if (!(len > 0) || !finite(len)) return xyOf(p);
    const Vec3 n{normal.x / len, normal.y / len, normal.z / len};
    if (n.x == 0 && n.y == 0 && n.z > 0) return xyOf(p);
    auto cross = [](const Vec3& a, const Vec3& b) {
        return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    constexpr double kArbitraryBound = 1.0 / 64;
    Vec3 ax = (std::fabs(n.x) < kArbitraryBound && std::fabs(n.y) < kArbitraryBound)
                  ? cross({0, 1, 0}, n)
                  : cross({0, 0, 1}, n);
    const double axLen = std::sqrt(ax.x * ax.x + ax.y * ax.y + ax.z * ax.z);
    ax = {ax.x / axLen, ax.y / axLen, ax.z / axLen};
    const Vec3 ay = cross(n, ax);
    return {p.x * ax.x + p.y * ax.y + p.z * ax.z, p.x * ay.x + p.y * ay.y + p.z * ay.z};
}

std::optional<Point3> curveEnd(const Entity& curve, bool atStart) {
    Host& host = currentHost();
    auto param = atStart ? host.startParam(curve) : host.endParam(curve);
    if (!param) return std::nullopt;
    return host.pointAtParam(curve, *param);
}

// Appends the new polyline to model space, gives it the source's properties and erases the
// source, which must be closed by now.
ObjectId replaceBy(ObjectId source, std::unique_ptr<LwPolyline> polyline) {
    const ObjectId id = AppendToBlock(std::move(polyline));
    if (!id) return 0;
    CopyEntityProperties(source, id);
    currentHost().erase(source);
    return id;
}

std::unique_ptr<LwPolyline> fromLine(const Line& line) {
    if (!finite(line.start) || !finite(line.end)) return nullptr;
    auto polyline = std::make_unique<LwPolyline>();
    polyline->vertices = {vertexAt(xyOf(line.start)), vertexAt(xyOf(line.end))};
    return polyline;
}

std::unique_ptr<LwPolyline> fromArc(const Arc& arc) {
    if (!finite(arc.center) || !finite(arc.normal()) || !finite(arc.startAngle) ||
        !finite(arc.endAngle) || !finite(arc.radius) || !(arc.radius > 0))
        return nullptr;
    const Point2 centre = xyOf(arc.center);
    const double a0 = degToRad(arc.startAngle), a1 = degToRad(arc.endAngle);
    const Point2 start{centre.x + arc.radius * std::cos(a0), centre.y + arc.radius * std::sin(a0)};
    const Point2 end{centre.x + arc.radius * std::cos(a1), centre.y + arc.radius * std::sin(a1)};
    if (distance2(start, end) <= kZeroPieceLength) return nullptr;  // no arc, or a full turn
    // The counter-clockwise arc from start to end is the clockwise one from end to start.
    const double bulge = -clockwiseBulge2(end, start, centre);
    auto polyline = std::make_unique<LwPolyline>();
    polyline->vertices = {vertexAt(start, bulge), vertexAt(end)};
    polyline->normal = arc.normal();
    return polyline;
}

std::unique_ptr<LwPolyline> fromCircle(const Circle& circle) {
    if (!finite(circle.center) || !finite(circle.normal()) || !finite(circle.radius) ||
        !(circle.radius > 0))
        return nullptr;
    const double cx = circle.center.x, cy = circle.center.y, r = circle.radius;
    auto polyline = std::make_unique<LwPolyline>();
    polyline->vertices = {vertexAt({cx + r, cy}, 1.0), vertexAt({cx - r, cy}, 1.0)};
    polyline->closed = true;
    polyline->normal = circle.normal();
    return polyline;
}

// The vertices of a 2D polyline as an open, straight lightweight polyline; nullptr when it
// has none that can be read.
std::unique_ptr<LwPolyline> fromPolyline(const Polyline& source) {
    if (!finite(source.normal)) return nullptr;
    auto polyline = std::make_unique<LwPolyline>();
    polyline->vertices.reserve(source.vertices.size());
    for (Handle h : source.vertices) {
        Opened<Vertex> vertex = currentHost().open<Vertex>(h);
        if (!vertex || (vertex->flags & kSplineFrameVertex)) continue;
        if (!finite(vertex->position)) return nullptr;
        polyline->vertices.push_back(vertexAt(xyOf(vertex->position)));
    }
    if (polyline->vertices.empty()) return nullptr;
    polyline->normal = source.normal;
    return polyline;
}

// The index of the first segment that holds C, or none.
std::optional<std::size_t> segmentHolding(const std::vector<LwVertex>& vertices, const Point2& c,
                                          std::optional<double> param) {
    auto holds = [&](std::size_t k) {
        const LwVertex& v0 = vertices[k];
        const LwVertex& v1 = vertices[k + 1];
        return PointOnSegment(c, {v0.x, v0.y}, {v1.x, v1.y}, v0.bulge);
    };
    // The segments around the point's parameter (vertex index plus fraction) first, the one
    // before it first, as the walk from the start below would find them: a long polyline is
    // not walked for every cut.
    if (param && finite(*param) && *param >= 0 && *param < static_cast<double>(vertices.size())) {
        const auto at = static_cast<std::size_t>(*param);
        for (std::size_t k = at > 0 ? at - 1 : 0; k <= at + 1 && k + 1 < vertices.size(); ++k)
            if (holds(k)) return k;
    }
    for (std::size_t k = 0; k + 1 < vertices.size(); ++k) {
        const LwVertex& v0 = vertices[k];
        const LwVertex& v1 = vertices[k + 1];
        if (PointOnSegment(c, {v0.x, v0.y}, {v1.x, v1.y}, v0.bulge)) return k;
    }
    return std::nullopt;
}

// The bulges of the two pieces of the segment from p0 to p1 (bulge b) cut at c: from p0 to c
// and from c to p1. A piece of no length is straight.
struct PieceBulges {
    double first = 0, second = 0;
};
PieceBulges cutBulges(const Point2& p0, const Point2& p1, double b, const Point2& c) {
    PieceBulges pieces;
    if (b == 0) return pieces;
    const Point2 k = arcCentreFromBulge(p0, p1, b);
    if (b < 0) {
        pieces.first = clockwiseBulge2(p0, c, k);
        pieces.second = clockwiseBulge2(c, p1, k);
    } else {
        pieces.first = -clockwiseBulge2(c, p0, k);
        pieces.second = -clockwiseBulge2(p1, c, k);
    }
    if (distance2(p0, c) <= kZeroPieceLength) pieces.first = 0;
    if (distance2(c, p1) <= kZeroPieceLength) pieces.second = 0;
    return pieces;
}

}  // namespace

ObjectId ConvertToPolyline(ObjectId id) {
    std::unique_ptr<LwPolyline> made;
    {
        Opened<Entity> entity = currentHost().open<Entity>(id, OpenMode::Write);
        if (!entity) return 0;
        if (dynamic_cast<const LwPolyline*>(entity.get())) return id;
        if (const auto* polyline = dynamic_cast<const Polyline*>(entity.get())) {
            if (polyline->flags & kNotPlanarPolyline) return 0;
            made = fromPolyline(*polyline);
            if (!made) return 0;
            entity.close();
            return AppendToBlock(std::move(made));  // the 2D polyline stays as it is
        }
        if (const auto* line = dynamic_cast<const Line*>(entity.get()))
            made = fromLine(*line);
        else if (const auto* arc = dynamic_cast<const Arc*>(entity.get()))
            made = fromArc(*arc);
        else if (const auto* circle = dynamic_cast<const Circle*>(entity.get()))
            made = fromCircle(*circle);
    }
    if (!made) return 0;
    return replaceBy(id, std::move(made));
}

std::vector<ObjectId> SplitPolylineAt(ObjectId id, const Point3& point) {
    Host& host = currentHost();
    std::size_t count = 0, k = 0;
    Point2 c;
    LwVertex cut;  // the vertex that starts the segment being cut
    PieceBulges bulges;
    {
        // Only a polyline that may be written is cut (not one on a locked layer) ...
        if (!host.open<LwPolyline>(id, OpenMode::Write)) return {};
    }
    {
        // ... but it is asked while open for reading, so that the host's kept curve (its piece
        // index and lengths) answers every question below without building the curve again.
        Opened<LwPolyline> polyline = host.open<LwPolyline>(id, OpenMode::Read);
        if (!polyline) return {};
        const auto nearest = host.closestPointTo(*polyline, point, false);
        const auto start = curveEnd(*polyline, true);
        const auto end = curveEnd(*polyline, false);
        if (!nearest || !start || !end || !finite(*nearest)) return {id};
        if (distance(*nearest, *start) <= kEndTolerance ||
            distance(*nearest, *end) <= kEndTolerance)
            return {id};
        c = toObjectSystem(*nearest, polyline->normal);
        const std::vector<LwVertex>& v = polyline->vertices;
        // The parameter of the nearest point, asked at the same point as the nearest point.
        const auto segment = segmentHolding(v, c, host.paramAtPoint(*polyline, point));
        if (!segment) return {id};  // e.g. on the closing segment: no cut, no copy
        count = v.size();
        k = *segment;
        cut = v[k];
        bulges = cutBulges({v[k].x, v[k].y}, {v[k + 1].x, v[k + 1].y}, v[k].bulge, c);
    }

    // The copy becomes the part from the start to C, the polyline itself the part from C on.
    const ObjectId copyId = host.cloneEntity(id, host.modelSpace());
    if (!copyId) return {id};
    Opened<LwPolyline> polyline = host.open<LwPolyline>(id, OpenMode::Write);
    Opened<LwPolyline> copy = host.open<LwPolyline>(copyId, OpenMode::Write);
    if (!polyline || !copy || polyline->vertices.size() != count ||
        copy->vertices.size() != count) {
        copy.close();
        host.erase(copyId);
        return {id};
    }

    LwVertex atCut = vertexAt(c);
    atCut.startWidth = cut.startWidth;
    atCut.endWidth = cut.endWidth;

    std::vector<LwVertex> rest;
    rest.reserve(count - k);
    rest.push_back(atCut);
    rest.back().bulge = bulges.second;
    rest.insert(rest.end(), polyline->vertices.begin() + static_cast<std::ptrdiff_t>(k + 1),
                polyline->vertices.end());
    polyline->vertices = std::move(rest);

    copy->vertices.resize(k + 1);
    copy->vertices[k].bulge = bulges.first;
    copy->vertices.push_back(atCut);  // bulge 0

    return {id, copyId};
}

bool PointOnSegment(const Point2& p, const Point2& s, const Point2& e, double bulge) {
    if (bulge == 0) {
        const double se = distance2(s, e);
        return distanceToLine2(p, s, e) < kLineTolerance && distance2(p, s) < se &&
               distance2(p, e) <= se;
    }
    if (!finite(bulge) || distance2(s, e) == 0) return false;
    const Point2 k = arcCentreFromBulge(s, e, bulge);
    const double r = arcRadiusFromBulge(s, e, bulge);
    if (!(r > 0) || std::fabs(distance2(k, p) - r) >= kRadiusTolerance) return false;
    const double toS = angleOf2(k, s), toE = angleOf2(k, e), toP = angleOf2(k, p);
    // Sweep of the arc and of the way to P, both measured from S in the arc's direction.
    const double sweep = bulge > 0 ? turn(toE - toS) : turn(toS - toE);
    const double along = bulge > 0 ? turn(toP - toS) : turn(toS - toP);
    return along <= sweep + kAngleTolerance || along >= 2 * piValue() - kAngleTolerance;
}

}  // namespace wendu
