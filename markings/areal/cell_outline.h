// Filled outlines from a grid of painted cells: the letters of the road font and the
// pictograms are painted cell by cell, and their outlines are the edges between painted and
// bare cells joined into closed loops (outer loops anticlockwise, holes clockwise). Touching
// cells merge, so the painted area is exactly the cells' area, with no overlaps counted twice.
#pragma once

#include <string>
#include <vector>

#include "markings/areal/outline.h"

namespace wendu {

// Rows from the top; a cell is painted where the row has '#'. The grid's bottom-left corner
// lies at `origin`; cells are `width` by `height`.
using CellGrid = std::vector<std::string>;

std::vector<PaintOutline> TraceCells(const CellGrid& rows, Point2 origin, double width,
                                     double height);

// The number of painted cells.
int PaintedCells(const CellGrid& rows);

}  // namespace wendu
