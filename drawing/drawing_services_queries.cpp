// Query services: the height of a block reference, the block it uses, the group of an entity,
// layers and colours; and the tag-value table.
#include <cmath>
#include <cstdlib>
#include <limits>

#include "drawing/drawing_services.h"
#include "drawing/drawing_services_internal.h"
#include "geometry/toolkit.h"

namespace wendu {

using drawing_detail::sameText;

void TagValueTable::add(std::string tag, std::string value) {
    tags_.push_back(std::move(tag));
    values_.push_back(std::move(value));
}

std::optional<std::string> TagValueTable::value(const std::string& tag) const {
    for (std::size_t i = 0; i < tags_.size(); ++i)
        if (sameText(tags_[i], tag)) return values_[i];
    return std::nullopt;
}

double ReferenceHeight(ObjectId reference) {
    double rotation = 0;
    {
        Opened<Insert> insert = currentHost().open<Insert>(reference);
        if (!insert) return 0;
        rotation = degToRad(insert->rotation);  // stored in degrees
    }
    const bool turned = RotateReference(reference, -rotation, std::nullopt) == kDbOk;
    std::optional<Extents> extents;
    {
        Opened<Insert> insert = currentHost().open<Insert>(reference);
        if (insert) extents = currentHost().extents(*insert);
    }
    if (turned) RotateReference(reference, rotation, std::nullopt);
    if (!extents) return 0;
    const double height = std::abs(extents->max.y - extents->min.y);
    return std::isfinite(height) ? height : 0;
}

std::string BlockNameOf(ObjectId reference) {
    std::string name;
    {
        Opened<Insert> insert = currentHost().open<Insert>(reference);
        if (!insert) return {};
        name = insert->block;
    }
    Opened<BlockRecord> block = currentHost().open<BlockRecord>(
        currentHost().findRecord(drawing_detail::kBlockTable, name));
    return block ? block->name : std::string();
}

ObjectId FindOwningGroup(ObjectId entity) {
    // The entity's 330 links in the order of its data list: the reactors, then the owner.
    std::vector<Handle> links;
    {
        Opened<Object> object = currentHost().open<Object>(entity);
        if (!object) return 0;
        links = object->reactors;
        links.push_back(object->owner);
    }
    for (Handle h : links)
        if (h && currentHost().open<Group>(h)) return h;
    return 0;
}

int FindLayer(const std::string& name, ObjectId& layer) {
    layer = 0;
    const ObjectId id = currentHost().findRecord(drawing_detail::kLayerTable, name);
    if (!id || !currentHost().open<Layer>(id)) return kKeyNotFound;
    layer = id;
    return kDbOk;
}

namespace {
constexpr int kForegroundIndex = 7;
}  // namespace

Color NearestColorIndex(std::uint32_t rgb) {
    auto channel = [](std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
    int best = 1;
    int bestDistance = std::numeric_limits<int>::max();
    // Index 7 is not one colour: readers draw it white on a dark background and black on
    // white paper, so a white panel given 7 prints black. Index 255 is white everywhere.
    for (int i = 1; i <= 255; ++i) {
        if (i == kForegroundIndex) continue;
        const std::uint32_t palette = currentHost().paletteRgb(i);
        int distance = 0;
        for (int shift : {16, 8, 0})
            distance += std::abs(channel(palette, shift) - channel(rgb, shift));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return Color::ofIndex(best);
}

int ChooseColor(int current) {
    // The dialog opens on index 1; the host's dialog offers no meta colours.
    int chosen = 1;
    if (currentHost().chooseColor(chosen) != kNormal) return current;
    return chosen;
}

}  // namespace wendu
