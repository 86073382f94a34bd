// The database operations of the headless host: erasing, cloning, dictionaries, groups,
// extended data, line types, hatch loops and drawings inserted as blocks.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "host/database/drawing_copy.h"
#include "host/database/text_checks.h"
#include "host/dxf/dxf_reader.h"
#include "host/geometry/hatch_boundary.h"
#include "host/render/drawing_preview.h"
#include "host/render/renderer.h"
#include "host/session/headless_host.h"
#include "host/session/lin_file.h"

namespace wendu::host {

bool HeadlessHost::erase(ObjectId id) {
    return !HeadlessHost::eraseAll({id}).empty();
}

std::vector<ObjectId> HeadlessHost::eraseAll(const std::vector<ObjectId>& ids) {
    // Which are erased: each present when its turn comes, so not one that an earlier one
    // owned (the attributes of an insert, the vertices of a polyline) nor one given again.
    std::vector<ObjectId> erased;
    HandleSet gone;
    // The members each group loses; groups in the order first met, so that the journal
    // records them in the same order on every run.
    std::vector<ObjectId> groups;
    struct Leaving {
        HandleSet set;
        std::vector<ObjectId> list;
    };
    std::unordered_map<ObjectId, Leaving> leaving;
    bool vertexErased = false;
    for (ObjectId id : ids) {
        Object* o = db_.get(id);
        if (!o || gone.contains(id)) continue;
        gone.insert(id);
        erased.push_back(id);
        if (auto* insert = dynamic_cast<Insert*>(o)) {
            for (Handle a : insert->attribs) gone.insert(a);
            gone.insert(insert->seqend);
        } else if (auto* polyline = dynamic_cast<Polyline*>(o)) {
            for (Handle v : polyline->vertices) gone.insert(v);
            gone.insert(polyline->seqend);
        }
        curves_.forget(id);
        if (o->kind == Kind::Vertex) vertexErased = true;
        for (Handle r : o->reactors)
            if (db_.getAs<Group>(r)) {
                auto [at, first] = leaving.try_emplace(r);
                if (first) groups.push_back(r);
                at->second.set.insert(id);
                at->second.list.push_back(id);
            }
    }
    if (vertexErased) curves_.clear();
    // Groups forget their erased members, each group's list gone through once.
    for (ObjectId r : groups) {
        auto* group = db_.openForWriteAs<Group>(r);
        const Leaving& members = leaving[r];
        const std::size_t listed = group->entities.size();
        if (members.list.size() == 1)  // as a plug-in erases: a plain search is the fastest
            std::erase(group->entities, members.list.front());
        else
            std::erase_if(group->entities, [&](ObjectId h) { return members.set.contains(h); });
        // A set that answered for the list goes on doing so; one that did not any more goes,
        // lest the list's new length match it by chance.
        if (auto known = groupMembers_.find(r); known != groupMembers_.end()) {
            if (known->second.listed == listed) {
                known->second.listed = group->entities.size();
                for (ObjectId h : members.list) known->second.members.erase(h);
            } else {
                groupMembers_.erase(known);
            }
        }
    }
    if (!groupMembers_.empty())
        for (ObjectId id : erased) groupMembers_.erase(id);
    db_.erase(erased);
    return erased;
}

ObjectId HeadlessHost::cloneEntity(ObjectId id, ObjectId block) {
    auto* source = db_.getAs<Entity>(id);
    if (!source || !db_.getAs<BlockRecord>(block)) return 0;
    auto copy = std::unique_ptr<Entity>(static_cast<Entity*>(source->clone().release()));
    copy->handle = 0;
    copy->reactors.clear();
    copy->setXDictionary(0);
    std::vector<Handle> children;
    Handle seqend = 0;
    if (auto* insert = dynamic_cast<Insert*>(copy.get())) {
        children = std::move(insert->attribs);
        insert->attribs.clear();
        seqend = insert->seqend;
        insert->seqend = 0;
    } else if (auto* polyline = dynamic_cast<Polyline*>(copy.get())) {
        children = std::move(polyline->vertices);
        polyline->vertices.clear();
        seqend = polyline->seqend;
        polyline->seqend = 0;
    }
    Handle h = db_.appendEntity(block, std::move(copy));
    for (Handle c : children) {
        Object* child = db_.get(c);
        if (!child) continue;
        auto childCopy = child->clone();
        childCopy->handle = 0;
        childCopy->reactors.clear();
        if (auto* a = dynamic_cast<Attrib*>(childCopy.get())) {
            childCopy.release();
            db_.appendAttrib(h, std::unique_ptr<Attrib>(a));
        } else if (auto* v = dynamic_cast<Vertex*>(childCopy.get())) {
            childCopy.release();
            db_.appendVertex(h, std::unique_ptr<Vertex>(v));
        }
    }
    (void)seqend;  // the copy gets its own SEQEND with its first child
    return h;
}

ObjectId HeadlessHost::appendAttribute(ObjectId insert, std::unique_ptr<Attrib> attribute) {
    return db_.appendAttrib(insert, std::move(attribute));
}

ObjectId HeadlessHost::addObject(ObjectId owner, std::unique_ptr<Object> object) {
    if (!object || isEntityKind(object->kind) || isRecordKind(object->kind)) return 0;
    return db_.addObject(std::move(object), owner);
}

int HeadlessHost::dictionaryEntry(ObjectId dictionary, const std::string& key, ObjectId& value) {
    if (!db_.getAs<Dictionary>(dictionary)) return kDbFailed;
    value = db_.dictionaryEntry(dictionary, key);
    return value ? kDbOk : kKeyNotFound;
}

int HeadlessHost::setDictionaryEntry(ObjectId dictionary, const std::string& key, ObjectId value) {
    if (!db_.getAs<Dictionary>(dictionary) || key.empty()) return kDbFailed;
    db_.setDictionaryEntry(dictionary, key, value);
    return kDbOk;
}

ObjectId HeadlessHost::addGroup(const std::string& name, const std::string& description,
                                bool selectable) {
    return db_.addGroup(name == "*" ? std::string() : name, {}, description, selectable);
}

bool HeadlessHost::addToGroup(ObjectId groupId, ObjectId entity) {
    auto* group = db_.getAs<Group>(groupId);
    Object* member = db_.get(entity);
    if (!group || !member) return false;
    // Membership without a search of the list: a set beside it, made from the list when first
    // needed and again whenever the list was changed elsewhere. A list read from a file may
    // hold a member twice: the set then holds fewer handles than the list.
    auto& known = groupMembers_[groupId];
    if (known.listed != group->entities.size()) {
        known.members.clear();
        for (ObjectId h : group->entities) known.members.insert(h);
        known.listed = group->entities.size();
    }
    if (known.members.contains(entity)) return true;
    known.members.insert(entity);
    ++known.listed;
    db_.openForWrite(groupId);
    db_.openForWrite(entity);
    group->entities.push_back(entity);
    member->reactors.push_back(groupId);
    return true;
}

void HeadlessHost::registerApplication(const std::string& name) {
    db_.ensureAppId(name);
}

int HeadlessHost::loadLinetype(const std::string& name, const std::string& file) {
    std::ifstream in(localPath(file), std::ios::binary);
    if (!in) return kDbFailed;
    std::stringstream text;
    text << in.rdbuf();
    auto definition = findLinetype(text.str(), name);
    if (!definition) return kKeyNotFound;
    return addLinetype(db_, *definition) ? kDbOk : kDbFailed;
}

bool HeadlessHost::setHatchLoops(ObjectId hatchId, const std::vector<ObjectId>& outer,
                                 const std::vector<ObjectId>& inner) {
    auto* hatch = db_.getAs<Hatch>(hatchId);
    if (!hatch) return false;
    std::vector<HatchPath> paths;
    auto addLoops = [&](const std::vector<ObjectId>& ids, int flags) {
        for (ObjectId id : ids) {
            auto* e = db_.getAs<Entity>(id);
            if (!e) return false;
            auto path = hatchPathOf(db_, *e);
            if (!path) return false;
            path->flags |= flags;
            path->sources = {id};
            paths.push_back(std::move(*path));
        }
        return true;
    };
    if (!addLoops(outer, 1) || !addLoops(inner, 4)) return false;
    db_.openForWrite(hatchId);
    hatch->paths = std::move(paths);
    // An associative hatch and its boundary know each other.
    if (hatch->associative)
        for (const ObjectId id : outer)
            if (Object* b = db_.openForWrite(id)) b->reactors.push_back(hatchId);
    if (hatch->associative)
        for (const ObjectId id : inner)
            if (Object* b = db_.openForWrite(id)) b->reactors.push_back(hatchId);
    return true;
}

int HeadlessHost::readSideDrawing(const std::string& path, SideDrawing& side) {
    auto drawing = std::make_unique<Database>();
    ReadResult read = readDxfFile(localPath(path), *drawing);
    if (!read.ok) return kDbFailed;  // the plug-in names the file
    if (read.dropped > 0) {
        // Part of a drawing is not the drawing: a damaged one is not placed.
        out_ << "\nThe drawing " << path << " is damaged ("
             << printableText(read.repairs.front(), 400) << "); it is not used.";
        return kDbFailed;
    }
    side = nextSide_++;
    sideDrawings_[side] = std::move(drawing);
    return kDbOk;
}

int HeadlessHost::insertSideDrawingAsBlock(SideDrawing side, const std::string& name,
                                           ObjectId& block) {
    auto it = sideDrawings_.find(side);
    if (it == sideDrawings_.end() || name.empty()) return kDbFailed;
    if (db_.findRecord(TableId::BlockRecord, name)) return kDbFailed;
    block = insertDrawingAsBlock(*it->second, db_, name);
    return block ? kDbOk : kDbFailed;
}

std::vector<const Entity*> HeadlessHost::sideModelSpace(SideDrawing side) {
    std::vector<const Entity*> out;
    auto it = sideDrawings_.find(side);
    if (it == sideDrawings_.end()) return out;
    const Database& d = *it->second;
    if (auto* space = d.getAs<BlockRecord>(d.modelSpace()))
        for (Handle h : space->entities)
            if (auto* e = d.getAs<Entity>(h)) out.push_back(e);
    return out;
}

void HeadlessHost::freeSideDrawing(SideDrawing side) {
    sideDrawings_.erase(side);
}

}  // namespace wendu::host

namespace wendu::host {

bool HeadlessHost::drawingPreview(const std::string& path, Bitmap& out) {
    Database drawing;
    if (!readDxfFile(localPath(path), drawing).ok) return false;
    return host::drawingPreview(drawing, 64, out);
}

}  // namespace wendu::host
