// Putting an areal marking into the drawing: its outlines as closed polylines with one solid
// hatch over them, on the layer of the chosen state, then the description block on a leader
// (symbol, size or length, painted area, state) and the group of it all - as the line and
// arrow markings do. The painted area written is computed from the outlines drawn.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/host.h"
#include "markings/areal/outline.h"
#include "markings/description_label.h"
#include "records/drawing_settings.h"

namespace wendu {

// The object state chosen for a marking: its index and its text as the lists show it.
struct MarkingState {
    int index = 0;
    std::string text;
};

struct PaintedMarking {
    std::string symbol;    // "P-10"
    std::string sizeText;  // the description's length column: a size or a length
    std::vector<PaintOutline>
        outlines;         // in the world: outer outlines anticlockwise, holes clockwise
    double rotation = 0;  // of the description block, radians
};

struct PaintedResult {
    DrawnEntities drawn;  // boundaries, hatch, leader and description, in that order
    ObjectId hatch = 0;
    double area = 0;  // the painted area, m²
    bool described = false;
    ObjectId group = 0;
};

// Draws the marking and asks for its description leader (Enter at its first point: no
// description). None, with a message and nothing drawn, when there is no outline or an
// outline is degenerate.
std::optional<PaintedResult> DrawPaintedMarking(const PaintedMarking& marking,
                                                const MarkingState& state,
                                                const DrawingSettings& settings);

// The area as the description writes it: three decimals.
std::string AreaText(double area);
// A length or size: two decimals.
std::string MetresText(double metres);

}  // namespace wendu
