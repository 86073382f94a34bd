// The reader's last step: what was read is linked into the database by handle and owner, with
// tables, blocks and their records paired, and what older files lack completed.
#include <atomic>

#include "host/dxf/dxf_read_state.h"

namespace wendu::host::reading {

// The handles taken while a drawing is linked. Files number their objects from 1 with few
// gaps, so the handles up to the largest one read are bits of a bitmap (a set of a drawing's
// every handle would cost a node each); handles beyond it, or in a file that numbers sparsely,
// are kept in a hash set.
class TakenHandles {
  public:
    // Handles up to `largest` in the bitmap when they are dense enough among `count` objects.
    void expect(Handle largest, std::size_t count) {
        const std::size_t dense = 64 * count + 4096;
        if (largest < dense)
            bits_.assign(static_cast<std::size_t>(largest / 64 + 1), 0);
        else
            others_.reserve(count);
    }
    // True when `h` was not taken before (it is now).
    bool insert(Handle h) {
        if (h / 64 < bits_.size()) {
            std::uint64_t& word = bits_[static_cast<std::size_t>(h / 64)];
            const std::uint64_t bit = std::uint64_t{1} << (h % 64);
            if (word & bit) return false;
            word |= bit;
            return true;
        }
        return others_.insert(h).second;
    }

  private:
    std::vector<std::uint64_t> bits_;
    std::unordered_set<Handle> others_;
};

// Takes the parts read into the database, settling handles: a missing handle gets a fresh
// one, a duplicate one too (with a repair note).
class Linker {
  public:
    Linker(Database& db, ReadResult& result, RepairLog& log, bool handlesExpected)
        : db_(db), result_(result), log_(log), handlesExpected_(handlesExpected) {}

    void noteHandle(Handle h) { maxHandle_ = std::max(maxHandle_, h); }
    // Room for the handles of `count` objects, so that settling them does not grow the sets.
    void expect(std::size_t count) {
        used_.expect(maxHandle_, count);
        db_.reserveObjects(count);
    }
    void start(Handle seed) { db_.setNextHandle(std::max(seed, maxHandle_ + 1)); }

    // A handle for something read: its own if free, else a fresh one.
    Handle settle(Handle h, const std::string& what) {
        if (h != 0 && used_.insert(h)) return h;
        if (h != 0)
            log_.note("duplicate handle",
                      "duplicate handle " + formatHandle(h) + " of " + what + " replaced",
                      "duplicate handles were replaced");
        else if (handlesExpected_ && emptyNotes_++ == 0)
            repair("objects without handles were given new ones");
        Handle fresh;
        do {
            fresh = db_.newHandle();
        } while (!used_.insert(fresh));
        return fresh;
    }

    Handle adopt(std::unique_ptr<Object> object) {
        object->handle = settle(object->handle, object->type);
        Handle h = object->handle;
        db_.adopt(std::move(object));
        return h;
    }

    void repair(const std::string& what) { log_.note(what); }
    void drop(std::string_view kind, const std::string& what, const std::string& summary) {
        ++result_.dropped;
        if (summary.empty())
            log_.note(what);
        else
            log_.note(kind, what, summary);
    }

