#include "host/database/database.h"

#include <algorithm>
#include <unordered_map>

#include "host/database/handle_set.h"
#include "host/database/name_case.h"
#include "host/database/undo_journal.h"

namespace wendu::host {

bool isEntityKind(Kind kind) {
    return kind <= Kind::OtherEntity;
}
bool isRecordKind(Kind kind) {
    return kind >= Kind::Layer;
}

const char* tableName(TableId id) {
    static const char* names[] = {"VPORT", "LTYPE", "LAYER",    "STYLE",       "VIEW",
                                  "UCS",   "APPID", "DIMSTYLE", "BLOCK_RECORD"};
    return names[static_cast<int>(id)];
}
const char* recordTypeOf(TableId id) {
    return tableName(id);
}

Object* Database::get(Handle h) const {
    if (h == 0) return nullptr;
    return objects_.get(h);
}

Handle Database::add(std::unique_ptr<Object> object) {
    if (!object) return 0;
    if (object->handle == 0 || objects_.count(object->handle)) object->handle = newHandle();
    if (object->handle >= nextHandle_) nextHandle_ = object->handle + 1;
    Handle h = object->handle;
    const Object& added = *objects_.emplace(h, std::move(object)).first->second;
    if (journal()) journal()->added(h);
    for (DatabaseListener* l : listeners_.list) l->objectAdded(added);
    return h;
}

bool Database::adopt(std::unique_ptr<Object> object) {
    if (!object || object->handle == 0) return false;
    const Handle h = object->handle;
    // One look-up; a taken handle leaves the map as it was.
    auto [at, inserted] = objects_.try_emplace(h, std::move(object));
    if (!inserted) return false;
    if (h >= nextHandle_) nextHandle_ = h + 1;
    const Object& added = *at->second;
    if (journal()) journal()->added(h);
    for (DatabaseListener* l : listeners_.list) l->objectAdded(added);
    return true;
}

void Database::touch(Handle h) {
    if (listeners_.list.empty()) return;
    if (const Object* o = get(h))
        for (DatabaseListener* l : listeners_.list) l->objectChanged(*o);
}

void Database::addListener(DatabaseListener* listener) {
    auto& list = listeners_.list;
    if (listener && std::find(list.begin(), list.end(), listener) == list.end())
        list.push_back(listener);
}

void Database::removeListener(DatabaseListener* listener) {
    std::erase(listeners_.list, listener);
}

void Database::erase(Handle h) {
    erase(std::vector<Handle>{h});
}

std::size_t Database::erase(const std::vector<Handle>& handles) {
    UndoJournal* j = journal();
    // The objects to erase, in the order given, each with what it owns. One owned by an
    // object erased before it, or given again, is already gone by its turn.
    HandleSet gone;
    std::vector<Object*> chosen;
    std::vector<Handle> owned;
    for (Handle h : handles) {
        Object* object = get(h);
        if (!object || gone.contains(h)) continue;
        for (DatabaseListener* l : listeners_.list) l->objectErased(*object);
        gone.insert(h);
        chosen.push_back(object);
        auto own = [&](Handle child) {
            if (child && !gone.contains(child) && objects_.find(child) != objects_.end()) {
                gone.insert(child);
                owned.push_back(child);
            }
        };
        if (auto* insert = dynamic_cast<Insert*>(object)) {
            for (Handle a : insert->attribs) own(a);
            own(insert->seqend);
        } else if (auto* polyline = dynamic_cast<Polyline*>(object)) {
            for (Handle v : polyline->vertices) own(v);
            own(polyline->seqend);
        }
    }
    if (chosen.empty()) return 0;

    struct Targets {
        HandleSet set;
        Handle first = 0;
    };
    std::unordered_map<Handle, Targets> byBlock;
    HandleSet nonEntities;
    for (Object* object : chosen) {
        if (getAs<BlockRecord>(object->owner)) {
            Targets& targets = byBlock[object->owner];
            if (targets.set.size() == 0) targets.first = object->handle;
            targets.set.insert(object->handle);
        }
        if (!::wendu::isEntityKind(object->kind)) nonEntities.insert(object->handle);
    }
    // Each list is gone through once, its entries removed in ascending order and each
    // recorded at the position it has when it goes (its first position less the number
    // removed before it): undo, replaying in reverse, puts each back where it was.
    //
    // Unlinked from the owning blocks: the search goes from the end, where the entities a
    // command has just made and now replaces are, and stops at the last one found; the list
    // is moved from there on only. A block lists an entity once; should a damaged one list it
    // twice, the last is taken.
    for (auto& [blockHandle, targets] : byBlock) {
        auto& list = getAs<BlockRecord>(blockHandle)->entities;
        if (targets.set.size() == 1) {
            // One entity, as a plug-in erases them: a plain search, faster than asking a set.
            auto at = std::find(list.rbegin(), list.rend(), targets.first);
            if (at != list.rend()) {
                const auto i = static_cast<std::size_t>(std::distance(at, list.rend())) - 1;
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                if (j)
                    j->listChanged(UndoJournal::Change::What::BlockContent, false, blockHandle, 0,
                                   i, targets.first);
            }
            continue;
        }
        std::vector<std::size_t> found;  // positions, from the end
        for (std::size_t i = list.size(); i-- > 0 && targets.set.size() > 0;)
            if (targets.set.contains(list[i])) {
                targets.set.erase(list[i]);
                found.push_back(i);
            }
        if (found.empty()) continue;
        std::size_t kept = found.back();
        for (std::size_t i = kept, k = found.size(); i < list.size(); ++i) {
            if (k > 0 && found[k - 1] == i) {
                --k;
                if (j)
                    j->listChanged(UndoJournal::Change::What::BlockContent, false, blockHandle, 0,
                                   kept, list[i]);
                continue;
            }
            list[kept++] = list[i];
        }
        list.resize(kept);
    }
    // Only objects of the objects section are listed in its order; entities never are. Every
    // listing of one goes.
    if (nonEntities.size() > 0) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < objectOrder_.size(); ++i) {
            if (nonEntities.contains(objectOrder_[i])) {
                if (j)
                    j->listChanged(UndoJournal::Change::What::ObjectOrder, false, 0, 0, kept,
                                   objectOrder_[i]);
                continue;
            }
            objectOrder_[kept++] = objectOrder_[i];
        }
        objectOrder_.resize(kept);
    }

    // A journal keeps what is erased, so that undo puts it back.
    auto take = [&](Handle x) {
        auto it = objects_.find(x);
        if (it == objects_.end()) return;
        std::unique_ptr<Object> taken = std::move(it->second);
        objects_.erase(it);
        if (j) j->erased(std::move(taken));
    };
    const std::size_t erased = chosen.size();
    for (Object* object : chosen) take(object->handle);
    for (Handle child : owned) take(child);
    return erased;
}

