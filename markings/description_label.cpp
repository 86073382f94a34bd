#include "markings/description_label.h"

#include <optional>

#include "drawing/block_library.h"
#include "records/description_block.h"

namespace wendu {

namespace {

constexpr char kLayerTable[] = "LAYER";
constexpr int kConstantAttribute = 2;

// The end point of the leader: its last vertex, in world coordinates.
std::optional<Point3> leaderEnd(ObjectId leader) {
    Host& host = currentHost();
    auto polyline = host.open<LwPolyline>(leader, OpenMode::Read);
    if (!polyline) return std::nullopt;
    if (auto end = host.endParam(*polyline))
        if (auto point = host.pointAtParam(*polyline, *end)) return point;
    if (polyline->vertices.empty()) return std::nullopt;
    const LwVertex& last = polyline->vertices.back();
    return Point3{last.x, last.y, polyline->elevation};
}

std::vector<ObjectId> attributesOf(ObjectId reference) {
    std::vector<ObjectId> attributes;
    if (auto insert = currentHost().open<Insert>(reference, OpenMode::Read))
        attributes.assign(insert->attribs.begin(), insert->attribs.end());
    return attributes;
}

void writeTexts(ObjectId reference, const TagValueTable& texts) {
    Host& host = currentHost();
    for (ObjectId id : attributesOf(reference)) {
        auto attribute = host.open<Attrib>(id, OpenMode::Write);
        if (!attribute || (attribute->flags & kConstantAttribute)) continue;
        if (auto text = texts.value(attribute->tag)) attribute->text = *text;
    }
}

}  // namespace

bool PutOnLayer(ObjectId entity, const std::string& layer) {
    Host& host = currentHost();
    if (layer.empty() || !host.findRecord(kLayerTable, layer)) return false;
    auto opened = host.open<Entity>(entity, OpenMode::Write);
    if (!opened) return false;
    opened->layer = layer;
    return true;
}

std::string StateAbbreviation(const std::string& stateText) {
    return stateText.substr(0, 4) + ".";
}

bool DrawDescriptionLabel(const DescriptionLabel& label, DrawnEntities& drawn) {
    const ObjectId leader = DrawPolylineByPicks();
    if (!leader) return false;
    PutOnLayer(leader, label.layer);
    drawn.push_back(leader);

    const std::optional<Point3> end = leaderEnd(leader);
    const ObjectId block = EnsureDescriptionBlock();
    if (!end || !block) return true;
    std::string name;
    if (auto definition = currentHost().open<BlockRecord>(block, OpenMode::Read))
        name = definition->name;
    const double s = label.scale;
    const ObjectId reference = InsertBlockReference(name, *end, Vec3{s, s, s}, label.rotation);
    if (!reference) return true;
    // Everything the step draws goes to the state's layer: the attributes with their reference.
    PutOnLayer(reference, label.layer);
    for (ObjectId attribute : attributesOf(reference)) PutOnLayer(attribute, label.layer);
    drawn.push_back(reference);
    writeTexts(reference, label.texts);
    return true;
}

ObjectId GroupDrawnEntities(const DrawnEntities& drawn) {
    if (drawn.empty()) return 0;
    Opened<Group> group = CreateGroup("*");
    if (!group) return 0;
    const ObjectId id = group.id();
    group.close();
    for (ObjectId entity : drawn) currentHost().addToGroup(id, entity);
    return id;
}

}  // namespace wendu
