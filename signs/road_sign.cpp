#include "signs/road_sign.h"

#include <cmath>

#include "drawing/drawing_services.h"
#include "geometry/toolkit.h"
#include "records/object_states.h"
#include "signs/sign_catalogue.h"

namespace wendu {

namespace {

bool finite(const Point3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The reference's insertion point, rotation (radians) and extents in drawing axes.
struct ReferenceFrame {
    Point3 position;
    double rotation = 0;
    Extents extents;
};

std::optional<ReferenceFrame> frameOf(ObjectId reference) {
    Host& host = currentHost();
    Opened<Insert> insert = host.open<Insert>(reference);
    if (!insert) return std::nullopt;
    const std::optional<Extents> extents = host.extents(*insert);
    if (!extents || !finite(extents->min) || !finite(extents->max)) return std::nullopt;
    ReferenceFrame frame{insert->position, degToRad(insert->rotation), *extents};
    if (!finite(frame.position) || !std::isfinite(frame.rotation)) return std::nullopt;
    return frame;
}

// The entities an entity carries with it: an insert's attributes, a polyline's vertices, and
// the end marker of either.
std::vector<ObjectId> subEntitiesOf(ObjectId entity) {
    Host& host = currentHost();
    std::vector<ObjectId> parts;
    if (auto insert = host.open<Insert>(entity)) {
        parts.assign(insert->attribs.begin(), insert->attribs.end());
        if (insert->seqend) parts.push_back(insert->seqend);
    } else if (auto polyline = host.open<Polyline>(entity)) {
        parts.assign(polyline->vertices.begin(), polyline->vertices.end());
        if (polyline->seqend) parts.push_back(polyline->seqend);
    }
    return parts;
}

void setLayer(ObjectId entity, const std::string& layer) {
    if (auto opened = currentHost().open<Entity>(entity, OpenMode::Write)) opened->layer = layer;
}

}  // namespace

W_RoadSign::W_RoadSign()
    : settings_(DefaultDrawingSettings()), descriptionFolder_(DescriptionFolder()) {}

void W_RoadSign::addId(ObjectId id) {
    if (id) createdIds_.push_back(id);
}

ObjectId W_RoadSign::leaderFromPoint(const Point3& start, bool arrowHead) {
    const ObjectId leader = DrawLeaderByPicks(start, arrowHead);
    addId(leader);
    return leader;
}

std::optional<DescriptionAnchor> W_RoadSign::descriptionAnchor(ObjectId reference) {
    const std::optional<ReferenceFrame> frame = frameOf(reference);
    if (!frame) return std::nullopt;
    const double h = std::abs(frame->extents.max.y - frame->extents.min.y);
    const double w = std::abs(frame->extents.max.x - frame->extents.min.x);
    const double r = frame->rotation;
    const double quarter = piValue() / 2;
    const Point3 far = polarPoint(frame->position, h, r);
    const Point3 middle = pointTowards(frame->position, far, h / 2);
    const DescriptionAnchor anchor{polarPoint(middle, 0.75 * w, r - quarter), r - quarter};
    if (!finite(anchor.point)) return std::nullopt;
    return anchor;
}

bool W_RoadSign::applyStateLayer() const {
    const std::string layerName = StateLayer(settings_, stateText_);
    if (layerName.empty()) return false;
    ObjectId layerId = 0;
    if (FindLayer(layerName, layerId) != kDbOk) return false;
    std::string name;
    {
        Opened<Layer> layer = currentHost().open<Layer>(layerId);
        if (!layer || layer->locked() || layer->frozen()) return false;
        name = layer->name;
    }
    for (ObjectId id : createdIds_) {
        setLayer(id, name);
        for (ObjectId part : subEntitiesOf(id)) setLayer(part, name);
    }
    return true;
}

ObjectId W_RoadSign::group(ObjectId existing) const {
    if (!settings_.groupElements || createdIds_.empty()) return 0;
    Host& host = currentHost();
    ObjectId id = existing;
    if (id && !host.open<Group>(id)) id = 0;  // not a group: start a new one
    if (!id) {
        Opened<Group> made = CreateGroup("*");
        if (!made) return 0;
        id = made.id();
    }
    for (ObjectId entity : createdIds_) host.addToGroup(id, entity);
    return id;
}

}  // namespace wendu
