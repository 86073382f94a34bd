// Entities transformed by a matrix: points, angles, normals, texts, hatches and inserts.
#include "host/geometry/curve_model.h"

namespace wendu::host::curves {

std::optional<Affine> affineOf(const Matrix& m) {
    for (const auto& row : m.m)
        for (double v : row)
            if (!finite(v)) return std::nullopt;
    if (std::fabs(m.m[3][0]) > 1e-12 || std::fabs(m.m[3][1]) > 1e-12 ||
        std::fabs(m.m[3][2]) > 1e-12 || std::fabs(m.m[3][3] - 1) > 1e-12)
        return std::nullopt;
    Affine a;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a.l[i][j] = m.m[i][j];
    a.t = {m.m[0][3], m.m[1][3], m.m[2][3]};
    Vec3 c0 = a.column(0), c1 = a.column(1), c2 = a.column(2);
    a.det = dot(c0, cross(c1, c2));
    double s2 = norm2(c0);
    if (!(std::fabs(a.det) > 1e-300) || !(s2 > 0)) return std::nullopt;
    double tol = 1e-9 * s2;
    a.similarity = std::fabs(norm2(c1) - s2) <= tol && std::fabs(norm2(c2) - s2) <= tol &&
                   std::fabs(dot(c0, c1)) <= tol && std::fabs(dot(c1, c2)) <= tol &&
                   std::fabs(dot(c0, c2)) <= tol;
    a.scale = std::sqrt(s2);
    return a;
}

double degrees(double radians) {
    return radians * 180 / kPi;
}

double radians(double degrees) {
    return degrees * kPi / 180;
}

double normalizedDegrees(double deg) {
    double r = std::fmod(deg, 360.0);
    return r < 0 ? r + 360 : r;
}

struct PlaneMap {
    Frame from, to;
    const Affine* a = nullptr;
    Vec3 point(const Vec3& ocs) const { return toLocal(to, a->point(toWorld(from, ocs))); }
    Vec3 vector(const Vec3& ocs) const { return toLocal(to, a->linear(toWorld(from, ocs))); }
    double angle(double ocsAngle) const {
        return angleIn(to, a->linear(toWorld(from, {std::cos(ocsAngle), std::sin(ocsAngle), 0})));
    }
};

std::optional<PlaneMap> planeMap(const Affine& a, const Vec3& normal, Vec3& newNormal) {
    auto n = a.normal(unit(normal).value_or(kNormalZ));
    if (!n) return std::nullopt;
    newNormal = *n;
    return PlaneMap{ocsFrame(normal), ocsFrame(*n), &a};
}

bool transformText(const Affine& a, Text& t) {
    if (!a.similarity) return false;
    Vec3 n;
    auto map = planeMap(a, t.normal, n);
    if (!map) return false;
    t.position = map->point(t.position);
    t.alignPoint = map->point(t.alignPoint);
    t.rotation = normalizedDegrees(degrees(map->angle(radians(t.rotation))));
    t.height *= a.scale;
    t.thickness *= a.scale;
    t.normal = n;
    return true;
}

bool transformArcLike(const Affine& a, Vec3& centre, double& radius, Vec3& normal, double* startDeg,
                      double* endDeg) {
    if (!a.similarity) return false;
    Vec3 n;
    auto map = planeMap(a, normal, n);
    if (!map) return false;
    if (startDeg && endDeg) {
        auto sweep = arcSweep(radians(*startDeg), radians(*endDeg));
        if (sweep) {
            double s = map->angle(radians(*startDeg)), e = map->angle(radians(*endDeg));
            double ns = a.det > 0 ? s : e;
            *startDeg = normalizedDegrees(degrees(ns));
            *endDeg = *sweep >= kTwoPi ? *startDeg + 360 : normalizedDegrees(degrees(ns + *sweep));
        }
    }
    centre = map->point(centre);
    radius *= a.scale;
    normal = n;
    return true;
}

bool transformEllipse(const Affine& a, Ellipse& el) {
    auto n0 = unit(el.normal);
    if (!n0) return false;
    Vec3 major = a.linear(el.majorAxis), minor = a.linear(cross(*n0, el.majorAxis) * el.ratio);
    auto n = a.normal(*n0);
    auto plane = unit(cross(major, minor));
    if (!n || !plane) return false;
    double s = el.startParam, e = el.endParam;
    if (dot(*plane, *n) < 0) {  // mirrored: the parameter runs the other way
        minor = -minor;
        std::swap(s, e);
        s = -s, e = -e;
    }
    double t0 = 0.5 * std::atan2(2 * dot(major, minor), norm2(major) - norm2(minor));
    Vec3 u = major * std::cos(t0) + minor * std::sin(t0);
    Vec3 v = minor * std::cos(t0) - major * std::sin(t0);
    double lu = norm(u), lv = norm(v);
    if (!(lu > 0) || !(lv > 0)) return false;
    el.center = a.point(el.center);
    el.majorAxis = u;
    el.ratio = std::min(1.0, lv / lu);
    el.normal = *n;
    el.startParam = s - t0;
    el.endParam = e - t0;
    return true;
}

bool transformPolylineVertices(const Affine& a, std::vector<Vec3*>& points,
                               std::vector<double*>& bulges, std::vector<double*>& widths,
                               double& elevation, Vec3& normal) {
    bool needsSimilarity = false;
    for (double* b : bulges) needsSimilarity |= *b != 0;
    for (double* w : widths) needsSimilarity |= *w != 0;
    if (needsSimilarity && !a.similarity) return false;
    Vec3 n;
    auto map = planeMap(a, normal, n);
    if (!map) return false;
    double newElevation = map->point({0, 0, elevation}).z;
    for (Vec3* p : points) {
        Vec3 q = map->point({p->x, p->y, elevation});
        *p = {q.x, q.y, p->z};
    }
    if (a.det < 0)
        for (double* b : bulges) *b = -*b;
    if (a.similarity)
        for (double* w : widths) *w *= a.scale;
    elevation = newElevation;
    normal = n;
    return true;
}

bool transformHatch(const Affine& a, Hatch& h) {
    if (!a.similarity) return false;
    for (const HatchPath& path : h.paths)
        for (const HatchEdge& edge : path.edges)
            if (edge.type == 4 || (a.det < 0 && edge.type != 1)) return false;
    if (a.det < 0 && !h.patternLines.empty()) return false;
    Vec3 n;
    auto map = planeMap(a, h.normal, n);
    if (!map) return false;
    double z = h.elevation;
    auto point2 = [&](double& x, double& y) {
        Vec3 q = map->point({x, y, z});
        x = q.x, y = q.y;
    };
    double turn = map->angle(0);
    for (HatchPath& path : h.paths) {
        for (LwVertex& v : path.vertices) {
            point2(v.x, v.y);
            if (a.det < 0) v.bulge = -v.bulge;
        }
        for (HatchEdge& edge : path.edges) {
            point2(edge.ax, edge.ay);
            if (edge.type == 1) {
                point2(edge.bx, edge.by);
            } else if (edge.type == 2) {
                edge.r *= a.scale;
                edge.s += degrees(turn);
                edge.e += degrees(turn);
            } else if (edge.type == 3) {
                Vec3 major = map->vector({edge.bx, edge.by, 0});
                edge.bx = major.x, edge.by = major.y;
            }
        }
    }
    for (Vec3& s : h.seeds) point2(s.x, s.y);
    for (HatchPatternLine& line : h.patternLines) {
        line.angle += degrees(turn);
        point2(line.baseX, line.baseY);
        Vec3 off = map->vector({line.offsetX, line.offsetY, 0});
        line.offsetX = off.x, line.offsetY = off.y;
        for (double& dash : line.dashes) dash *= a.scale;
    }
    h.patternAngle = normalizedDegrees(h.patternAngle + degrees(turn));
    h.patternScale *= a.scale;
    h.elevation = map->point({0, 0, z}).z;
    h.normal = n;
    return true;
}

bool transformInsert(Database& db, const Affine& a, Insert& ins) {
    if (!a.similarity) return false;
    Vec3 n;
    auto map = planeMap(a, ins.normal, n);
    if (!map) return false;
    std::vector<std::unique_ptr<Attrib>> attribs;
    for (Handle h : ins.attribs)
        if (auto* at = db.getAs<Attrib>(h)) {
            auto copy = std::make_unique<Attrib>(*at);
            if (!transformText(a, *copy)) return false;
            attribs.push_back(std::move(copy));
        }
    double r = radians(ins.rotation);
    double rot = map->angle(r + kPi / 2) - kPi / 2;
    ins.position = map->point(ins.position);
    ins.rotation = normalizedDegrees(degrees(rot));
    ins.scale = {ins.scale.x * a.scale * (a.det < 0 ? -1 : 1), ins.scale.y * a.scale,
                 ins.scale.z * a.scale};
    ins.columnSpacing *= a.scale;
    ins.rowSpacing *= a.scale;
    ins.normal = n;
    std::size_t k = 0;
    for (Handle h : ins.attribs)
        if (auto* at = db.openForWriteAs<Attrib>(h)) *at = *attribs[k++];
    return true;
}

bool transform(Database& db, const Affine& a, Entity& e) {
    switch (e.kind) {
        case Kind::Line: {
            auto& l = static_cast<Line&>(e);
            auto n = a.normal(unit(l.normal()).value_or(kNormalZ));
            if (!n) return false;
            l.start = a.point(l.start);
            l.end = a.point(l.end);
            l.setNormal(*n);
            if (a.similarity) l.setThickness(l.thickness() * a.scale);
            return true;
        }
        case Kind::Ray:
        case Kind::XLine: {
            bool ray = e.kind == Kind::Ray;
            Vec3& start = ray ? static_cast<Ray&>(e).start : static_cast<XLine&>(e).start;
            Vec3& dir = ray ? static_cast<Ray&>(e).direction : static_cast<XLine&>(e).direction;
            auto d = unit(a.linear(dir));
            if (!d) return false;
            start = a.point(start);
            dir = *d;
            return true;
        }
        case Kind::Point: {
            auto& p = static_cast<PointEntity&>(e);
            auto n = a.normal(unit(p.normal()).value_or(kNormalZ));
            if (!n) return false;
            p.position = a.point(p.position);
            p.setNormal(*n);
            if (a.similarity) p.setThickness(p.thickness() * a.scale);
            return true;
        }
        case Kind::Circle: {
            auto& c = static_cast<Circle&>(e);
            Circle copy = c;
            Vec3 normal = copy.normal();
            if (!transformArcLike(a, copy.center, copy.radius, normal, nullptr, nullptr))
                return false;
            copy.setNormal(normal);
            copy.setThickness(copy.thickness() * a.scale);
            c = copy;
            return true;
        }
        case Kind::Arc: {
            auto& c = static_cast<Arc&>(e);
            Arc copy = c;
            Vec3 normal = copy.normal();
            if (!transformArcLike(a, copy.center, copy.radius, normal, &copy.startAngle,
                                  &copy.endAngle))
                return false;
            copy.setNormal(normal);
            copy.setThickness(copy.thickness() * a.scale);
            c = copy;
            return true;
        }
        case Kind::Ellipse: {
            auto& el = static_cast<Ellipse&>(e);
            Ellipse copy = el;
            if (!transformEllipse(a, copy)) return false;
            el = copy;
            return true;
        }
        case Kind::LwPolyline: {
            auto& p = static_cast<LwPolyline&>(e);
            LwPolyline copy = p;
            std::vector<Vec3> pts;
            for (const LwVertex& v : copy.vertices) pts.push_back({v.x, v.y, 0});
            std::vector<Vec3*> pp;
            std::vector<double*> bulges, widths{&copy.constantWidth};
            for (std::size_t i = 0; i < pts.size(); ++i) {
                pp.push_back(&pts[i]);
                bulges.push_back(&copy.vertices[i].bulge);
                widths.push_back(&copy.vertices[i].startWidth);
                widths.push_back(&copy.vertices[i].endWidth);
            }
            if (!transformPolylineVertices(a, pp, bulges, widths, copy.elevation, copy.normal))
                return false;
            for (std::size_t i = 0; i < pts.size(); ++i)
                copy.vertices[i].x = pts[i].x, copy.vertices[i].y = pts[i].y;
            if (a.similarity) copy.thickness *= a.scale;
            p = copy;
            return true;
        }
        case Kind::Polyline: {
            auto& p = static_cast<Polyline&>(e);
            std::vector<Vertex*> vs;
            for (Handle h : p.vertices)
                if (auto* v = db.openForWriteAs<Vertex>(h)) vs.push_back(v);
            if (is3dPolyline(p) || isMesh(p)) {
                for (Vertex* v : vs) v->position = a.point(v->position);
                return true;
            }
            std::vector<Vertex> copies;
            for (Vertex* v : vs) copies.push_back(*v);
            Polyline copy = p;
            std::vector<Vec3*> pp;
            std::vector<double*> bulges, widths{&copy.defaultStartWidth, &copy.defaultEndWidth};
            for (Vertex& v : copies) {
                pp.push_back(&v.position);
                bulges.push_back(&v.bulge);
                widths.push_back(&v.startWidth);
                widths.push_back(&v.endWidth);
            }
            if (!transformPolylineVertices(a, pp, bulges, widths, copy.elevation, copy.normal))
                return false;
            double turn = PlaneMap{ocsFrame(p.normal), ocsFrame(copy.normal), &a}.angle(0);
            for (std::size_t i = 0; i < vs.size(); ++i) {
                if (copies[i].hasTangent) copies[i].tangent += degrees(turn);
                *vs[i] = copies[i];
            }
            if (a.similarity) copy.thickness *= a.scale;
            p = copy;
            return true;
        }
        case Kind::Spline: {
            auto& s = static_cast<Spline&>(e);
            std::optional<Vec3> n;
            if (s.hasNormal) {
                n = a.normal(unit(s.normal).value_or(kNormalZ));
                if (!n) return false;
                s.normal = *n;
            }
            for (Vec3& p : s.controlPoints) p = a.point(p);
            for (Vec3& p : s.fitPoints) p = a.point(p);
            for (Vec3* t : {&s.startTangent, &s.endTangent})
                if (auto d = unit(a.linear(*t))) *t = *d;
            return true;
        }
        case Kind::Text:
        case Kind::Attrib:
        case Kind::AttDef: {
            auto& t = static_cast<Text&>(e);
            Text copy = t;
            if (!transformText(a, copy)) return false;
            t = copy;
            return true;
        }
        case Kind::MText: {
            auto& m = static_cast<MText&>(e);
            if (!a.similarity) return false;
            Vec3 n;
            auto map = planeMap(a, m.normal, n);
            if (!map) return false;
            if (m.hasDirection) {
                auto d = unit(a.linear(m.direction));
                if (!d) return false;
                m.direction = *d;
            } else {
                m.rotation = map->angle(m.rotation);
            }
            m.location = a.point(m.location);
            m.height *= a.scale;
            m.width *= a.scale;
            m.normal = n;
            return true;
        }
        case Kind::Hatch: {
            auto& h = static_cast<Hatch&>(e);
            Hatch copy = h;
            if (!transformHatch(a, copy)) return false;
            h = copy;
            return true;
        }
        case Kind::Leader: {
            auto& l = static_cast<Leader&>(e);
            if (!a.similarity) return false;
            auto n = a.normal(unit(l.normal).value_or(kNormalZ));
            if (!n) return false;
            for (Vec3& v : l.vertices) v = a.point(v);
            if (auto d = unit(a.linear(l.horizontalDirection))) l.horizontalDirection = *d;
            l.textHeight *= a.scale;
            l.textWidth *= a.scale;
            l.normal = *n;
            return true;
        }
        case Kind::Insert: {
            auto& ins = static_cast<Insert&>(e);
            Insert copy = ins;
            if (!transformInsert(db, a, copy)) return false;
            ins = copy;
            return true;
        }
        default:
            return false;
    }
}

std::optional<Curve> maybeExtended(const Database& db, const Entity& e, bool extend) {
    auto c = buildCurve(db, e);
    if (c && extend) c = extended(std::move(*c));
    return c;
}

}  // namespace wendu::host::curves
