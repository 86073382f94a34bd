#include "host/dxf/drawing_names_check.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "host/database/dxf_tag.h"
#include "host/database/name_case.h"
#include "host/database/text_checks.h"

namespace wendu::host {

bool isForbiddenNameCharacter(char c) {
    return std::string_view("<>/\":;?*=`").find(c) != std::string_view::npos ||
           (static_cast<unsigned char>(c) < 0x20 && c != 0);
}

namespace {

// Whether mendedName() would change `name`: most names are sound, and are not copied.
bool needsMending(const std::string& name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c == '\\' || (isForbiddenNameCharacter(c) && !(i == 0 && c == '*'))) return true;
    }
    return false;
}

}  // namespace

std::string mendedName(const std::string& name) {
    std::string out = name;
    // A leading '*' marks names the program makes (anonymous blocks, the spaces); a '\'
    // is kept where it begins a \U+XXXX escape.
    for (std::size_t i = 0; i < out.size(); ++i) {
        bool escape = out[i] == '\\' && out.compare(i, 3, "\\U+") == 0 && i + 7 <= out.size();
        if (escape) continue;
        if ((isForbiddenNameCharacter(out[i]) || out[i] == '\\') && !(i == 0 && out[i] == '*'))
            out[i] = '_';
    }
    return out;
}

namespace {

void mendTableNames(Database& db, TableId id, const KeptTagsNote& note) {
    for (Handle h : db.table(id).records) {
        auto* r = db.getAs<Record>(h);
        if (!r) continue;
        std::string mended = mendedName(r->name);
        if (mended == r->name) continue;
        note("bad name",
             std::string(recordTypeOf(id)) + " \"" + printableText(r->name) + "\" was renamed \"" +
                 printableText(mended) + "\"",
             false);
        r->name = mended;
    }
}

class CycleBreaker {
  public:
    CycleBreaker(Database& db, const KeptTagsNote& note) : db_(db), note_(note) {}

    void run() {
        for (Handle h : db_.table(TableId::BlockRecord).records) visit(h);
    }

  private:
    // Depth-first through the blocks a block inserts; an insert of a block on the current
    // path closes a cycle and is dropped.
    void visit(Handle block) {
        if (done_.count(block)) return;
        auto* record = db_.getAs<BlockRecord>(block);
        if (!record) return;
        onPath_.insert(block);
        std::vector<Handle> dropped;
        for (Handle e : record->entities) {
            Object* o = db_.get(e);
            if (!o || o->kind != Kind::Insert) continue;
            auto* insert = static_cast<Insert*>(o);
            Handle target = db_.findRecord(TableId::BlockRecord, insert->block);
            if (!target) continue;
            if (onPath_.count(target)) {
                note_("block cycle",
                      "an insert of block \"" + printableText(insert->block) + "\" in block \"" +
                          printableText(record->name) +
                          "\" was dropped: a block may not contain itself",
                      true);
                dropped.push_back(e);
                continue;
            }
            visit(target);
        }
        for (Handle e : dropped) {
            std::erase(record->entities, e);
            db_.erase(e);
        }
        onPath_.erase(block);
        done_.insert(block);
    }

    Database& db_;
    const KeptTagsNote& note_;
    std::unordered_set<Handle> onPath_, done_;
};

}  // namespace

void mendNamesAndNesting(Database& db, const KeptTagsNote& note) {
    mendTableNames(db, TableId::Layer, note);
    mendTableNames(db, TableId::Linetype, note);
    for (const auto& [handle, object] : db.objects()) {
        if (!isEntityKind(object->kind)) continue;
        auto* e = static_cast<Entity*>(object.get());
        for (std::string* name : {&e->layer, &e->linetype}) {
            if (!needsMending(*name)) continue;
            std::string mended = mendedName(*name);
            if (mended == *name) continue;
            note("bad name",
                 "the name \"" + printableText(*name) + "\" an entity refers to was read as \"" +
                     printableText(mended) + "\"",
                 false);
            *name = mended;
        }
    }
    CycleBreaker(db, note).run();
}

}  // namespace wendu::host