Object* Database::openForWrite(Handle h) {
    Object* o = get(h);
    if (o && journal()) journal()->willModify(h);
    return o;
}

Database::JournalLink::~JournalLink() {
    if (journal) journal->databaseGone_ = true;
}

Database::JournalLink& Database::JournalLink::operator=(JournalLink&&) noexcept {
    // The contents are replaced: the history describes another drawing.
    if (journal) journal->forgetHistory();
    return *this;
}

Handle Database::findRecord(TableId id, const std::string& name) const {
    for (Handle h : table(id).records)
        if (auto* r = getAs<Record>(h); r && sameNameIgnoringCase(r->name, name)) return h;
    return 0;
}

Handle Database::addRecord(TableId id, std::unique_ptr<Record> record) {
    Table& t = table(id);
    record->owner = t.handle;
    Handle h = add(std::move(record));
    t.records.push_back(h);
    if (journal())
        journal()->listChanged(UndoJournal::Change::What::TableRecord, true, 0,
                               static_cast<int>(id), t.records.size() - 1, h);
    return h;
}

Handle Database::addBlock(const std::string& name, Vec3 base, int flags) {
    auto record = std::make_unique<BlockRecord>();
    record->name = name;
    record->base = base;
    record->blockFlags = flags;
    Handle h = addRecord(TableId::BlockRecord, std::move(record));
    auto* block = getAs<BlockRecord>(h);
    block->blockHandle = newHandle();
    block->endHandle = newHandle();
    return h;
}

Handle Database::appendEntity(Handle blockRecord, std::unique_ptr<Entity> entity) {
    auto* block = getAs<BlockRecord>(blockRecord);
    if (!block || !entity) return 0;
    entity->owner = blockRecord;
    // The name first: appending to model space then searches no table.
    entity->paperSpace =
        sameNameIgnoringCase(block->name, "*Paper_Space") && blockRecord == paperSpace();
    if (entity->layer.empty()) entity->layer = "0";
    Handle h = add(std::move(entity));
    block->entities.push_back(h);
    if (journal())
        journal()->listChanged(UndoJournal::Change::What::BlockContent, true, blockRecord, 0,
                               block->entities.size() - 1, h);
    return h;
}

