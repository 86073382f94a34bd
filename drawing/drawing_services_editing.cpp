// Editing services: moving and rotating entities, copying properties, trimming a line and
// writing attribute values.
#include <cmath>
#include <cstdio>

#include "core/input.h"
#include "drawing/drawing_services.h"
#include "drawing/drawing_services_internal.h"
#include "resources/string_table.h"

namespace wendu {

using drawing_detail::isFinite;
using drawing_detail::sameText;

namespace {

constexpr double kShortestMove = 0.00001;
constexpr int kAttributeValueText = 64165;  // "\nPut value for attribute: "

// Calls `write` with every non-constant attribute of the reference, opened for writing; stops
// when `write` returns false.
template <class Write>
void forEachVariableAttribute(ObjectId reference, Write write) {
    std::vector<Handle> attributes;
    {
        Opened<Insert> insert = currentHost().open<Insert>(reference);
        if (!insert) return;
        attributes = insert->attribs;
    }
    for (Handle h : attributes) {
        Opened<Attrib> attribute = currentHost().open<Attrib>(h, OpenMode::Write);
        if (!attribute || (attribute->flags & drawing_detail::kConstantAttribute)) continue;
        if (!write(*attribute)) return;
    }
}

}  // namespace

void MoveEntity(ObjectId entity, const Vector& vector) {
    if (entity == 0 || !isFinite(vector)) return;
    if (std::sqrt(vector.x * vector.x + vector.y * vector.y + vector.z * vector.z) <= kShortestMove)
        return;

    std::string layerName;
    {
        Opened<Entity> e = currentHost().open<Entity>(entity);
        if (!e) return;
        layerName = e->layer;
    }
    ObjectId layerId = 0;
    if (FindLayer(layerName, layerId) != kDbOk) return;
    {
        Opened<Layer> layer = currentHost().open<Layer>(layerId);
        if (!layer || layer->locked()) return;
    }

    Opened<Entity> e = currentHost().open<Entity>(entity, OpenMode::Write);
    if (!e) return;
    if (auto* text = dynamic_cast<MText*>(e.get())) {
        text->location.x += vector.x;
        text->location.y += vector.y;
        text->location.z += vector.z;
        return;
    }
    if (!currentHost().transformBy(*e, drawing_detail::translation(vector))) {
        char status[16];
        std::snprintf(status, sizeof status, "%d", kDbFailed);
        PromptText(status);
    }
}

int RotateReference(ObjectId reference, double angle, const std::optional<Point3>& centre) {
    Opened<Insert> insert = currentHost().open<Insert>(reference, OpenMode::Write);
    if (!insert) return kDbFailed;
    if (!std::isfinite(angle) || (centre && !isFinite(*centre))) return kDbFailed;
    const Point3 about = centre ? *centre : insert->position;
    if (!currentHost().transformBy(*insert, drawing_detail::rotationAboutZ(angle, about)))
        return kDbFailed;
    return kDbOk;
}

void MoveReferenceTo(ObjectId reference, double x, double y, double z) {
    Point3 position;
    {
        Opened<Insert> insert = currentHost().open<Insert>(reference);
        if (!insert) return;
        position = insert->position;
    }
    MoveEntity(reference, Vector{x - position.x, y - position.y, z - position.z});
}

bool CopyEntityProperties(ObjectId source, ObjectId target) {
    Opened<Entity> from = currentHost().open<Entity>(source);
    if (!from) return false;
    Opened<Entity> to = currentHost().open<Entity>(target, OpenMode::Write);
    if (!to) return false;
    to->layer = from->layer;
    to->color = from->color;
    to->trueColor = from->trueColor;
    to->linetype = from->linetype;
    to->linetypeScale = from->linetypeScale;
    to->lineweight = from->lineweight;
    return true;
}

bool TrimLineToIntersections(ObjectId lineId, ObjectId otherId) {
    Opened<Line> line = currentHost().open<Line>(lineId, OpenMode::Write);
    if (!line) return false;
    Opened<Entity> other = currentHost().open<Entity>(otherId);
    if (!other) return false;
    const std::vector<Point3> points = currentHost().intersectWith(*line, *other, Extend::None);
    if (points.size() < 2 || !isFinite(points[0]) || !isFinite(points[1])) return false;
    line->start = points[0];
    line->end = points[1];
    return true;
}

void SetAttributeByTag(ObjectId reference, const std::string& tag, const std::string& value) {
    forEachVariableAttribute(reference, [&](Attrib& attribute) {
        if (sameText(attribute.tag, tag)) attribute.text = value;
        return true;
    });
}

void SetAttributesFromTable(ObjectId reference, const TagValueTable& table) {
    forEachVariableAttribute(reference, [&](Attrib& attribute) {
        attribute.text = table.value(attribute.tag).value_or(std::string());
        return true;
    });
}

void PromptAttributeValues(ObjectId reference) {
    const std::string prompt = LoadText(kAttributeValueText);
    forEachVariableAttribute(reference, [&](Attrib& attribute) {
        TextAnswer answer = currentHost().getString(prompt + attribute.tag, false);
        if (answer.status != kNormal) return false;
        attribute.text = answer.text;
        return true;
    });
}

void RegenDrawing() {
    currentHost().sendCommand({{kArgString, "_REGEN"}, {kArgEnd, ""}});
}

}  // namespace wendu
