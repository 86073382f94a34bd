#include "drawing/block_library.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

#include "core/install_paths.h"
#include "drawing/drawing_services.h"
#include "resources/string_table.h"

namespace wendu {

namespace {

constexpr char kBlockTable[] = "BLOCK_RECORD";
constexpr int kAttInvisible = 1;
constexpr int kAttConstant = 2;

bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A drawing file read apart from the current drawing; freed when this goes out of scope.
class SideDrawingGuard {
  public:
    SideDrawingGuard(Host& host, Host::SideDrawing side) : host_(host), side_(side) {}
    SideDrawingGuard(const SideDrawingGuard&) = delete;
    SideDrawingGuard& operator=(const SideDrawingGuard&) = delete;
    ~SideDrawingGuard() { host_.freeSideDrawing(side_); }

  private:
    Host& host_;
    Host::SideDrawing side_;
};

// The messages of a failed import. The short form (ImportBlockFromFile) names the file only
// when it cannot be read; the full form (BlockDefinitionRef::ImportFromFile) adds the path
// and the status. The parts follow one another as they stand.
class ImportMessages {
  public:
    ImportMessages(Host& host, std::string path, bool full)
        : host_(host), path_(std::move(path)), full_(full) {}

    int readFailed(int status) { return report("\nError reading a dwg-file.", true, status); }
    int insertFailed(int status) { return report("\nError inserting a block.", false, status); }
    int definitionNotOpened(int status) {
        return report("\nCouldn't open Loaded block!", false, status);
    }

    const std::string& path() const { return path_; }

  private:
    int report(const char* text, bool shortWithPath, int status) {
        host_.print(text);
        if (full_) {
            host_.print(path_);
            host_.print(std::to_string(status));
        } else if (shortWithPath) {
            host_.print(path_);
        }
        return status;
    }