  private:
    Database& db_;
    ReadResult& result_;
    RepairLog& log_;
    bool handlesExpected_;
    Handle maxHandle_ = 0;
    TakenHandles used_;
    int emptyNotes_ = 0;
};

// The table a table of an unknown name stands for: the one whose entries it holds (its name
// was damaged), or -1 when its entries are of no known table (it is then left out: no
// reader takes tables other than the nine).
int tableOfEntries(const TableRead& t, Linker& link) {
    int index = -1;
    for (const auto& r : t.records) {
        int of = -1;
        for (int i = 0; i < static_cast<int>(TableId::Count); ++i)
            if (r->type == recordTypeOf(static_cast<TableId>(i))) of = i;
        if (of < 0 || (index >= 0 && of != index)) {
            index = -1;
            break;
        }
        index = of;
    }
    if (index >= 0) {
        link.repair("table \"" + printableText(t.name) + "\" holds " +
                    recordTypeOf(static_cast<TableId>(index)) + " entries and was read as table " +
                    tableName(static_cast<TableId>(index)));
    } else {
        link.drop("",
                  "table \"" + printableText(t.name) +
                      "\", of no known kind, was left out with its " +
                      std::to_string(t.records.size()) + " entries",
                  "");
    }
    return index;
}

// The fields of a BLOCK entity, read into its block record.
void takeBlockBegin(BlockRecord& record, Object& begin, std::string& name) {
    std::string name2, name3;
    auto* entity = dynamic_cast<Entity*>(&begin);
    record.blockHandle = begin.handle;
    if (entity) {
        record.blockLayer = entity->layer;
        record.blockEntityExtra = entity->entityExtra();
        if (entity->paperSpace)
            record.blockEntityExtra.insert(record.blockEntityExtra.begin(), Tag{67, "1"});
    }
    record.blockXData = begin.xdata();
    Tags rest;
    std::string_view subclass;
    for (const Tag& t : begin.extra()) {
        if (t.code == 100) subclass = t.value;
        bool ours = subclass.empty() || subclass == "AcDbBlockBegin";
        if (ours && t.code == 2) {
            if (name2.empty()) name2 = t.value;
            continue;
        }
        if (ours && t.code == 3) {
            if (name3.empty()) name3 = t.value;
            continue;
        }
        if (ours && t.code == 70) {
            record.blockFlags = static_cast<int>(parseInt(t.value).value_or(0));
            continue;
        }
        if (ours && t.code == 10) {
            record.base.x = parseDouble(t.value).value_or(0);
            continue;
        }
        if (ours && t.code == 20) {
            record.base.y = parseDouble(t.value).value_or(0);
            continue;
        }
        if (ours && t.code == 30) {
            record.base.z = parseDouble(t.value).value_or(0);
            continue;
        }
        if (ours && t.code == 1) {
            record.xrefPath = t.value;
            continue;
        }
        if (ours && t.code == 4) {
            record.description = t.value;
            continue;
        }
        if (t.code == 100 && t.value == "AcDbBlockBegin") continue;
        rest.push_back(t);
    }
    record.blockExtra = std::move(rest);
    if (name.empty()) name = name2.empty() ? name3 : name2;
}

void takeBlockEnd(BlockRecord& record, Object& end) {
    record.endHandle = end.handle;
    if (auto* entity = dynamic_cast<Entity*>(&end)) {
        record.endLayer = entity->layer;
        record.endEntityExtra = entity->entityExtra();
        if (entity->paperSpace)
            record.endEntityExtra.insert(record.endEntityExtra.begin(), Tag{67, "1"});
    }
    Tags rest;
    for (const Tag& t : end.extra())
        if (!(t.code == 100 && t.value == "AcDbBlockEnd")) rest.push_back(t);
    record.endExtra = std::move(rest);
}

bool Reader::finish(Database& db) {
    db = Database();
    db.version = version_;
    db.header = std::move(header_);
    db.classes = std::move(classes_);
    db.otherSections = std::move(otherSections_);
    db.comments = std::move(comments_);

    Linker link(db, result_, log_, version_ >= "AC1012");
    for (auto& t : tables_) {
        link.noteHandle(t.head->handle);
        for (auto& r : t.records) link.noteHandle(r->handle);
    }
    for (auto& b : blocks_) {
        link.noteHandle(b.begin->handle);
        if (b.end) link.noteHandle(b.end->handle);
    }
    link.noteHandle(largestHandle_);  // of staged_ and objects_
    std::size_t records = 0;
    for (auto& t : tables_) records += t.records.size() + 1;
    link.expect(records + staged_.size() + objects_.size() + 2 * blocks_.size() + 1024);
    link.start(handseed_);

    // Tables.
    std::vector<std::unordered_set<std::string>> namesOf(static_cast<std::size_t>(TableId::Count));
    for (auto& t : tables_) {
        int index = tableIndex(t.name);
        if (index < 0) index = tableOfEntries(t, link);
        if (index < 0) continue;
        Table& table = db.table(static_cast<TableId>(index));
        if (table.handle != 0) {
            link.repair("a second " + t.name + " table was merged into the first");
        } else {
            table.handle = link.settle(t.head->handle, "table " + t.name);
        }
        Tags head;
        for (const Tag& tag : t.head->extra())
            if (!(tag.code == 100 && tag.value == "AcDbSymbolTable") && tag.code != 70)
                head.push_back(tag);
        if (table.extra.empty()) table.extra = std::move(head);
        table.xdata = t.head->xdata();
        // Names already taken, in this table or in one read before it and merged into it.
        std::unordered_set<std::string>& names = namesOf[static_cast<std::size_t>(index)];
        for (auto& r : t.records) {
            auto* record = dynamic_cast<Record*>(r.get());
            if (!record) continue;
            if (record->type != recordTypeOf(static_cast<TableId>(index))) {
                link.drop("foreign entry",
                          "a " + printableText(record->type) + " entry in table " +
                              tableName(static_cast<TableId>(index)) + " was dropped",
                          "entries of another kind than their table were dropped");
                continue;
            }
            if (record->name.empty() && (index == static_cast<int>(TableId::BlockRecord) ||
                                         std::any_of(record->extra().begin(), record->extra().end(),
                                                     [](const Tag& t) { return t.code == 2; }))) {
                // Its name is lost, or outside the subclass it belongs to: a damaged entry.
                link.drop("nameless entry",
                          "a " + record->type + " entry without its name was dropped",
                          "table entries without their names were dropped");
                continue;
            }
            // (Block records too: blocks pair with them by name, so a second one would be
            // written with no block of its own.)
            if (!names.insert(foldNameCase(record->name)).second) {
                link.drop("duplicate entry",
                          "duplicate " + t.name + " entry \"" + printableText(record->name) +
                              "\" dropped",
                          "duplicate table entries were dropped");
                continue;
            }
            if (record->owner == 0) record->owner = table.handle;
            Handle h = link.adopt(std::move(r));
            table.records.push_back(h);
        }
    }
    for (int i = 0; i < static_cast<int>(TableId::Count); ++i)
        db.table(static_cast<TableId>(i)).present = db.table(static_cast<TableId>(i)).handle != 0;

    // Blocks, paired with their records by name.
    Table& recordTable = db.table(TableId::BlockRecord);
    if (recordTable.handle == 0) recordTable.handle = db.newHandle();
    std::unordered_map<std::string, Handle> recordByName;
    for (Handle h : recordTable.records)
        if (auto* r = db.getAs<BlockRecord>(h)) recordByName.emplace(foldNameCase(r->name), h);
    std::vector<Handle> blockOfIndex(blocks_.size(), 0);
    int unnamed = 0;
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        BlockRead& b = blocks_[i];
        std::string name;
        auto record = std::make_unique<BlockRecord>();
        takeBlockBegin(*record, *b.begin, name);
        // Files before R13 call the two spaces by other names.
        if (foldNameCase(name) == "$model_space") name = "*Model_Space";
        if (foldNameCase(name) == "$paper_space") name = "*Paper_Space";
        if (name.empty()) {
            do {
                name = "*U" + std::to_string(900000 + ++unnamed);
            } while (recordByName.count(foldNameCase(name)));
            link.repair("a block without a name at " + b.where + " was named " + name);
        }
        Handle recordHandle = 0;
        if (auto it = recordByName.find(foldNameCase(name)); it != recordByName.end()) {
            recordHandle = it->second;
            if (blockOfIndex.end() !=
                std::find(blockOfIndex.begin(), blockOfIndex.end(), recordHandle)) {
                link.drop(
                    "second block",
                    "a second definition of block \"" + printableText(name) + "\" was dropped",
                    "second definitions of blocks were dropped");
                continue;
            }
        }
        if (recordHandle == 0) {
            record->name = name;
            record->owner = recordTable.handle;
            record->handle = 0;
            recordHandle = link.adopt(std::move(record));
            recordTable.records.push_back(recordHandle);
            recordByName.emplace(foldNameCase(name), recordHandle);
            record = nullptr;
        }
        auto* target = db.getAs<BlockRecord>(recordHandle);
        if (record) {
            // The record read from the table keeps its own fields; the BLOCK adds its own.
            std::string ignored = name;
            takeBlockBegin(*target, *b.begin, ignored);
        } else {
            takeBlockBegin(*target, *b.begin, name);
        }
        target->blockHandle = link.settle(b.begin->handle, "BLOCK " + name);
        if (b.end) {
            takeBlockEnd(*target, *b.end);
            target->endHandle = link.settle(b.end->handle, "ENDBLK " + name);
        } else {
            target->endHandle = link.settle(0, "ENDBLK");
        }
        blockOfIndex[i] = recordHandle;
    }
    ensureSpaces(db);
    // Records listed in the table without a BLOCK in the blocks section.
    for (Handle h : recordTable.records)
        if (auto* r = db.getAs<BlockRecord>(h)) {
            if (r->blockHandle == 0) r->blockHandle = link.settle(0, "BLOCK");
            if (r->endHandle == 0) r->endHandle = link.settle(0, "ENDBLK");
        }
    Handle modelSpace = db.modelSpace(), paperSpace = db.paperSpace();

