#include "host/dxf/drawing_completion.h"

#include <algorithm>
#include <set>
#include <vector>

#include "host/database/dxf_tag.h"
#include "host/database/parallel.h"
#include "host/database/text_checks.h"
#include "host/dxf/drawing_template.h"
#include "host/dxf/dxf_reader.h"

namespace wendu::host {

namespace {

// The new-drawing template, read once, for the records and objects others lack.
const Database& templateDrawing() {
    static const Database drawing = [] {
        Database d;
        readDxf(newDrawingTemplate(), d);
        return d;
    }();
    return drawing;
}

std::unique_ptr<Object> copyOf(const Object& source) {
    auto copy = source.clone();
    copy->handle = 0;
    copy->owner = 0;
    copy->reactors.clear();
    copy->setXDictionary(0);
    return copy;
}

void ensureRecord(Database& db, TableId id, const std::string& name, bool front,
                  std::vector<std::string>& notes, bool report) {
    if (db.findRecord(id, name)) return;
    const Database& tpl = templateDrawing();
    auto* source = tpl.get(tpl.findRecord(id, name));
    if (!source) return;
    auto copy = copyOf(*source);
    if (id == TableId::DimStyle) {
        // References into the template (its text style) mean nothing here.
        Tags kept;
        for (const Tag& t : copy->extra())
            if (t.code < 340 || t.code > 349) kept.push_back(t);
        copy->editExtra() = std::move(kept);
    }
    Handle h = db.addRecord(id, std::unique_ptr<Record>(static_cast<Record*>(copy.release())));
    if (front) {
        auto& records = db.table(id).records;
        records.erase(std::find(records.begin(), records.end(), h));
        records.insert(records.begin(), h);
    }
    if (report)
        notes.push_back(std::string(tableName(id)) + " \"" + name + "\" was missing and was added");
}

void ensureLayouts(Database& db, std::vector<std::string>& notes, bool report) {
    Handle root = db.rootDictionary();
    if (db.dictionaryEntry(root, "ACAD_LAYOUT")) return;
    const Database& tpl = templateDrawing();
    Handle dict = db.addObject(std::make_unique<Dictionary>(), root);
    db.setDictionaryEntry(root, "ACAD_LAYOUT", dict);
    Handle tplDict = tpl.dictionaryEntry(tpl.rootDictionary(), "ACAD_LAYOUT");
    struct Space {
        const char* layout;
        Handle block;
    } spaces[] = {{"Model", db.modelSpace()}, {"Layout1", db.paperSpace()}};
    for (const Space& space : spaces) {
        auto* source = tpl.get(tpl.dictionaryEntry(tplDict, space.layout));
        auto* block = db.getAs<BlockRecord>(space.block);
        if (!source || !block) continue;
        auto layout = copyOf(*source);
        layout->reactors.push_back(dict);
        // The layout's last 330 names its block record.
        for (auto it = layout->editExtra().rbegin(); it != layout->editExtra().rend(); ++it)
            if (it->code == 330) {
                it->value = formatHandle(space.block);
                break;
            }
        Handle h = db.addObject(std::move(layout), dict);
        db.setDictionaryEntry(dict, space.layout, h);
        block->layout = h;
    }
    if (report) notes.push_back("the layouts were missing and were added");
}

// Layouts and block records name each other; a file whose handles were damaged can leave
// either pointing at nothing, which readers refuse.
void repairLayouts(Database& db, std::vector<std::string>& notes) {
    auto* dict = db.getAs<Dictionary>(db.dictionaryEntry(db.rootDictionary(), "ACAD_LAYOUT"));
    if (!dict) return;
    std::vector<DictionaryEntry> kept;
    for (const DictionaryEntry& entry : dict->entries) {
        Object* layout = db.get(entry.value);
        if (!layout || layout->type != "LAYOUT") {
            notes.push_back("layout \"" + entry.name + "\" named a missing object and was removed");
            continue;
        }
        Tag* link = nullptr;
        for (auto it = layout->editExtra().rbegin(); it != layout->editExtra().rend(); ++it)
            if (it->code == 330) {
                link = &*it;
                break;
            }
        auto target = link ? parseHandle(link->value) : std::nullopt;
        if (!target || !db.getAs<BlockRecord>(*target)) {
            Handle found = 0;
            for (Handle h : db.table(TableId::BlockRecord).records)
                if (auto* b = db.getAs<BlockRecord>(h); b && b->layout == layout->handle) found = h;
            if (!found && entry.name == "Model") found = db.modelSpace();
            if (!found || !link) {
                notes.push_back("layout \"" + entry.name + "\" had no block and was removed");
                db.erase(layout->handle);
                continue;
            }
            link->value = formatHandle(found);
            notes.push_back("layout \"" + entry.name + "\" was linked to its block again");
            target = found;
        }
        if (auto* block = db.getAs<BlockRecord>(*target);
            block && (!db.get(block->layout) || db.get(block->layout)->type != "LAYOUT"))
            block->layout = layout->handle;
        kept.push_back(entry);
        // The entry goes by the layout's own name; readers look layouts up by it.
        std::string own;
        bool inLayout = false;
        for (const Tag& t : layout->extra()) {
            if (t.code == 100) inLayout = t.value == "AcDbLayout";
            if (inLayout && t.code == 1) {
                own = t.value;
                break;
            }
        }
        if (!own.empty() && own != entry.name) {
            notes.push_back("layout entry \"" + printableText(entry.name) +
                            "\" was renamed to the layout's name \"" + printableText(own) + "\"");
            kept.back().name = own;
        }
    }
    dict->entries = std::move(kept);
    // A block's layout is a LAYOUT or none.
    for (Handle h : db.table(TableId::BlockRecord).records)
        if (auto* block = db.getAs<BlockRecord>(h); block && block->layout) {
            Object* layout = db.get(block->layout);
            if (layout && layout->type == "LAYOUT") continue;
            if (layout)
                notes.push_back("block \"" + printableText(block->name) + "\" named a " +
                                printableText(layout->type) +
                                " as its layout; the link was removed");
            block->layout = 0;
        }
}

}  // namespace

void ensureSpaces(Database& db) {
    Table& records = db.table(TableId::BlockRecord);
    if (records.handle == 0) records.handle = db.newHandle();
    records.present = true;
    if (!db.modelSpace()) db.addBlock("*Model_Space");
    if (!db.paperSpace()) {
        auto* paper = db.getAs<BlockRecord>(db.addBlock("*Paper_Space"));
        paper->blockEntityExtra.push_back(Tag{67, "1"});
        paper->endEntityExtra.push_back(Tag{67, "1"});
    }
}

void completeDrawing(Database& db, std::vector<std::string>& notes, bool report) {
    ensureSpaces(db);
    for (int i = 0; i < static_cast<int>(TableId::Count); ++i) {
        Table& table = db.table(static_cast<TableId>(i));
        if (table.handle != 0) continue;
        table.handle = db.newHandle();
        table.present = true;
        if (static_cast<TableId>(i) == TableId::DimStyle)
            table.extra = {Tag{100, "AcDbDimStyleTable"}, Tag{71, "0"}};
        if (report)
            notes.push_back(std::string("table ") + tableName(static_cast<TableId>(i)) +
                            " was missing and was added");
    }
    ensureRecord(db, TableId::Linetype, "Continuous", true, notes, report);
    ensureRecord(db, TableId::Linetype, "ByLayer", true, notes, report);
    ensureRecord(db, TableId::Linetype, "ByBlock", true, notes, report);
    ensureRecord(db, TableId::Layer, "0", true, notes, report);
    ensureRecord(db, TableId::Style, "Standard", true, notes, report);
    ensureRecord(db, TableId::AppId, "ACAD", true, notes, report);
    if (!report) {
        // Older files may leave these out; newer ones that do are left as they are.
        ensureRecord(db, TableId::DimStyle, "Standard", true, notes, report);
        ensureRecord(db, TableId::VPort, "*Active", true, notes, report);
    }

    if (!db.getAs<Dictionary>(db.rootDictionary())) {
        Handle root = db.add(std::make_unique<Dictionary>());
        db.objectOrder().insert(db.objectOrder().begin(), root);
        db.setRootDictionary(root);
        if (report) notes.push_back("the named-objects dictionary was missing and was added");
    }
    db.groupDictionary();
    repairLayouts(db, notes);
    ensureLayouts(db, notes, report);

    // Applications that extended data names but the table lacks: readers drop such data.
    // (Looked for on all cores, by buckets of the object map: most objects have none.)
    const auto& objects = db.objects();
    constexpr std::size_t kBuckets = 1u << 13;
    std::vector<std::set<std::string>> found(workersFor(objects.bucket_count(), kBuckets));
    parallelChunks(objects.bucket_count(), kBuckets,
                   [&](std::size_t from, std::size_t to, unsigned chunk) {
                       for (std::size_t b = from; b < to; ++b)
                           for (auto it = objects.begin(b); it != objects.end(b); ++it)
                               for (const auto& x : it->second->xdata()) found[chunk].insert(x.app);
                   });
    std::set<std::string> apps;
    for (auto& chunk : found) apps.merge(chunk);
    for (const std::string& name : apps)
        if (!name.empty() && !db.findRecord(TableId::AppId, name)) {
            db.ensureAppId(name);
            if (report)
                notes.push_back("application \"" + name +
                                "\" was used but not registered; it was added");
        }
}

}  // namespace wendu::host