    Host& host_;
    std::string path_;
    bool full_;
};

// Reads the block file into a side drawing, inserts it as the definition `name` and repairs
// the visibility of its attribute definitions. The block table and the file's model space
// are reached by name and by the side drawing here, so those steps cannot fail on their own.
int importFromFile(const std::string& name, const std::string& folder, bool fullMessages) {
    Host& host = currentHost();
    ImportMessages messages(host, BlockFilePath(folder, name), fullMessages);

    Host::SideDrawing side = 0;
    if (int status = host.readSideDrawing(messages.path(), side); status != kDbOk)
        return messages.readFailed(status);
    SideDrawingGuard sideGuard(host, side);

    ObjectId block = 0;
    if (int status = host.insertSideDrawingAsBlock(side, name, block); status != kDbOk)
        return messages.insertFailed(status);

    // The host may drop the invisible flag of attribute definitions when it copies the file
    // into the block: every definition whose tag (compared exactly) is invisible in the file
    // is made invisible in the block.
    auto definition = host.open<BlockRecord>(block, OpenMode::Write);
    if (!definition) return messages.definitionNotOpened(kDbFailed);
    std::set<std::string> hiddenTags;
    for (const Entity* e : host.sideModelSpace(side))
        if (auto* attdef = dynamic_cast<const AttDef*>(e);
            attdef && (attdef->flags & kAttInvisible))
            hiddenTags.insert(attdef->tag);
    if (!hiddenTags.empty()) {
        const std::vector<ObjectId> entities(definition->entities.begin(),
                                             definition->entities.end());
        for (ObjectId id : entities)
            if (auto attdef = host.open<AttDef>(id, OpenMode::Write);
                attdef && hiddenTags.contains(attdef->tag))
                attdef->flags |= kAttInvisible;
    }
    return kDbOk;
}

// The palette index whose colour is nearest the grey (v, v, v), for hosts that keep an index
// beside the RGB colour: the nearest of the colours that are the same on every background.
int nearestPaletteIndex(int v) {
    return NearestColorIndex((static_cast<std::uint32_t>(v) << 16) |
                             (static_cast<std::uint32_t>(v) << 8) | static_cast<std::uint32_t>(v))
        .index;
}

}  // namespace

std::string BlockFilePath(const std::string& folder, const std::string& name) {
    return folder + name + currentHost().drawingExtension();
}

ObjectId InsertBlockReference(const std::string& name, const Point3& position, const Vec3& scale,
                              double rotation) {
    if (!finite(position) || !finite(scale) || !std::isfinite(rotation) || scale.x == 0 ||
        scale.y == 0 || scale.z == 0)
        return 0;
    Host& host = currentHost();
    const ObjectId definitionId = host.findRecord(kBlockTable, name);
    // Model space cannot be inserted into itself.
    if (!definitionId || definitionId == host.modelSpace()) return 0;
    auto definition = host.open<BlockRecord>(definitionId, OpenMode::Read);
    if (!definition) return 0;

    auto reference = std::make_unique<Insert>();
    reference->block = definition->name;
    reference->position = position;
    reference->scale = scale;
    const double degrees = rotation * 180.0 / std::numbers::pi;
    reference->rotation = degrees;
    const Vec3 normal = reference->normal;
    const ObjectId referenceId = host.appendEntity(host.modelSpace(), std::move(reference));
    if (!referenceId) return 0;

    // Attribute transform: the rotation about the reference's normal (the Z axis) through the
    // definition's base point, then the translation by the insertion point. Positions are
    // scaled by the y factor before it, heights by the same factor.
    const Vec3 base = definition->base;
    const double c = std::cos(rotation), sn = std::sin(rotation);
    const double s = scale.y;
    auto transform = [&](const Vec3& q) {
        const double dx = q.x - base.x, dy = q.y - base.y;
        return Vec3{position.x + base.x + dx * c - dy * sn, position.y + base.y + dx * sn + dy * c,
                    position.z + q.z};
    };

    const std::vector<ObjectId> entities(definition->entities.begin(), definition->entities.end());
    for (ObjectId id : entities) {
        auto attdef = host.open<AttDef>(id, OpenMode::Read);
        if (!attdef || (attdef->flags & kAttConstant)) continue;
        auto attribute = std::make_unique<Attrib>();
        attribute->layer = attdef->layer;
        attribute->linetype = attdef->linetype;
        attribute->color = attdef->color;
        attribute->trueColor = attdef->trueColor;
        attribute->linetypeScale = attdef->linetypeScale;
        attribute->lineweight = attdef->lineweight;
        attribute->invisible = attdef->invisible;
        if (attdef->flags & kAttInvisible) attribute->flags |= kAttInvisible;
        const Vec3 p = attdef->position;
        attribute->position = transform(Vec3{p.x * s, p.y * s, p.z * s});
        attribute->height = attdef->height * s;
        attribute->rotation = degrees;
        attribute->normal = normal;
        attribute->tag = attdef->tag;
        attribute->fieldLength = attdef->fieldLength;
        attribute->text = attdef->text;
        if (!finite(attribute->position) || !std::isfinite(attribute->height)) {
            // The scale puts the attributes beyond the largest number: no reference at all.
            host.erase(referenceId);
            return 0;
        }
        host.appendAttribute(referenceId, std::move(attribute));
    }
    return referenceId;
}

int ImportBlockFromFile(const std::string& name, const std::string& folder) {
    if (currentHost().findRecord(kBlockTable, name)) return kDbOk;
    return importFromFile(name, folder, false);
}

// ---- BlockDefinitionRef ------------------------------------------------------------------------

BlockDefinitionRef::BlockDefinitionRef(std::string name) : name_(std::move(name)) {
    LookUp();
}

BlockDefinitionRef::BlockDefinitionRef(std::string name, const std::string& folder)
    : name_(std::move(name)) {
    if (!LookUp() && ImportFromFile(folder) == kDbOk) LookUp();
}

bool BlockDefinitionRef::LookUp() {
    definition_ = currentHost().findRecord(kBlockTable, name_);
    return definition_ != 0;
}

bool BlockDefinitionRef::CreateEmpty() {
    Host& host = currentHost();
    auto record = std::make_unique<BlockRecord>();
    record->name = name_;
    record->base = Vec3{0, 0, 0};
    const ObjectId id = host.addRecord(kBlockTable, std::move(record));
    if (!id) return false;
    definition_ = id;
    // The host names anonymous blocks itself.
    if (auto added = host.open<BlockRecord>(id, OpenMode::Read)) name_ = added->name;
    return true;
}

int BlockDefinitionRef::ImportFromFile(const std::string& folder) {
    return importFromFile(name_, folder, true);
}

int BlockDefinitionRef::CopyContentsFrom(const BlockDefinitionRef& other) {
    Host& host = currentHost();
    if (!definition_ || !other.definition_) return kDbFailed;
    std::vector<ObjectId> entities;
    {
        auto source = host.open<BlockRecord>(other.definition_, OpenMode::Read);
        if (!source) return kDbFailed;
        entities.assign(source->entities.begin(), source->entities.end());
    }
    if (!host.open<BlockRecord>(definition_, OpenMode::Read)) return kDbFailed;
    int status = kDbOk;
    for (ObjectId id : entities)
        if (!host.cloneEntity(id, definition_)) status = kDbFailed;
    return status;
}

void BlockDefinitionRef::MakeGrey() {
    Host& host = currentHost();
    std::vector<ObjectId> entities;
    {
        auto definition = host.open<BlockRecord>(definition_, OpenMode::Read);
        if (!definition) return;
        entities.assign(definition->entities.begin(), definition->entities.end());
    }
    std::map<int, int> indexOfGrey;
    auto paint = [](Entity& e, int v, int index) {
        e.trueColor = (v << 16) | (v << 8) | v;
        e.color = index;
    };
    for (ObjectId id : entities) {
        auto entity = host.open<Entity>(id, OpenMode::Write);
        if (!entity) continue;
        const std::uint32_t rgb = host.paletteRgb(entity->color);
        const int v = (static_cast<int>((rgb >> 16) & 0xFF) + static_cast<int>((rgb >> 8) & 0xFF) +
                       static_cast<int>(rgb & 0xFF)) /
                      3;
        auto [it, fresh] = indexOfGrey.try_emplace(v, 0);
        if (fresh) it->second = nearestPaletteIndex(v);
        paint(*entity, v, it->second);

        std::vector<ObjectId> parts;
        if (auto* insert = dynamic_cast<Insert*>(entity.get())) {
            parts.assign(insert->attribs.begin(), insert->attribs.end());
            if (insert->seqend) parts.push_back(insert->seqend);
        } else if (auto* polyline = dynamic_cast<Polyline*>(entity.get())) {
            parts.assign(polyline->vertices.begin(), polyline->vertices.end());
            if (polyline->seqend) parts.push_back(polyline->seqend);
        }
        for (ObjectId part : parts)
            if (auto sub = host.open<Entity>(part, OpenMode::Write)) paint(*sub, v, it->second);
    }
}

}  // namespace wendu
