// Drawing one line marking along a road line of the drawing: the user picks the line and two
// points on it; the part between them becomes the marking (a polyline with the marking's line
// type and constant width, or two parallel lines for the double markings), described by a
// label on a leader and grouped.
#pragma once

#include <optional>
#include <vector>

#include "core/host.h"
#include "markings/description_label.h"
#include "markings/line_catalogue.h"
#include "records/drawing_settings.h"

namespace wendu {

// What one press of Draw made.
struct LineMarkingResult {
    DrawnEntities marking;   // the piece, or the two lines of a double marking
    double length = 0;       // along the picked line between the two projected points
    bool described = false;  // a leader (and the description block, if it could be inserted)
    ObjectId group = 0;
};

// The drawing procedure after the dialog is hidden: picks the road line (converted to a
// lightweight polyline) and two points on it, keeps the piece between the projected points on
// the layer of the state, builds the marking on it and draws the description label. The
// settings are those read at this press of Draw; `stateText` is the state as the dialog shows
// it. None when the pick, the conversion, a point or the cutting fails (nothing is drawn then).
std::optional<LineMarkingResult> DrawLineMarking(const W_Linetype& row, int stateIndex,
                                                 const std::string& stateText,
                                                 const DrawingSettings& settings);

// The marking construction on the kept piece: line type, line-type generation, line-type
// scale and width; for the double markings the two lines 0.24 either side in the piece's
// place (P-3A and P-3B ask for the dashed side); for P-13 and P-25 the mirrored line type on
// the limited side when asked. Returns the marking's entities. A line type that is neither in
// the drawing nor in the line-type file is not set: the entity keeps the one it had.
DrawnEntities BuildLineMarking(const W_Linetype& row, ObjectId piece);

// Whether `point` lies to the left of the curve's direction of travel at its nearest point
// (seen from above); false on the curve itself and when the curve gives no direction there.
bool PointLeftOfCurve(ObjectId curve, const Point3& point);

}  // namespace wendu
