// The path a vehicle is guided along: straight and circular pieces in the XY plane, measured
// by length from the start. Lines, arcs and polylines with bulges are exactly such chains, so
// every query here is in closed form.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/drawing_objects.h"

namespace wendu::swept {

struct Vec2 {
    double x = 0, y = 0;
};

inline Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vec2 operator*(double k, Vec2 a) {
    return {k * a.x, k * a.y};
}
inline double dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
double length(Vec2 a);
// The unit vector at an angle, and its left normal.
Vec2 along(double angle);
Vec2 leftOf(double angle);

// One piece: from `start` at heading `heading0` (radians), turning with `curvature` (1/m,
// positive to the left, 0 on a straight) for `length` metres.
struct PathPiece {
    Vec2 start;
    double heading0 = 0;
    double curvature = 0;
    double length = 0;

    Vec2 pointAt(double s) const;  // s from the piece's start, may run past either end
    double headingAt(double s) const { return heading0 + curvature * s; }
};

class GuidePath {
  public:
    // Pieces must join end to start; pieces of no length are dropped.
    explicit GuidePath(std::vector<PathPiece> pieces);

    bool empty() const { return pieces_.empty(); }
    double length() const { return before_.empty() ? 0 : before_.back(); }
    const std::vector<PathPiece>& pieces() const { return pieces_; }

    // The piece that holds s (before the start: the first; past the end: a straight on from the
    // end, as index pieces().size()) and s measured from that piece's start.
    struct Place {
        std::size_t piece;
        double local;
    };
    Place place(double s) const;
    Vec2 pointAt(double s) const;
    double headingAt(double s) const;
    double curvatureAt(double s) const;
    // Where the pieces start, and the end: the ends of closed-form stretches.
    std::vector<double> breaks() const;
    // Distance in the plane from p to the path (its pieces only, not the straight on).
    double distanceTo(Vec2 p) const;
    // The same path driven the other way.
    GuidePath reversed() const;

  private:
    std::vector<PathPiece> pieces_;
    std::vector<double> before_;  // length before each piece, and the whole length last
};

// A straight from a to b; an arc from a to b turning by `bulge` (tan of a quarter of its
// included angle, positive to the left) as polylines store it.
std::optional<PathPiece> pieceWithBulge(Vec2 a, Vec2 b, double bulge);

// The guide path of a line, an arc or a lightweight polyline; empty with `why` for anything
// else or a path of no length.
std::optional<GuidePath> guidePathOf(const Entity& e, std::string& why);

}  // namespace wendu::swept