    // Entities: into their block, children into their insert or polyline.
    // (Kinds are those of the types, so a kind test stands for a cast; and the objects stay
    // where they are when the database takes them.)
    constexpr std::size_t kAhead = 8;
    std::vector<Handle> handleOf(staged_.size(), 0);
    std::vector<Entity*> entityOf(staged_.size(), nullptr);
    std::vector<std::size_t> sequences;  // the inserts and polylines among them, in order
    // What each of those was given: children (attributes, vertices), its SEQEND.
    constexpr std::uint8_t kChildren = 1, kEnd = 2;
    std::vector<std::uint8_t> sequenceHas(staged_.size(), 0);
    BlockRecord* lastBlock = nullptr;
    Handle lastBlockHandle = 0;
    for (std::size_t i = 0; i < staged_.size(); ++i) {
        // The entities were made on other cores: the parts of them this loop reads and writes
        // are asked for a few entities ahead, so that it does not wait for each in turn.
        if (i + kAhead < staged_.size()) {
            const auto* ahead = static_cast<const Entity*>(staged_[i + kAhead].object.get());
            __builtin_prefetch(&ahead->handle, 1);
            __builtin_prefetch(&ahead->paperSpace, 1);
        }
        Staged& s = staged_[i];
        auto* entity = static_cast<Entity*>(s.object.get());
        Handle blockHandle =
            s.block >= 0 ? blockOfIndex[s.block] : (entity->paperSpace ? paperSpace : modelSpace);
        if (s.parent != npos) {
            Handle parent = handleOf[s.parent];
            entity->owner = parent;
            Handle h = link.adopt(std::move(s.object));
            handleOf[i] = h;
            entityOf[i] = entity;
            Entity* p = entityOf[s.parent];
            const bool seqend = entity->kind == Kind::SeqEnd;
            if (p && (p->kind == Kind::Insert || p->kind == Kind::Polyline))
                sequenceHas[s.parent] |= seqend ? kEnd : kChildren;
            if (p && p->kind == Kind::Insert) {
                auto* insert = static_cast<Insert*>(p);
                if (seqend)
                    insert->seqend = h;
                else
                    insert->attribs.push_back(h);
            } else if (p && p->kind == Kind::Polyline) {
                auto* polyline = static_cast<Polyline*>(p);
                if (seqend)
                    polyline->seqend = h;
                else
                    polyline->vertices.push_back(h);
            }
            continue;
        }
        if (blockHandle != lastBlockHandle || !lastBlock) {
            lastBlock = db.getAs<BlockRecord>(blockHandle);
            lastBlockHandle = blockHandle;
        }
        BlockRecord* block = lastBlock;
        if (!block) {
            link.drop("entity of dropped block", "an entity of a dropped block was dropped",
                      "entities of dropped blocks were dropped");
            continue;
        }
        entity->owner = blockHandle;
        if (blockHandle == paperSpace) entity->paperSpace = true;
        Handle h = link.adopt(std::move(s.object));
        handleOf[i] = h;
        entityOf[i] = entity;
        block->entities.push_back(h);
        if (entity->kind == Kind::Insert || entity->kind == Kind::Polyline) sequences.push_back(i);
    }
    // Sequences that ended without SEQEND get one (told from what was linked above, without
    // going back to the entities, which are no longer in the cache).
    for (std::size_t i : sequences) {
        if (sequenceHas[i] & kEnd) continue;
        Entity* o = entityOf[i];
        if (o->kind == Kind::Insert) {
            if (!(sequenceHas[i] & kChildren)) continue;
            auto* insert = static_cast<Insert*>(o);
            auto seqend = std::make_unique<SeqEnd>();
            seqend->owner = insert->handle;
            seqend->layer = insert->layer;
            insert->seqend = db.add(std::move(seqend));
        } else {
            auto* polyline = static_cast<Polyline*>(o);
            auto seqend = std::make_unique<SeqEnd>();
            seqend->owner = polyline->handle;
            seqend->layer = polyline->layer;
            polyline->seqend = db.add(std::move(seqend));
        }
    }

