#include "tools/drawing_kit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/database/dxf_tag.h"
#include "host/dxf/dxf_writer.h"
#include "host/geometry/drawing_view.h"

namespace wendu::data {

std::vector<LwVertex> polylinePath(const std::vector<P>& points) {
    std::vector<LwVertex> out;
    for (const auto& p : points) out.push_back({p.x, p.y});
    return out;
}

std::vector<LwVertex> circlePath(double cx, double cy, double r) {
    const double b = std::tan(kPi / 8);
    return {
        {cx, cy - r, 0, 0, b}, {cx + r, cy, 0, 0, b}, {cx, cy + r, 0, 0, b}, {cx - r, cy, 0, 0, b}};
}

void DrawingBox::grow(double x, double y) {
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
}

host::Database newDrawing(int insertUnits) {
    host::Database db = host::Database::makeNew();
    db.setHeaderVar("$INSUNITS", {{70, std::to_string(insertUnits)}});
    return db;
}

std::unique_ptr<Line> lineEntity(double x1, double y1, double x2, double y2) {
    auto l = std::make_unique<Line>();
    l->start = {x1, y1, 0};
    l->end = {x2, y2, 0};
    return l;
}

std::unique_ptr<Hatch> solidFill(const std::vector<std::vector<LwVertex>>& outlines, Vec3 seed) {
    auto h = std::make_unique<Hatch>();
    for (std::size_t i = 0; i < outlines.size(); ++i) {
        HatchPath path;
        path.flags = i == 0 ? 1 | 2 : 2;  // external or inner, polyline
        path.vertices = outlines[i];
        h->paths.push_back(path);
    }
    h->seeds.push_back(seed);
    return h;
}

std::unique_ptr<AttDef> attributeDefinition(const std::string& tag, const std::string& prompt,
                                            const std::string& value, double x, double y,
                                            double height) {
    auto a = std::make_unique<AttDef>();
    a->tag = tag;
    a->prompt = prompt;
    a->text = value;
    a->position = {x, y, 0};
    a->height = height;
    return a;
}

bool saveDrawing(host::Database& db, const DrawingBox& box, double pad,
                 const std::filesystem::path& file) {
    // The extents, and the view the drawing opens on, are the box with its pad.
    host::fitViewTo(db, {{box.minX - pad, box.minY - pad, 0}, {box.maxX + pad, box.maxY + pad, 0}});
    auto result = host::writeDxfFile(db, file.string());
    if (!result.ok) std::fprintf(stderr, "%s: %s\n", file.c_str(), result.error.c_str());
    return result.ok;
}

}  // namespace wendu::data
