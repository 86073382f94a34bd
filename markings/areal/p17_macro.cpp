// P-17 bus-stop line: a zigzag along the kerb between two picked points, on the side of the
// carriageway, whole teeth only and centred between the points. Its outline is the zigzag's
// band with mitred corners, so the painted area is that band's.
#include <cmath>
#include <cstdio>

#include "core/input.h"
#include "markings/areal/areal_macros.h"
#include "markings/areal/areal_prompts.h"
#include "markings/areal/dimensions.h"
#include "markings/areal/marking_state_dialog.h"
#include "markings/areal/painted_marking.h"

namespace wendu {

namespace {

constexpr char kKerbText[] = "\nSelect the kerb line:";
constexpr char kFromText[] = "\nPick the start of the bus stop on the kerb:";
constexpr char kToText[] = "\nPick its end:";
constexpr char kSideText[] = "\nPick a point on the side of the carriageway:";
constexpr char kTooShortText[] = "\nThe stop is shorter than one tooth: nothing is drawn.";

// The outline of a band `width` wide along the open polyline, with mitred corners.
std::vector<Point2> bandAround(const std::vector<Point2>& line, double width) {
    const std::size_t n = line.size();
    auto normal = [&](std::size_t i) {  // of the segment i -> i+1, to its left
        const double dx = line[i + 1].x - line[i].x, dy = line[i + 1].y - line[i].y;
        const double length = std::hypot(dx, dy);
        return Point2{-dy / length, dx / length};
    };
    auto offsetVertex = [&](std::size_t i, double d) {
        if (i == 0) {
            const Point2 m = normal(0);
            return Point2{line[0].x + m.x * d, line[0].y + m.y * d};
        }
        if (i == n - 1) {
            const Point2 m = normal(n - 2);
            return Point2{line[i].x + m.x * d, line[i].y + m.y * d};
        }
        // The mitre: along the bisector of the two normals, reaching both offset lines.
        const Point2 a = normal(i - 1), b = normal(i);
        Point2 bis{a.x + b.x, a.y + b.y};
        const double scale = (bis.x * a.x + bis.y * a.y);
        return Point2{line[i].x + bis.x * d / scale, line[i].y + bis.y * d / scale};
    };
    std::vector<Point2> band;
    for (std::size_t i = 0; i < n; ++i) band.push_back(offsetVertex(i, width / 2));
    for (std::size_t i = n; i-- > 0;) band.push_back(offsetVertex(i, -width / 2));
    return band;
}

}  // namespace

void P17Macro() {
    using namespace areal;
    const auto state = AskMarkingState("P-17 Bus-stop line");
    if (!state) return;
    const DrawingSettings settings = ReadDrawingSettings();
    const auto kerb = AskRoadLine(kKerbText);
    if (!kerb) return;
    const auto from = AskPoint(kFromText);
    if (!from) return;
    const auto to = AskPoint(kToText, &*from);
    if (!to) return;
    const auto sidePoint = AskPoint(kSideText);
    if (!sidePoint) return;
    const auto a = kerb->stationOf(*from), b = kerb->stationOf(*to),
               side = kerb->stationOf(*sidePoint);
    if (!a || !b || !side) return;
    const double start = std::min(a->station, b->station);
    const double length = std::fabs(b->station - a->station);
    if (length < kBusStopLeast || length > kBusStopMost) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "\nA bus-stop line is from %g to %g m long; this one is %.2f m.",
                      kBusStopLeast, kBusStopMost, length);
        PromptText(text);
    }
    // Whole teeth, centred between the points.
    const double count = std::floor(length / kZigzagTooth + 1e-9);
    if (count < 1 || count > 1000) {
        PromptText(kTooShortText);
        return;
    }
    const double first = start + (length - count * kZigzagTooth) / 2;
    const double sign = side->offset >= 0 ? 1.0 : -1.0;
    // The zigzag's middle line: at the kerb and at the depth, the band inside both.
    const double nearOffset = kZigzagLineWidth / 2, farOffset = kZigzagDepth - kZigzagLineWidth / 2;
    std::vector<Point2> line;
    for (int k = 0; k <= 2 * static_cast<int>(count); ++k) {
        const auto p =
            kerb->placeAt(first + k * kZigzagTooth / 2, sign * (k % 2 ? farOffset : nearOffset));
        if (!p) return;
        line.push_back(*p);
    }
    PaintedMarking marking;
    marking.symbol = "P-17";
    marking.sizeText = MetresText(count * kZigzagTooth);
    marking.outlines = {Oriented(PolygonOutline(bandAround(line, kZigzagLineWidth)), true)};
    const auto direction = kerb->directionAt(first);
    marking.rotation = direction ? std::atan2(direction->y, direction->x) : 0;
    DrawPaintedMarking(marking, *state, settings);
}

}  // namespace wendu