    // Objects: the first is the named-objects dictionary.
    for (auto& o : objects_) {
        bool first = db.objectOrder().empty();
        Handle h = link.adopt(std::move(o));
        db.objectOrder().push_back(h);
        if (first && db.getAs<Dictionary>(h)) db.setRootDictionary(h);
    }
    KeptTagsNote noteRepair = [&](const std::string& kind, const std::string& text, bool dropped) {
        if (dropped) ++result_.dropped;
        std::string summary =
            kind == "header variable"  ? "damaged header variables were left out"
            : kind == "lost subclass"  ? "records without their subclass markers were dropped"
            : kind == "nameless entry" ? "table entries without a name were dropped"
            : kind == "bad name"       ? "names with characters no name may hold were mended"
            : kind == "block cycle"    ? "inserts of blocks into themselves were dropped"
            : kind == "object among entities"
                ? "records of other sections read among the entities were dropped"
                : "damaged values were left out";
        if (kind.empty())
            log_.note(text);
        else
            log_.note(kind, text, summary);
    };
    // (The entities' names are looked at in the same pass as their kept tags.)
    std::atomic<bool> namesToMend{false};
    mendKeptTags(db, noteRepair, [&](const Object& o) {
        if (!namesToMend.load(std::memory_order_relaxed) && refersToMendableName(o))
            namesToMend = true;
    });
    mendNamesAndNesting(db, noteRepair, namesToMend.load());
    std::vector<std::string> completed;
    completeDrawing(db, completed, version_ >= "AC1015");
    for (std::string& note : completed) log_.note(std::move(note));
    log_.finish();
    result_.ok = true;
    return true;
}

}  // namespace wendu::host::reading
