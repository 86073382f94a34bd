// What the writers of the installation folder's drawings share: points and the outlines made
// of them, the box of what a drawing holds, solid fills, attribute definitions, and saving a
// drawing with its extents.
#pragma once

#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "host/database/database.h"

namespace wendu::data {

constexpr double kPi = 3.14159265358979323846;

struct P {
    double x, y;
};

// The straight closed path through the points.
std::vector<LwVertex> polylinePath(const std::vector<P>& points);
// A circle as four quarter arcs, starting at the bottom.
std::vector<LwVertex> circlePath(double cx, double cy, double r);

// The box of what has been drawn.
struct DrawingBox {
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;

    void grow(double x, double y);
};

// A new drawing whose $INSUNITS is the given unit code.
host::Database newDrawing(int insertUnits);

// The line from (x1, y1) to (x2, y2).
std::unique_ptr<Line> lineEntity(double x1, double y1, double x2, double y2);

// A solid hatch inside the first outline and outside the others, with one seed point.
std::unique_ptr<Hatch> solidFill(const std::vector<std::vector<LwVertex>>& outlines, Vec3 seed);

// An attribute definition at (x, y) with its default value.
std::unique_ptr<AttDef> attributeDefinition(const std::string& tag, const std::string& prompt,
                                            const std::string& value, double x, double y,
                                            double height);

// Writes the drawing with $EXTMIN and $EXTMAX the box widened by `pad` on every side; says on
// stderr why not when it cannot.
bool saveDrawing(host::Database& db, const DrawingBox& box, double pad,
                 const std::filesystem::path& file);

}  // namespace wendu::data
