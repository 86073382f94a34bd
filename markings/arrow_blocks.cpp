#include "markings/arrow_blocks.h"

#include "drawing/drawing_services.h"
#include "markings/arrow_catalogue.h"

namespace wendu {

namespace {

constexpr char kBlockLayer[] = "0";
constexpr int kColorByBlock = 0;

}  // namespace

ObjectId EnsureArrowBlock(const std::string& name) {
    if (Opened<BlockRecord> existing = FindBlock(name)) return existing.id();
    const auto outline = ArrowOutline(name);
    if (!outline) return 0;

    const ObjectId block = GetOrCreateBlock(name);
    if (!block) return 0;
    const ObjectId boundary = CreatePolyline(*outline, block);
    if (!boundary) return block;
    Host& host = currentHost();
    {
        auto polyline = host.open<LwPolyline>(boundary, OpenMode::Write);
        if (!polyline) return block;
        polyline->closed = true;
        polyline->layer = kBlockLayer;
    }
    const ObjectId hatch = CreateSolidHatch({boundary}, {});
    if (auto fill = host.open<Entity>(hatch, OpenMode::Write)) {
        fill->layer = kBlockLayer;
        fill->color = kColorByBlock;
    }
    return block;
}

}  // namespace wendu
