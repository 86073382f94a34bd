#include "swept/guide_path.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace wendu::swept {

namespace {

constexpr double kTiny = 1e-12;

double distanceToPiece(const PathPiece& q, Vec2 p) {
    if (std::fabs(q.curvature) < kTiny) {
        Vec2 d = along(q.heading0);
        double t = std::clamp(dot(p - q.start, d), 0.0, q.length);
        return length(p - q.pointAt(t));
    }
    double r = 1 / q.curvature;  // signed: the centre is r to the left
    Vec2 centre = q.start + r * leftOf(q.heading0);
    Vec2 rel = p - centre;
    double dist = length(rel);
    // The angle of p about the centre, measured from the start the way the piece turns.
    double a0 = std::atan2(q.start.y - centre.y, q.start.x - centre.x);
    double a = std::atan2(rel.y, rel.x);
    double sweep = q.length * std::fabs(q.curvature);
    double t = q.curvature > 0 ? a - a0 : a0 - a;
    t = std::fmod(t, 2 * M_PI);
    if (t < 0) t += 2 * M_PI;
    if (t <= sweep && dist > 0) return std::fabs(dist - std::fabs(r));
    return std::min(length(p - q.start), length(p - q.pointAt(q.length)));
}

}  // namespace

double length(Vec2 a) {
    return std::hypot(a.x, a.y);
}

Vec2 along(double angle) {
    return {std::cos(angle), std::sin(angle)};
}

Vec2 leftOf(double angle) {
    return {-std::sin(angle), std::cos(angle)};
}

Vec2 PathPiece::pointAt(double s) const {
    if (std::fabs(curvature) < kTiny) return start + s * along(heading0);
    double k = curvature, h = heading0;
    return start +
           Vec2{(std::sin(h + k * s) - std::sin(h)) / k, (std::cos(h) - std::cos(h + k * s)) / k};
}

GuidePath::GuidePath(std::vector<PathPiece> pieces) {
    for (PathPiece& q : pieces)
        if (q.length > 1e-9 && std::isfinite(q.length)) pieces_.push_back(q);
    double total = 0;
    for (const PathPiece& q : pieces_) {
        before_.push_back(total);
        total += q.length;
    }
    before_.push_back(total);
}

GuidePath::Place GuidePath::place(double s) const {
    if (pieces_.empty()) return {0, s};
    if (s <= 0) return {0, s};
    if (s >= length()) return {pieces_.size(), s - length()};
    auto it = std::upper_bound(before_.begin(), before_.end() - 1, s);
    std::size_t i = static_cast<std::size_t>(it - before_.begin()) - 1;
    return {i, s - before_[i]};
}

Vec2 GuidePath::pointAt(double s) const {
    if (pieces_.empty()) return {};
    // Before the start the path runs on straight backwards, past the end straight on.
    if (s < 0) return pieces_.front().start + s * along(pieces_.front().heading0);
    Place at = place(s);
    if (at.piece == pieces_.size()) {
        const PathPiece& last = pieces_.back();
        return last.pointAt(last.length) + at.local * along(last.headingAt(last.length));
    }
    return pieces_[at.piece].pointAt(at.local);
}

double GuidePath::headingAt(double s) const {
    if (pieces_.empty()) return 0;
    if (s < 0) return pieces_.front().heading0;
    Place at = place(s);
    if (at.piece == pieces_.size()) return pieces_.back().headingAt(pieces_.back().length);
    return pieces_[at.piece].headingAt(at.local);
}

double GuidePath::curvatureAt(double s) const {
    Place at = place(s);
    if (pieces_.empty() || at.piece == pieces_.size() || s < 0) return 0;
    return pieces_[at.piece].curvature;
}

std::vector<double> GuidePath::breaks() const {
    return before_;
}

double GuidePath::distanceTo(Vec2 p) const {
    double best = std::numeric_limits<double>::infinity();
    for (const PathPiece& q : pieces_) best = std::min(best, distanceToPiece(q, p));
    return best;
}

GuidePath GuidePath::reversed() const {
    std::vector<PathPiece> out;
    for (auto it = pieces_.rbegin(); it != pieces_.rend(); ++it) {
        PathPiece q;
        q.start = it->pointAt(it->length);
        q.heading0 = it->headingAt(it->length) + M_PI;
        q.curvature = -it->curvature;
        q.length = it->length;
        out.push_back(q);
    }
    return GuidePath(std::move(out));
}

std::optional<PathPiece> pieceWithBulge(Vec2 a, Vec2 b, double bulge) {
    Vec2 chord = b - a;
    double c = length(chord);
    if (!(c > 1e-9) || !std::isfinite(c) || !std::isfinite(bulge)) return std::nullopt;
    double chordAngle = std::atan2(chord.y, chord.x);
    PathPiece q;
    q.start = a;
    if (std::fabs(bulge) < 1e-12) {
        q.heading0 = chordAngle;
        q.length = c;
        return q;
    }
    double included = 4 * std::atan(bulge);  // signed, positive turning left
    double radius = c / (2 * std::sin(std::fabs(included) / 2));
    q.heading0 = chordAngle - included / 2;
    q.curvature = (included > 0 ? 1 : -1) / radius;
    q.length = radius * std::fabs(included);
    return q;
}

std::optional<GuidePath> guidePathOf(const Entity& e, std::string& why) {
    std::vector<PathPiece> pieces;
    auto flat = [](const Vec3& n) {
        return std::fabs(n.x) < 1e-12 && std::fabs(n.y) < 1e-12 && n.z > 0;
    };
    if (auto* line = dynamic_cast<const Line*>(&e)) {
        if (auto q = pieceWithBulge({line->start.x, line->start.y}, {line->end.x, line->end.y}, 0))
            pieces.push_back(*q);
    } else if (auto* arc = dynamic_cast<const Arc*>(&e)) {
        if (!flat(arc->normal())) {
            why = "the arc does not lie in the plane of the drawing";
            return std::nullopt;
        }
        double a0 = arc->startAngle * M_PI / 180, a1 = arc->endAngle * M_PI / 180;
        double sweep = std::fmod(a1 - a0, 2 * M_PI);
        if (sweep <= 0) sweep += 2 * M_PI;
        PathPiece q;
        q.start = {arc->center.x + arc->radius * std::cos(a0),
                   arc->center.y + arc->radius * std::sin(a0)};
        q.heading0 = a0 + M_PI / 2;
        q.curvature = 1 / arc->radius;
        q.length = arc->radius * sweep;
        if (arc->radius > 0 && std::isfinite(q.length)) pieces.push_back(q);
    } else if (auto* pl = dynamic_cast<const LwPolyline*>(&e)) {
        if (!flat(pl->normal)) {
            why = "the polyline does not lie in the plane of the drawing";
            return std::nullopt;
        }
        std::size_t n = pl->vertices.size();
        std::size_t segments = pl->closed ? n : (n == 0 ? 0 : n - 1);
        for (std::size_t i = 0; i < segments; ++i) {
            const LwVertex& v = pl->vertices[i];
            const LwVertex& w = pl->vertices[(i + 1) % n];
            if (auto q = pieceWithBulge({v.x, v.y}, {w.x, w.y}, v.bulge)) pieces.push_back(*q);
        }
    } else {
        why = "the path must be a line, an arc or a polyline";
        return std::nullopt;
    }
    GuidePath path(std::move(pieces));
    if (path.empty()) {
        why = "the path has no length";
        return std::nullopt;
    }
    return path;
}

}  // namespace wendu::swept
