#include "signs/plate_panels.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace wendu {

namespace {

constexpr char kBlockLayer[] = "0";
constexpr int kRedIndex = 1;
constexpr double kBandHalfWidth = 25;

LwVertex vertex(double x, double y, double bulge = 0) {
    LwVertex v;
    v.x = x;
    v.y = y;
    v.bulge = bulge;
    return v;
}

bool finite(const Outline& outline) {
    for (const LwVertex& v : outline)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.bulge)) return false;
    return !outline.empty();
}

double squaredDistance(const Point2& a, const Point2& b) {
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

// The ends of a parallel, the one nearer `corner` first.
std::pair<Point2, Point2> nearerFirst(const std::pair<Point2, Point2>& ends, const Point2& corner) {
    if (squaredDistance(ends.second, corner) < squaredDistance(ends.first, corner))
        return {ends.second, ends.first};
    return ends;
}

std::optional<std::pair<Point2, Point2>> lineEnds(ObjectId line) {
    auto opened = currentHost().open<Line>(line);
    if (!opened) return std::nullopt;
    return std::pair<Point2, Point2>{{opened->start.x, opened->start.y},
                                     {opened->end.x, opened->end.y}};
}

// A construction line cut to the outline; its ends, or none. The line is erased either way.
std::optional<std::pair<Point2, Point2>> cutToOutline(const std::pair<Point2, Point2>& line,
                                                      ObjectId outline) {
    const ObjectId id =
        CreateLine({line.first.x, line.first.y, 0}, {line.second.x, line.second.y, 0});
    if (!id) return std::nullopt;
    std::optional<std::pair<Point2, Point2>> ends;
    if (TrimLineToIntersections(id, outline)) ends = lineEnds(id);
    currentHost().erase(id);
    return ends;
}

}  // namespace

double CornerBulge() {
    return -std::tan(std::numbers::pi / 8);
}

Outline RoundedRectangle(double x1, double y1, double x2, double y2, double r, double inset) {
    const double i = inset, b = CornerBulge();
    return {vertex(x1 + i + r, y1 + i, b), vertex(x1 + i, y1 + i + r),
            vertex(x1 + i, y2 - i - r, b), vertex(x1 + i + r, y2 - i),
            vertex(x2 - i - r, y2 - i, b), vertex(x2 - i, y2 - i - r),
            vertex(x2 - i, y1 + i + r, b), vertex(x2 - i - r, y1 + i)};
}

ArrowOutlines ArrowPanelOutlines(double L, double H, double t, double s, int k) {
    const double sign = k < 0 ? -1.0 : 1.0;
    const double root2t = std::sqrt(2.0) * t;
    auto at = [&](double x, double y) { return vertex(sign * x, y); };
    ArrowOutlines out;
    if (t > 0)
        out.outer = {at(0, -H / 2), at(L - H / 2, -H / 2), at(L, 0), at(L - H / 2, H / 2),
                     at(0, H / 2)};
    out.middle = {at(t, -H / 2 + t), at(L - H / 2 - (root2t - t), -H / 2 + t), at(L - root2t, 0),
                  at(L - H / 2 - (root2t - t), H / 2 - t), at(t, H / 2 - t)};
    out.inner = {at(t + s, -H / 2 + t + s), at(L - H / 2 - root2t - t, -H / 2 + t + s),
                 at(L - H / 5, 0), at(L - H / 2 - root2t - t, H / 2 - t - s),
                 at(t + s, H / 2 - t - s)};
    return out;
}

std::pair<Point2, Point2> ParallelOfLine(const Point2& a, const Point2& b, double distance) {
    const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
    if (!(length > 0)) return {a, b};
    const double nx = -dy / length * distance, ny = dx / length * distance;
    return {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}};
}

Outline DiagonalBand(const Outline& inner, const Point2& lowerLeft, const Point2& upperRight,
                     const std::pair<Point2, Point2>& upperLeftParallel,
                     const std::pair<Point2, Point2>& lowerRightParallel) {
    if (inner.size() != 8) return {};
    const auto upper = nearerFirst(upperLeftParallel, lowerLeft);
    const auto lower = nearerFirst(lowerRightParallel, upperRight);
    const double b = CornerBulge();
    return {vertex(inner[0].x, inner[0].y, b),    vertex(inner[1].x, inner[1].y),
            vertex(upper.first.x, upper.first.y), vertex(upper.second.x, upper.second.y),
            vertex(inner[4].x, inner[4].y, b),    vertex(inner[5].x, inner[5].y),
            vertex(lower.first.x, lower.first.y), vertex(lower.second.x, lower.second.y)};
}

