#include "host/dxf/drawing_names_check.h"

#include <atomic>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "host/database/dxf_tag.h"
#include "host/database/name_case.h"
#include "host/database/parallel.h"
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

bool refersToMendableName(const Object& object) {
    if (!isEntityKind(object.kind)) return false;
    const auto& e = static_cast<const Entity&>(object);
    return needsMending(e.layer) || needsMending(e.linetype);
}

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
        for (Handle e : insertsOf(*record)) {
            auto* insert = static_cast<Insert*>(db_.get(e));
            Handle target = recordOf(insert->block);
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

    // The inserts among a block's entities, in order; a large block's looked up on all cores.
    std::vector<Handle> insertsOf(const BlockRecord& record) const {
        const std::vector<Handle>& list = record.entities;
        std::vector<std::vector<Handle>> found(workersFor(list.size(), 1));
        unsigned used = parallelChunks(list.size(), 1u << 15,
                                       [&](std::size_t from, std::size_t to, unsigned k) {
                                           for (std::size_t i = from; i < to; ++i) {
                                               const Object* o = db_.get(list[i]);
                                               if (o && o->kind == Kind::Insert)
                                                   found[k].push_back(list[i]);
                                           }
                                       });
        for (unsigned k = 1; k < used; ++k)
            found[0].insert(found[0].end(), found[k].begin(), found[k].end());
        return found.empty() ? std::vector<Handle>() : std::move(found[0]);
    }

    // The block record of a name an insert gives; the records are looked up by name once,
    // not once per insert (a drawing has thousands of inserts of a few blocks).
    Handle recordOf(const std::string& name) {
        auto it = recordOf_.find(name);
        if (it == recordOf_.end())
            it = recordOf_.emplace(name, db_.findRecord(TableId::BlockRecord, name)).first;
        return it->second;
    }

    Database& db_;
    const KeptTagsNote& note_;
    std::unordered_set<Handle> onPath_, done_;
    std::unordered_map<std::string, Handle> recordOf_;
};

}  // namespace

void mendNamesAndNesting(Database& db, const KeptTagsNote& note,
                         std::optional<bool> entityNamesToMend) {
    mendTableNames(db, TableId::Layer, note);
    mendTableNames(db, TableId::Linetype, note);
    // Most drawings have no such names: looked for on all cores first, by buckets of the
    // object map, and mended in one pass in the map's order only where there are.
    const auto& objects = db.objects();
    std::atomic<bool> anyToMend{entityNamesToMend.value_or(false)};
    if (!entityNamesToMend)
        parallelChunks(objects.bucket_count(), 1u << 14,
                       [&](std::size_t from, std::size_t to, unsigned) {
                           for (std::size_t b = from; b < to && !anyToMend; ++b)
                               for (auto it = objects.begin(b); it != objects.end(b); ++it)
                                   if (refersToMendableName(*it->second)) anyToMend = true;
                       });
    for (const auto& [handle, object] : db.objects()) {
        if (!anyToMend) break;
        if (!isEntityKind(object->kind)) continue;
        auto* e = static_cast<Entity*>(object.get());
        for (InternedName* name : {&e->layer, &e->linetype}) {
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
