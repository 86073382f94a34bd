#include "swept/clicked_path.h"

#include <cmath>
#include <string>

#include "core/input.h"

namespace wendu::swept {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr char kFirstText[] = "\nFirst point of the path: ";
constexpr char kSecondText[] = "\nEnd of the first straight: ";
constexpr char kNextText[] = "\nNext piece ";
constexpr char kLineText[] = "\nEnd of the straight: ";
constexpr char kArcText[] = "\nEnd of the arc: ";
constexpr char kUnreachableText[] = "\nNo arc from the path's end reaches that point.";

std::optional<Vec2> askPoint(const char* prompt, const std::optional<Vec2>& from) {
    Point3 base;
    if (from) base = {from->x, from->y, 0};
    PointAnswer p = GetPointWcs(prompt, from ? &base : nullptr, true);
    if (p.status != kNormal) return std::nullopt;
    return Vec2{p.point.x, p.point.y};
}

}  // namespace

std::optional<double> tangentArcBulge(Vec2 a, double heading, Vec2 b) {
    Vec2 chord = b - a;
    if (length(chord) < 1e-9) return std::nullopt;
    // The chord leaves at half the arc's turn from the tangent.
    double half = std::remainder(std::atan2(chord.y, chord.x) - heading, 2 * kPi);
    if (std::fabs(half) > kPi - 1e-6) return std::nullopt;
    return std::tan(half / 2);
}

std::optional<std::vector<BulgeVertex>> AskClickedPath() {
    std::vector<BulgeVertex> v;
    auto first = askPoint(kFirstText, std::nullopt);
    if (!first) return std::nullopt;
    auto second = askPoint(kSecondText, first);
    if (!second || length(*second - *first) < 1e-9) return std::nullopt;
    v.push_back({*first, 0});
    v.push_back({*second, 0});
    double heading = std::atan2(second->y - first->y, second->x - first->x);
    for (;;) {
        TextAnswer piece = GetKeyword(kNextText, "Line Arc End", "End");
        if (piece.status != kNormal || piece.text == "End") break;
        const bool arc = piece.text == "Arc";
        auto next = askPoint(arc ? kArcText : kLineText, v.back().point);
        if (!next) break;
        const Vec2 from = v.back().point;
        if (length(*next - from) < 1e-9) continue;
        double bulge = 0;
        if (arc) {
            auto b = tangentArcBulge(from, heading, *next);
            if (!b) {
                PromptText(kUnreachableText);
                continue;
            }
            bulge = *b;
        }
        v.back().bulge = bulge;
        v.push_back({*next, 0});
        // A straight leaves along its chord; an arc turns by four times the bulge's angle.
        Vec2 chord = *next - from;
        heading = std::atan2(chord.y, chord.x) + 2 * std::atan(bulge);
    }
    return v;
}

std::optional<GuidePath> guidePathOfVertices(const std::vector<BulgeVertex>& vertices) {
    std::vector<PathPiece> pieces;
    for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
        auto q = pieceWithBulge(vertices[i].point, vertices[i + 1].point, vertices[i].bulge);
        if (!q) return std::nullopt;
        pieces.push_back(*q);
    }
    if (pieces.empty()) return std::nullopt;
    return GuidePath(pieces);
}

}  // namespace wendu::swept
