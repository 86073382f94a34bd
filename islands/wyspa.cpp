#include "islands/wyspa.h"

#include <cmath>
#include <memory>

#include "core/host.h"
#include "core/input.h"
#include "drawing/drawing_services.h"
#include "drawing/picked_curve.h"
#include "geometry/toolkit.h"
#include "islands/island_dialog.h"
#include "islands/parallel_island.h"
#include "islands/tapered_island.h"
#include "resources/string_table.h"

namespace wendu {

namespace {

constexpr int kSelectEdgeText = 64162;  // "\nSelect roundabout edge"
constexpr int kDirectionText = 64025;   // "\nSelect direction"

// The world point of a point given in the object coordinate system of `normal` (the drawing
// files' arbitrary-axis rule), so that a circle drawn upside down (normal -Z) has its centre
// where it is seen.
Point worldOfObjectPoint(const Point& p, const Vector& normal) {
    const double length = std::hypot(normal.x, normal.y, normal.z);
    if (!(length > 0)) return p;
    const Vector nz{normal.x / length, normal.y / length, normal.z / length};
    constexpr double kArbitraryBound = 1.0 / 64;
    Vector ax = (std::abs(nz.x) < kArbitraryBound && std::abs(nz.y) < kArbitraryBound)
                    ? Vector{nz.z, 0, -nz.x}   // Wy × N with Wy = (0, 1, 0)
                    : Vector{-nz.y, nz.x, 0};  // Wz × N with Wz = (0, 0, 1)
    const double axLength = std::hypot(ax.x, ax.y, ax.z);
    ax = {ax.x / axLength, ax.y / axLength, ax.z / axLength};
    const Vector ay{nz.y * ax.z - nz.z * ax.y, nz.z * ax.x - nz.x * ax.z,
                    nz.x * ax.y - nz.y * ax.x};
    return {p.x * ax.x + p.y * ay.x + p.z * nz.x, p.x * ax.y + p.y * ay.y + p.z * nz.y,
            p.x * ax.z + p.y * ay.z + p.z * nz.z};
}

// The centre (world) and radius of a circle or an arc; false for any other entity.
bool edgeCircle(ObjectId id, Point& centre, double& radius) {
    Opened<Entity> entity = currentHost().open<Entity>(id);
    if (!entity) return false;
    if (auto* circle = dynamic_cast<const Circle*>(entity.get())) {
        centre = worldOfObjectPoint(circle->center, circle->normal());
        radius = circle->radius;
        return true;
    }
    if (auto* arc = dynamic_cast<const Arc*>(entity.get())) {
        centre = worldOfObjectPoint(arc->center, arc->normal());
        radius = arc->radius;
        return true;
    }
    return false;
}

bool finitePoint(const Point& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Appends the outline to model space as a lightweight polyline on the current layer, with no
// properties of its own and default vertex widths.
void appendOutline(const Outline& outline) {
    auto polyline = std::make_unique<LwPolyline>();
    for (const OutlineVertex& v : outline.vertices) {
        LwVertex vertex;
        vertex.x = v.at.x;
        vertex.y = v.at.y;
        vertex.bulge = v.bulge;
        polyline->vertices.push_back(vertex);
    }
    polyline->closed = outline.closed;
    AppendToBlock(std::move(polyline));
}

}  // namespace

void Wyspa::run() {
    W_Ron_wyspy dialog;
    if (dialog.doModal() != Dialog::kIdOk) return;
    takeSettings(RememberedIslandSettings());
    shape = dialog.shape();
    if (!pickEdgeAndDirection()) return;
    draw();
}

void Wyspa::takeSettings(const IslandSettings& s) {
    A = s.A;
    S = s.S;
    Sw = s.Sw;
    Su = s.Su;
    Sd = s.Sd;
    R1 = s.R1;
    R3 = s.R3;
    Ru = s.Ru;
    Rw = s.Rw;
    Ru1 = s.Ru1;
    Rw1 = s.Rw1;
    L = s.L;
    L1 = s.L1;
    L2 = s.L2;
}

bool Wyspa::pickEdgeAndDirection() {
    PickedCurve edge;
    if (!edge.pick(LoadText(kSelectEdgeText))) return false;
    Point C;
    double radius = 0;
    if (!edge.hasCurve() || !edgeCircle(edge.curve(), C, radius)) return false;
    if (!(radius > 0) || !std::isfinite(radius) || !finitePoint(C)) {
        PromptText(kRadiusProblem);
        return false;
    }
    R = radius;

    PointAnswer direction = GetPointWcs(LoadText(kDirectionText), &C, true);
    if (direction.status != kNormal) return false;
    const Point picked = direction.point;
    // The axis runs from the centre through D and leaves the roundabout at E: a direction
    // point on the edge or inside it gives no arm to build on.
    const double fromCentre = std::hypot(picked.x - C.x, picked.y - C.y, picked.z - C.z);
    if (!finitePoint(picked) || !(fromCentre - R > kDirectionClearance)) {
        PromptText(kDirectionProblem);
        return false;
    }
    D.at = picked;
    E.at = pointTowards(C, picked, R);
    return true;
}

void Wyspa::draw() {
    IslandDrawing drawing;
    switch (shape) {
        case IslandShape::Tapered:
            drawing = TaperedIsland(*this);
            break;
        case IslandShape::Parallel:
            drawing = ParallelIsland(*this);
            break;
        default:
            return;
    }
    if (!drawing.problem.empty()) {
        PromptText(drawing.problem);
        return;
    }
    for (const Outline& outline : drawing.outlines) appendOutline(outline);
}

}  // namespace wendu
