// Creation services: entities appended to model space or to a block definition, and the
// description lines and leaders picked point by point.
#include <cmath>

#include "core/input.h"
#include "drawing/drawing_services.h"
#include "drawing/drawing_services_internal.h"

namespace wendu {

using drawing_detail::isFinite;

namespace {

constexpr int kFirstDescriptionPointText = 64050;  // "Pick first point for desription line"
constexpr int kNextDescriptionPointText = 64019;   // "\nPick next point of description line..."
constexpr int kLeaderStartText = 64147;            // "\nStart point of description linie:"

LwVertex vertexAt(double x, double y) {
    LwVertex v;
    v.x = x;
    v.y = y;
    return v;
}

// Asks for further points after `last` and adds each to the appended entity, until an answer
// that is not a normal one. `next` is the answer already given for the second point.
template <class T, class AddVertex>
void addPickedVertices(ObjectId id, PointAnswer next, AddVertex addVertex) {
    while (next.status == kNormal) {
        {
            Opened<T> entity = currentHost().open<T>(id, OpenMode::Write);
            if (!entity) return;
            addVertex(*entity, next.point);
        }
        const Point3 last = next.point;
        next = GetPointWcs(kNextDescriptionPointText, &last);
    }
}

}  // namespace

ObjectId AppendToBlock(std::unique_ptr<Entity> entity, ObjectId block) {
    if (!entity) return 0;
    if (block == 0) block = currentHost().modelSpace();
    if (block == 0) return 0;
    return currentHost().appendEntity(block, std::move(entity));
}

ObjectId CreateLine(const Point3& start, const Point3& end) {
    if (!isFinite(start) || !isFinite(end)) return 0;
    auto line = std::make_unique<Line>();
    line->start = start;
    line->end = end;
    return AppendToBlock(std::move(line));
}

ObjectId CreateMText(const std::string& contents, const Point3& position, double height,
                     ObjectId block) {
    if (!isFinite(position) || !std::isfinite(height)) return 0;
    auto text = std::make_unique<MText>();
    text->contents = contents;
    text->location = position;
    if (height > 0) text->height = height;
    text->layer = "0";
    return AppendToBlock(std::move(text), block);
}

ObjectId CreatePlacedMText(const std::string& contents, const Point3& position, double height,
                           int attachment) {
    if (!isFinite(position) || !std::isfinite(height)) return 0;
    if (attachment < 1 || attachment > 9) return 0;
    auto text = std::make_unique<MText>();
    text->attachment = attachment;
    text->location = Point3{0, 0, 0};
    text->contents = contents;
    if (height > 0) text->height = height;
    ObjectId id = AppendToBlock(std::move(text));
    if (id) MoveEntity(id, position);
    return id;
}

ObjectId CreatePolyline(const std::vector<Point2>& points, ObjectId block) {
    if (points.empty()) return 0;
    auto polyline = std::make_unique<LwPolyline>();
    for (const Point2& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return 0;
        polyline->vertices.push_back(vertexAt(p.x, p.y));
    }
    return AppendToBlock(std::move(polyline), block);
}

ObjectId DrawPolylineByPicks() {
    const PointAnswer first = GetPointWcs(kFirstDescriptionPointText);
    if (first.status != kNormal) return 0;
    auto polyline = std::make_unique<LwPolyline>();
    polyline->vertices.push_back(vertexAt(first.point.x, first.point.y));

    const PointAnswer second = GetPointWcs(kNextDescriptionPointText, &first.point);
    if (second.status != kNormal) return 0;  // the polyline was never appended

    const ObjectId id = AppendToBlock(std::move(polyline));
    if (!id) return 0;
    addPickedVertices<LwPolyline>(id, second, [](LwPolyline& p, const Point3& point) {
        p.vertices.push_back(vertexAt(point.x, point.y));
    });
    return id;
}

ObjectId DrawLeaderByPicks(const std::optional<Point3>& start, bool arrowHead) {
    Point3 first;
    if (start) {
        if (!isFinite(*start)) return 0;
        first = *start;
    } else {
        const PointAnswer answer = GetPointWcs(kLeaderStartText);
        if (answer.status != kNormal) return 0;
        first = answer.point;
    }
    auto leader = std::make_unique<Leader>();
    leader->arrowHead = arrowHead;
    leader->vertices.push_back(first);

    const PointAnswer second = GetPointWcs(kNextDescriptionPointText, &first);
    if (second.status != kNormal) return 0;  // the leader was never appended

    const ObjectId id = AppendToBlock(std::move(leader));
    if (!id) return 0;
    addPickedVertices<Leader>(id, second,
                              [](Leader& l, const Point3& point) { l.vertices.push_back(point); });
    return id;
}

ObjectId CreateSolidHatch(const std::vector<ObjectId>& outer, const std::vector<ObjectId>& inner) {
    if (outer.empty()) return 0;
    ObjectId block = 0;
    {
        Opened<Entity> boundary = currentHost().open<Entity>(outer.front());
        if (!boundary) return 0;
        block = boundary->owner;
    }
    auto hatch = std::make_unique<Hatch>();
    hatch->pattern = "SOLID";
    hatch->solid = true;
    hatch->patternType = 1;  // predefined
    hatch->associative = true;
    const ObjectId id = AppendToBlock(std::move(hatch), block);
    if (!id) return 0;
    if (!currentHost().setHatchLoops(id, outer, inner)) {
        currentHost().erase(id);
        return 0;
    }
    return id;
}

}  // namespace wendu
