// Table, block, dictionary and group services: the text style and line types the commands
// need, block definitions, named dictionaries and groups.
#include "core/install_paths.h"
#include "drawing/drawing_services.h"
#include "drawing/drawing_services_internal.h"

namespace wendu {

namespace {

constexpr char kRoadFontFile[] = "Drogowa.ttf";
constexpr double kRoadStyleHeight = 1.0;
constexpr char kLinetypeFile[] = "\\Wendu.lin";

}  // namespace

ObjectId EnsureTextStyle(const std::string& name) {
    if (ObjectId existing = currentHost().findRecord(drawing_detail::kTextStyleTable, name))
        return existing;
    auto style = std::make_unique<TextStyle>();
    style->name = name;
    style->font = kRoadFontFile;
    style->fixedHeight = kRoadStyleHeight;
    return currentHost().addRecord(drawing_detail::kTextStyleTable, std::move(style));
}

void EnsureLinetype(const std::string& name) {
    if (name.empty() || currentHost().findRecord(drawing_detail::kLinetypeTable, name)) return;
    currentHost().loadLinetype(name, GetInstallPaths().installFolder() + kLinetypeFile);
}

Opened<BlockRecord> FindBlock(const std::string& name, OpenMode mode) {
    const ObjectId id = currentHost().findRecord(drawing_detail::kBlockTable, name);
    if (!id) return {};
    return currentHost().open<BlockRecord>(id, mode);
}

ObjectId GetOrCreateBlock(const std::string& name) {
    if (Opened<BlockRecord> found = FindBlock(name)) return found.id();
    auto block = std::make_unique<BlockRecord>();
    block->name = name;
    block->base = Point3{0, 0, 0};
    return currentHost().addRecord(drawing_detail::kBlockTable, std::move(block));
}

Opened<BlockRecord> CreateAnonymousBlock(OpenMode mode) {
    auto block = std::make_unique<BlockRecord>();
    block->name = "*U";  // the host makes it a unique anonymous name
    block->base = Point3{0, 0, 0};
    const ObjectId id = currentHost().addRecord(drawing_detail::kBlockTable, std::move(block));
    if (!id) return {};
    return currentHost().open<BlockRecord>(id, mode);
}

ObjectId GetOrCreateDictionary(const std::string& name) {
    const ObjectId root = currentHost().rootDictionary();
    if (!root) return 0;
    ObjectId entry = 0;
    const int status = currentHost().dictionaryEntry(root, name, entry);
    if (status == kDbOk) return currentHost().open<Dictionary>(entry) ? entry : 0;
    if (status != kKeyNotFound) return 0;
    const ObjectId created = currentHost().addObject(root, std::make_unique<Dictionary>());
    if (!created) return 0;
    if (currentHost().setDictionaryEntry(root, name, created) != kDbOk) {
        currentHost().erase(created);
        return 0;
    }
    return created;
}

Opened<Object> GetDictionaryEntry(ObjectId dictionary, const std::string& key) {
    ObjectId entry = 0;
    if (currentHost().dictionaryEntry(dictionary, key, entry) != kDbOk || !entry) return {};
    return currentHost().open<Object>(entry, OpenMode::Write);
}

Opened<Group> CreateGroup(const std::string& name) {
    const ObjectId id = currentHost().addGroup(name, name, true);
    if (!id) return {};
    return currentHost().open<Group>(id, OpenMode::Write);
}

}  // namespace wendu
