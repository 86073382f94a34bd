// The pictograms painted on the carriageway - the bicycle (P-23) and the wheelchair (P-24) -
// drawn as strokes, rings and discs, painted into a fine grid of cells and traced into filled
// outlines, upright for a driver (their top ahead) and stretched along the direction of travel.
#pragma once

#include <vector>

#include "markings/areal/cell_outline.h"
#include "markings/areal/outline.h"

namespace wendu {

enum class Pictogram { Bicycle, Wheelchair };

// The pictogram's cells: its drawing painted into cells of `cell` drawing units.
CellGrid PictogramCells(Pictogram pictogram, double cell);

// The pictogram centred on the frame's origin, `width` across the lane and `length` along it.
std::vector<PaintOutline> PaintPictogram(Pictogram pictogram, double width, double length);

}  // namespace wendu