Handle Database::appendAttrib(Handle insertHandle, std::unique_ptr<Attrib> attrib) {
    auto* insert = getAs<Insert>(insertHandle);
    if (!insert || !attrib) return 0;
    attrib->owner = insertHandle;
    attrib->paperSpace = insert->paperSpace;
    if (attrib->layer.empty()) attrib->layer = insert->layer;
    Handle h = add(std::move(attrib));
    insert = static_cast<Insert*>(openForWrite(insertHandle));
    insert->attribs.push_back(h);
    if (insert->seqend == 0) {
        auto seqend = std::make_unique<SeqEnd>();
        seqend->owner = insertHandle;
        seqend->layer = insert->layer;
        insert->seqend = add(std::move(seqend));
    }
    return h;
}

Handle Database::appendVertex(Handle polylineHandle, std::unique_ptr<Vertex> vertex) {
    auto* polyline = getAs<Polyline>(polylineHandle);
    if (!polyline || !vertex) return 0;
    vertex->owner = polylineHandle;
    vertex->paperSpace = polyline->paperSpace;
    if (vertex->layer.empty()) vertex->layer = polyline->layer;
    Handle h = add(std::move(vertex));
    polyline = static_cast<Polyline*>(openForWrite(polylineHandle));
    polyline->vertices.push_back(h);
    if (polyline->seqend == 0) {
        auto seqend = std::make_unique<SeqEnd>();
        seqend->owner = polylineHandle;
        seqend->layer = polyline->layer;
        polyline->seqend = add(std::move(seqend));
    }
    return h;
}

Handle Database::addObject(std::unique_ptr<Object> object, Handle owner) {
    object->owner = owner;
    Handle h = add(std::move(object));
    objectOrder_.push_back(h);
    if (journal())
        journal()->listChanged(UndoJournal::Change::What::ObjectOrder, true, 0, 0,
                               objectOrder_.size() - 1, h);
    return h;
}

Handle Database::dictionaryEntry(Handle dictionary, const std::string& name) const {
    auto* dict = getAs<Dictionary>(dictionary);
    if (!dict) return 0;
    const DictionaryEntry* e = dict->find(name);
    return e ? e->value : 0;
}

void Database::setDictionaryEntry(Handle dictionary, const std::string& name, Handle value,
                                  bool hardOwner) {
    auto* dict = getAs<Dictionary>(dictionary);
    if (!dict) return;
    for (std::size_t i = 0; i < dict->entries.size(); ++i)
        if (dict->entries[i].name == name) {
            if (journal()) journal()->dictionaryValueSet(dictionary, i, dict->entries[i].value);
            dict->entries[i].value = value;
            return;
        }
    dict->entries.push_back({name, value, hardOwner ? 360 : 350});
    if (journal())
        journal()->dictionaryEntryChanged(true, dictionary, dict->entries.size() - 1,
                                          dict->entries.back());
}

Handle Database::groupDictionary() {
    Handle h = dictionaryEntry(rootDictionary_, "ACAD_GROUP");
    if (getAs<Dictionary>(h)) return h;
    h = addObject(std::make_unique<Dictionary>(), rootDictionary_);
    setDictionaryEntry(rootDictionary_, "ACAD_GROUP", h);
    return h;
}

Handle Database::addGroup(const std::string& name, const std::vector<Handle>& entities,
                          const std::string& description, bool selectable) {
    Handle dict = groupDictionary();
    auto group = std::make_unique<Group>();
    group->description = description;
    group->selectable = selectable;
    group->entities = entities;
    std::string key = name;
    if (key.empty()) {
        group->unnamed = true;
        do {
            key = "*A" + std::to_string(++anonymousGroups_);
        } while (dictionaryEntry(dict, key) != 0);
    } else if (dictionaryEntry(dict, key) != 0) {
        return 0;  // a named group exists already
    }
    Handle h = addObject(std::move(group), dict);
    setDictionaryEntry(dict, key, h);
    // The members know their group through their reactors.
    for (Handle member : entities)
        if (Object* o = openForWrite(member)) o->reactors.push_back(h);
    return h;
}

Handle Database::ensureAppId(const std::string& name) {
    if (Handle h = findRecord(TableId::AppId, name)) return h;
    auto app = std::make_unique<AppId>();
    app->name = name;
    return addRecord(TableId::AppId, std::move(app));
}

const HeaderVar* Database::headerVar(const std::string& name) const {
    for (const auto& v : header)
        if (v.name == name) return &v;
    return nullptr;
}

void Database::setHeaderVar(const std::string& name, Tags tags) {
    for (std::size_t i = 0; i < header.size(); ++i)
        if (header[i].name == name) {
            if (journal()) journal()->headerValueSet(i, header[i].tags);
            header[i].tags = std::move(tags);
            return;
        }
    header.push_back({name, std::move(tags)});
    if (journal()) journal()->headerVariableAdded(header.size() - 1);
}

}  // namespace wendu::host
