#include "swept/swept_drawing.h"

#include <cmath>
#include <memory>

#include "drawing/drawing_services.h"

namespace wendu::swept {

namespace {

// Marks are circles drawn as two half-turn arcs; radii in metres.
constexpr double kLockMarkRadius = 0.75;
constexpr double kKerbMarkRadius = 0.5;

struct LayerStyle {
    const char* name;
    int color;
};
constexpr LayerStyle kLayers[] = {
    {kPathLayer, 6},      {kWheelLayer, 30}, {kBodyLayer, 8},   {kEnvelopeLayer, 5},
    {kClearanceLayer, 4}, {kLockLayer, 1},   {kKerbLayer, 210},
};

void ensureLayer(const LayerStyle& style) {
    ObjectId layer = 0;
    if (FindLayer(style.name, layer) == kDbOk) return;
    auto record = std::make_unique<Layer>();
    record->name = style.name;
    record->color = style.color;
    currentHost().addRecord("LAYER", std::move(record));
}

class Drawer {
  public:
    explicit Drawer(DrawnRun& drawn) : drawn_(drawn) {}

    ObjectId polyline(const std::vector<BulgeVertex>& vertices, bool closed, const char* layer) {
        if (vertices.size() < 2) return 0;
        auto p = std::make_unique<LwPolyline>();
        for (const BulgeVertex& v : vertices) {
            if (!std::isfinite(v.point.x) || !std::isfinite(v.point.y) || !std::isfinite(v.bulge))
                return 0;
            LwVertex lw;
            lw.x = v.point.x;
            lw.y = v.point.y;
            lw.bulge = v.bulge;
            p->vertices.push_back(lw);
        }
        p->closed = closed;
        p->layer = layer;
        ObjectId id = AppendToBlock(std::move(p));
        if (id) drawn_.entities.push_back(id);
        return id;
    }

    ObjectId mark(Vec2 at, double radius, const char* layer) {
        return polyline({{{at.x - radius, at.y}, 1}, {{at.x + radius, at.y}, 1}}, true, layer);
    }

  private:
    DrawnRun& drawn_;
};

}  // namespace

DrawnRun drawSweptRun(const SweptRun& run) {
    for (const LayerStyle& style : kLayers) ensureLayer(style);
    DrawnRun drawn;
    Drawer draw(drawn);
    draw.polyline(run.path, false, kPathLayer);
    for (const SweptRun::Track& t : run.wheels) draw.polyline(t.vertices, false, kWheelLayer);
    for (const SweptRun::Outline& o : run.bodies) {
        std::vector<BulgeVertex> corners;
        for (Vec2 c : o.corners) corners.push_back({c, 0});
        draw.polyline(corners, true, kBodyLayer);
    }
    drawn.envelope = draw.polyline(run.envelope, true, kEnvelopeLayer);
    draw.polyline(run.clearance, true, kClearanceLayer);
    for (const SweptRun::LockPlace& place : run.lockPlaces)
        draw.mark(place.at, kLockMarkRadius, kLockLayer);
    if (Opened<Group> group = CreateGroup("*")) {
        drawn.group = group.id();
        group.close();
        for (ObjectId id : drawn.entities) currentHost().addToGroup(drawn.group, id);
    }
    return drawn;
}

std::vector<Vec2> markKerbCrossings(DrawnRun& drawn, const std::vector<ObjectId>& kerbs) {
    std::vector<Vec2> places;
    if (!drawn.envelope) return places;
    std::vector<Point3> crossings;
    {
        Opened<Entity> envelope = currentHost().open<Entity>(drawn.envelope);
        if (!envelope) return places;
        for (ObjectId kerb : kerbs) {
            if (kerb == drawn.envelope) continue;
            Opened<Entity> other = currentHost().open<Entity>(kerb);
            if (!other || !currentHost().isCurve(*other)) continue;
            for (const Point3& p : currentHost().intersectWith(*envelope, *other, Extend::None))
                if (std::isfinite(p.x) && std::isfinite(p.y)) crossings.push_back(p);
        }
    }
    DrawnRun marks;
    Drawer draw(marks);
    for (const Point3& p : crossings) {
        places.push_back({p.x, p.y});
        draw.mark({p.x, p.y}, kKerbMarkRadius, kKerbLayer);
    }
    for (ObjectId id : marks.entities) {
        drawn.entities.push_back(id);
        if (drawn.group) currentHost().addToGroup(drawn.group, id);
    }
    return places;
}

}  // namespace wendu::swept
