// The panels of information plates and information tables: the rounded-rectangle outline, the
// rectangular panel (outlines in two colours with the hatches between them), the arrow panel of
// the direction plates and the red diagonal band of E-18a. The vertex lists are plain functions
// of the dimensions; the Draw functions put the outlines and hatches into a block definition,
// on layer "0".
#pragma once

#include <optional>
#include <vector>

#include "core/host.h"
#include "drawing/drawing_services.h"

namespace wendu {

// A closed outline: its vertices with the bulge to the next one.
using Outline = std::vector<LwVertex>;

// The bulge of the corner arcs: a quarter circle turning clockwise.
double CornerBulge();

// The rounded rectangle of the box (x1, y1)-(x2, y2), corner radius r, moved in by `inset`:
// 8 vertices from the end of the lower-left corner arc on the bottom edge, clockwise.
Outline RoundedRectangle(double x1, double y1, double x2, double y2, double r, double inset);

// The three outlines of an arrow plate of length L and height H, ring t, inner ring s, pointing
// right (k = +1) or left (k = -1); `outer` is empty when t is 0.
struct ArrowOutlines {
    Outline outer, middle, inner;
};
ArrowOutlines ArrowPanelOutlines(double length, double height, double t, double s, int k);

// The red band of E-18a from the inner outline of the panel (8 vertices) and the two parallels
// of the diagonal cut to it, each given as its two ends in any order: the upper-left parallel
// and the lower-right one. The box corners order the ends: the one nearer the lower-left corner
// of the upper-left parallel first, the one nearer the upper-right corner of the lower-right
// parallel first. Empty when the inner outline has not 8 vertices.
Outline DiagonalBand(const Outline& inner, const Point2& lowerLeft, const Point2& upperRight,
                     const std::pair<Point2, Point2>& upperLeftParallel,
                     const std::pair<Point2, Point2>& lowerRightParallel);

// The diagonal from (x1, y1) to (x2, y2) moved by `distance` to its left (positive) or right.
std::pair<Point2, Point2> ParallelOfLine(const Point2& a, const Point2& b, double distance);

// ---- drawing into a block -----------------------------------------------------------------

// White as the plates and tables write it (see SetEntityColour).
inline constexpr std::uint32_t kPureWhite = 0xFFFFFF, kPrintedWhite = 0xFEFEFE;

// Gives the entity the colour: a palette index, or a true colour with the nearest index (255
// for white); pure white is written as kPrintedWhite.
void SetEntityColour(ObjectId entity, const Color& colour);

// A closed lightweight polyline of the outline in the block, layer "0", width 0, with the
// colour when one is given. None when it cannot be made.
ObjectId DrawOutline(ObjectId block, const Outline& outline, const std::optional<Color>& colour);

// A solid hatch of the colour between the outer boundary and the inner one (none: filled
// wholly), layer "0". None when it cannot be made.
ObjectId DrawFill(ObjectId outer, ObjectId inner, const Color& colour);

struct RectangularPanel {
    ObjectId outer = 0;   // P: only with a border
    ObjectId middle = 0;  // Q: in the lettering colour
    ObjectId inner = 0;   // R': in the panel colour
    Outline innerOutline;
};

// The rectangular panel of the box with corner radius R, border b and gap g: outlines P (when
// b > 0), Q and R', hatches P-Q in the panel colour (when b > 0), Q-R' in the lettering colour
// and inside R' in the panel colour.
RectangularPanel DrawRectangularPanel(ObjectId block, double x1, double y1, double x2, double y2,
                                      double radius, double border, double gap,
                                      const Color& panelColour, const Color& letteringColour);

// The arrow panel with its hatches: outer-middle in the panel colour (when t > 0), middle-inner
// in the lettering colour, inside the inner outline in the panel colour.
void DrawArrowPanel(ObjectId block, double length, double height, double t, double s, int k,
                    const Color& panelColour, const Color& letteringColour);

// The E-18a band over a panel of width W and height H whose inner outline is `panel`: the
// diagonal's parallels at 25 on either side cut to the inner outline (the construction lines
// are erased), the band outline and its fill in colour index 1. False when the parallels do not
// cut the outline twice (nothing is drawn then).
bool DrawDiagonalBand(ObjectId block, double width, double height, const RectangularPanel& panel);

}  // namespace wendu
