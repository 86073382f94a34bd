#include "markings/areal/pictograms.h"

#include <algorithm>
#include <cmath>

namespace wendu {

namespace {

// The pictograms are drawn in their own units, their bottom-left corner at (0, 0).
constexpr double kCell = 0.02;  // cells of 2 % of the drawing's height

struct Stroke {
    enum Kind { Segment, Ring, Disc } kind;
    double ax, ay, bx, by;  // a segment's ends; a ring's or disc's centre in a
    double size;            // the stroke's width; a ring's or disc's radius
    double width = 0;       // a ring's line width
};

struct Drawing {
    double width, height;
    std::vector<Stroke> strokes;
};

// The bicycle from the side: two wheels, the frame, saddle and handlebar.
const Drawing& bicycle() {
    static const Drawing d{1.6,
                           1.0,
                           {
                               {Stroke::Ring, 0.32, 0.32, 0, 0, 0.28, 0.07},
                               {Stroke::Ring, 1.28, 0.32, 0, 0, 0.28, 0.07},
                               {Stroke::Segment, 0.32, 0.32, 0.72, 0.32, 0.07},
                               {Stroke::Segment, 0.72, 0.32, 0.58, 0.78, 0.07},
                               {Stroke::Segment, 0.58, 0.78, 1.08, 0.78, 0.07},
                               {Stroke::Segment, 1.08, 0.78, 0.72, 0.32, 0.07},
                               {Stroke::Segment, 0.32, 0.32, 0.58, 0.78, 0.07},
                               {Stroke::Segment, 1.08, 0.78, 1.28, 0.32, 0.07},
                               {Stroke::Segment, 0.46, 0.88, 0.70, 0.88, 0.08},
                               {Stroke::Segment, 0.58, 0.78, 0.58, 0.88, 0.07},
                               {Stroke::Segment, 1.08, 0.78, 1.04, 0.94, 0.07},
                               {Stroke::Segment, 0.98, 0.94, 1.18, 0.94, 0.07},
                           }};
    return d;
}

// The wheelchair user from the side: head, back, seat, legs and the wheel.
const Drawing& wheelchair() {
    static const Drawing d{1.0,
                           1.2,
                           {
                               {Stroke::Disc, 0.42, 1.08, 0, 0, 0.09},
                               {Stroke::Segment, 0.38, 0.92, 0.38, 0.56, 0.10},
                               {Stroke::Segment, 0.38, 0.56, 0.70, 0.56, 0.10},
                               {Stroke::Segment, 0.70, 0.56, 0.80, 0.24, 0.09},
                               {Stroke::Segment, 0.80, 0.24, 0.96, 0.24, 0.08},
                               {Stroke::Segment, 0.38, 0.82, 0.64, 0.82, 0.08},
                               {Stroke::Ring, 0.40, 0.36, 0, 0, 0.30, 0.07},
                           }};
    return d;
}

const Drawing& drawingOf(Pictogram p) {
    return p == Pictogram::Bicycle ? bicycle() : wheelchair();
}

double segmentDistance(double px, double py, const Stroke& s) {
    const double dx = s.bx - s.ax, dy = s.by - s.ay;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((px - s.ax) * dx + (py - s.ay) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (s.ax + t * dx), py - (s.ay + t * dy));
}

bool covers(const Stroke& s, double x, double y) {
    switch (s.kind) {
        case Stroke::Segment:
            return segmentDistance(x, y, s) <= s.size / 2;
        case Stroke::Ring:
            return std::fabs(std::hypot(x - s.ax, y - s.ay) - s.size) <= s.width / 2;
        case Stroke::Disc:
            return std::hypot(x - s.ax, y - s.ay) <= s.size;
    }
    return false;
}

}  // namespace

CellGrid PictogramCells(Pictogram pictogram, double cell) {
    const Drawing& d = drawingOf(pictogram);
    const int columns = static_cast<int>(std::lround(d.width / cell));
    const int rows = static_cast<int>(std::lround(d.height / cell));
    CellGrid grid;
    for (int row = rows - 1; row >= 0; --row) {
        std::string line;
        for (int column = 0; column < columns; ++column) {
            const double x = (column + 0.5) * cell, y = (row + 0.5) * cell;
            const bool painted = std::any_of(d.strokes.begin(), d.strokes.end(),
                                             [&](const Stroke& s) { return covers(s, x, y); });
            line += painted ? '#' : '.';
        }
        grid.push_back(line);
    }
    // Cropped to the painted cells, so that the pictogram's size is the painted size.
    while (!grid.empty() && grid.front().find('#') == std::string::npos) grid.erase(grid.begin());
    while (!grid.empty() && grid.back().find('#') == std::string::npos) grid.pop_back();
    std::size_t left = std::string::npos, right = 0;
    for (const std::string& line : grid) {
        left = std::min(left, line.find('#'));
        right = std::max(right, line.rfind('#'));
    }
    for (std::string& line : grid) line = line.substr(left, right - left + 1);
    return grid;
}

std::vector<PaintOutline> PaintPictogram(Pictogram pictogram, double width, double length) {
    const CellGrid grid = PictogramCells(pictogram, kCell);
    if (grid.empty() || grid.front().empty()) return {};
    const double cellWidth = width / static_cast<double>(grid.front().size());
    const double cellHeight = length / static_cast<double>(grid.size());
    return TraceCells(grid, {-width / 2, -length / 2}, cellWidth, cellHeight);
}

}  // namespace wendu