void SetEntityColour(ObjectId entity, const Color& colour) {
    auto opened = currentHost().open<Entity>(entity, OpenMode::Write);
    if (!opened) return;
    if (colour.isIndex()) {
        opened->color = colour.index;
        opened->trueColor = -1;
    } else {
        // White paint is written a shade off pure white: readers print a true colour of exactly
        // (255, 255, 255) black on white paper, as they do palette white; (254, 254, 254) they
        // print white, and no eye tells the two apart.
        std::uint32_t rgb = *colour.rgb & 0xFFFFFF;
        if (rgb == kPureWhite) rgb = kPrintedWhite;
        opened->trueColor = static_cast<std::int32_t>(rgb);
        opened->color = NearestColorIndex(rgb).index;
    }
}

ObjectId DrawOutline(ObjectId block, const Outline& outline, const std::optional<Color>& colour) {
    if (!finite(outline)) return 0;
    auto polyline = std::make_unique<LwPolyline>();
    polyline->vertices = outline;
    polyline->closed = true;
    polyline->layer = kBlockLayer;
    const ObjectId id = AppendToBlock(std::move(polyline), block);
    if (!id) return 0;
    // Appending gives the entity the current layer: the block's entities stay on "0".
    if (auto opened = currentHost().open<Entity>(id, OpenMode::Write)) opened->layer = kBlockLayer;
    if (colour) SetEntityColour(id, *colour);
    return id;
}

ObjectId DrawFill(ObjectId outer, ObjectId inner, const Color& colour) {
    if (!outer) return 0;
    std::vector<ObjectId> inners;
    if (inner) inners.push_back(inner);
    const ObjectId hatch = CreateSolidHatch({outer}, inners);
    if (!hatch) return 0;
    if (auto opened = currentHost().open<Entity>(hatch, OpenMode::Write))
        opened->layer = kBlockLayer;
    SetEntityColour(hatch, colour);
    return hatch;
}

RectangularPanel DrawRectangularPanel(ObjectId block, double x1, double y1, double x2, double y2,
                                      double radius, double border, double gap,
                                      const Color& panelColour, const Color& letteringColour) {
    RectangularPanel panel;
    if (border > 0)
        panel.outer = DrawOutline(block, RoundedRectangle(x1, y1, x2, y2, radius, 0), std::nullopt);
    panel.middle = DrawOutline(block, RoundedRectangle(x1, y1, x2, y2, radius - border, border),
                               letteringColour);
    panel.innerOutline = RoundedRectangle(x1, y1, x2, y2, radius - border - gap, border + gap);
    panel.inner = DrawOutline(block, panel.innerOutline, panelColour);
    if (border > 0) DrawFill(panel.outer, panel.middle, panelColour);
    DrawFill(panel.middle, panel.inner, letteringColour);
    DrawFill(panel.inner, 0, panelColour);
    return panel;
}

void DrawArrowPanel(ObjectId block, double length, double height, double t, double s, int k,
                    const Color& panelColour, const Color& letteringColour) {
    const ArrowOutlines outlines = ArrowPanelOutlines(length, height, t, s, k);
    const ObjectId outer = t > 0 ? DrawOutline(block, outlines.outer, panelColour) : 0;
    const ObjectId middle = DrawOutline(block, outlines.middle, letteringColour);
    const ObjectId inner = DrawOutline(block, outlines.inner, panelColour);
    if (t > 0) DrawFill(outer, middle, panelColour);
    DrawFill(middle, inner, letteringColour);
    DrawFill(inner, 0, panelColour);
}

bool DrawDiagonalBand(ObjectId block, double width, double height, const RectangularPanel& panel) {
    if (!panel.inner || panel.innerOutline.size() != 8) return false;
    const Point2 lowerLeft{-width / 2, 0}, upperRight{width / 2, height};
    const auto upperLeft =
        cutToOutline(ParallelOfLine(lowerLeft, upperRight, kBandHalfWidth), panel.inner);
    const auto lowerRight =
        cutToOutline(ParallelOfLine(lowerLeft, upperRight, -kBandHalfWidth), panel.inner);
    if (!upperLeft || !lowerRight) return false;
    const Outline band =
        DiagonalBand(panel.innerOutline, lowerLeft, upperRight, *upperLeft, *lowerRight);
    const ObjectId outline = DrawOutline(block, band, Color::ofIndex(kRedIndex));
    if (!outline) return false;
    DrawFill(outline, 0, Color::ofIndex(kRedIndex));
    return true;
}

}  // namespace wendu
