#include "annotations/removal_command.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/host.h"
#include "core/input.h"
#include "drawing/drawing_services.h"
#include "resources/string_table.h"
#include "records/drawing_settings.h"
#include "records/text_compare.h"

namespace wendu {

namespace {

constexpr char kPickStyle[] = "pickstyle";
constexpr char kLayerTable[] = "LAYER";
constexpr int kDeletedText = 64073;  // "Deleted"
constexpr int kRed = 1;
constexpr double kCrossWidth = 0.1;

// The reference's layer, empty when it cannot be read.
std::string layerOf(ObjectId entity) {
    auto opened = currentHost().open<Entity>(entity);
    return opened ? opened->layer.str() : std::string();
}

// The attributes of a block reference.
std::vector<ObjectId> attributesOf(ObjectId reference) {
    auto insert = currentHost().open<Insert>(reference);
    return insert ? insert->attribs : std::vector<ObjectId>{};
}

}  // namespace

bool PutOnLayerWithAttributes(ObjectId entity, const std::string& layer) {
    Host& host = currentHost();
    if (layer.empty() || !host.findRecord(kLayerTable, layer)) return false;
    {
        auto opened = host.open<Entity>(entity, OpenMode::Write);
        if (!opened) return false;
        opened->layer = layer;
    }
    for (ObjectId attribute : attributesOf(entity))
        if (auto opened = host.open<Attrib>(attribute, OpenMode::Write)) opened->layer = layer;
    return true;
}

std::vector<ObjectId> DrawRemovalCross(ObjectId reference) {
    Host& host = currentHost();
    std::optional<Extents> box;
    if (auto insert = host.open<Insert>(reference)) box = host.extents(*insert);
    if (!box || !std::isfinite(box->min.x) || !std::isfinite(box->min.y) ||
        !std::isfinite(box->max.x) || !std::isfinite(box->max.y)) {
        PromptText("\nBlock \"" + BlockNameOf(reference) + "\" has no extents to cross out.");
        return {};
    }
    const std::string layer = layerOf(reference);
    const Point2 lowLeft{box->min.x, box->min.y}, highRight{box->max.x, box->max.y};
    const Point2 highLeft{box->min.x, box->max.y}, lowRight{box->max.x, box->min.y};
    std::vector<ObjectId> made;
    for (const auto& diagonal :
         {std::vector<Point2>{lowLeft, highRight}, std::vector<Point2>{highLeft, lowRight}}) {
        const ObjectId line = CreatePolyline(diagonal, 0);
        if (!line) continue;
        if (auto opened = host.open<LwPolyline>(line, OpenMode::Write)) {
            opened->vertices[0].startWidth = kCrossWidth;
            opened->vertices[0].endWidth = kCrossWidth;
            if (!layer.empty()) opened->layer = layer;
            opened->color = kRed;
        }
        made.push_back(line);
    }
    return made;
}

void MarkForRemoval(ObjectId entity, const DrawingSettings& settings) {
    {
        // Only what opens for writing is marked (not what lies on a locked layer).
        auto opened = currentHost().open<Entity>(entity, OpenMode::Write);
        if (!opened) return;
    }
    // A layer the drawing does not have leaves the object where it is; the rest goes on.
    PutOnLayerWithAttributes(entity, settings.deletedLayer);
    if (!currentHost().open<Insert>(entity)) return;

    const std::string name = BlockNameOf(entity);
    const std::string deleted = LoadText(kDeletedText);
    if (SameTextIgnoringCase(name, settings.horizontalDescriptionBlock))
        SetAttributeByTag(entity, settings.horizontalStateTag, deleted);
    else if (SameTextIgnoringCase(name, settings.verticalDescriptionBlock))
        SetAttributeByTag(entity, settings.verticalStateTag, deleted);
    else if (SameTextIgnoringCase(name, settings.signalDescriptionBlock))
        SetAttributeByTag(entity, settings.signalStateTag, deleted);
    else
        DrawRemovalCross(entity);
}

void W_Likwidacja() {
    // Picking must take single objects, not whole groups, while the user selects; the user's
    // setting is back before anything changes, whether the selection ended or was cancelled.
    const int pickStyle = GetSysVarShort(kPickStyle);
    SetSysVarShort(kPickStyle, 0);
    std::vector<ObjectId> selected;
    const int status = SelectByType("INSERT", selected);
    SetSysVarShort(kPickStyle, pickStyle);
    if (status != kNormal) return;

    const DrawingSettings settings = ReadDrawingSettings();
    for (ObjectId entity : selected) MarkForRemoval(entity, settings);
    RegenDrawing();
}

}  // namespace wendu
