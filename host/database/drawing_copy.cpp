#include "host/database/drawing_copy.h"

#include <unordered_map>

#include "host/database/dxf_tag.h"

namespace wendu::host {

namespace {

class Copier {
  public:
    Copier(const Database& from, Database& to) : from_(from), to_(to) {}

    Handle copyBlock(const BlockRecord& source, const std::string& name, Vec3 base) {
        Handle block = to_.addBlock(name, base, source.blockFlags & ~(1 | 4 | 8 | 16 | 32));
        auto* target = to_.getAs<BlockRecord>(block);
        target->description = source.description;
        target->insertUnits = source.insertUnits;
        for (Handle h : source.entities)
            if (auto* e = from_.getAs<Entity>(h)) copyEntity(*e, block);
        fixReferences();
        return block;
    }

  private:
    // Copies an entity (and what it owns) into a block of the target.
    void copyEntity(const Entity& source, Handle block) {
        std::unique_ptr<Object> copy = source.clone();
        auto* entity = static_cast<Entity*>(copy.get());
        prepare(*entity);
        std::vector<Handle> children;
        if (auto* insert = dynamic_cast<Insert*>(entity)) {
            children = std::move(insert->attribs);
            insert->attribs.clear();
            insert->seqend = 0;
            insert->block = ensureBlock(insert->block);
        } else if (auto* polyline = dynamic_cast<Polyline*>(entity)) {
            children = std::move(polyline->vertices);
            polyline->vertices.clear();
            polyline->seqend = 0;
        }
        copy.release();
        Handle h = to_.appendEntity(block, std::unique_ptr<Entity>(entity));
        map_[source.handle] = h;
        added_.push_back(h);
        for (Handle c : children) {
            const Object* child = from_.get(c);
            if (!child) continue;
            std::unique_ptr<Object> childCopy = child->clone();
            prepare(static_cast<Entity&>(*childCopy));
            Handle ch = 0;
            if (auto* a = dynamic_cast<Attrib*>(childCopy.get())) {
                childCopy.release();
                ch = to_.appendAttrib(h, std::unique_ptr<Attrib>(a));
            } else if (auto* v = dynamic_cast<Vertex*>(childCopy.get())) {
                childCopy.release();
                ch = to_.appendVertex(h, std::unique_ptr<Vertex>(v));
            }
            map_[c] = ch;
            added_.push_back(ch);
        }
    }

    // A fresh object of the target: no handle, no links into the source drawing, and the
    // table entries it names defined in the target.
    void prepare(Entity& e) {
        e.handle = 0;
        e.reactors.clear();
        e.setXDictionary(0);
        ensureRecord(TableId::Layer, e.layer);
        if (!e.linetype.empty()) ensureRecord(TableId::Linetype, e.linetype);
        if (auto* t = dynamic_cast<Text*>(&e)) ensureRecord(TableId::Style, t->style);
        if (auto* m = dynamic_cast<MText*>(&e)) ensureRecord(TableId::Style, m->style);
        for (const auto& x : e.xdata()) to_.ensureAppId(x.app);
    }

    void ensureRecord(TableId table, const std::string& name) {
        if (name.empty() || to_.findRecord(table, name)) return;
        auto* source = from_.get(from_.findRecord(table, name));
        if (!source) return;
        std::unique_ptr<Object> copy = source->clone();
        copy->handle = 0;
        copy->reactors.clear();
        copy->setXDictionary(0);
        auto* record = static_cast<Record*>(copy.release());
        if (auto* layer = dynamic_cast<Layer*>(record))
            ensureRecord(TableId::Linetype, layer->linetype);
        if (auto* linetype = dynamic_cast<Linetype*>(record)) {
            // Text and shape elements name a text style by handle.
            for (auto& element : linetype->elements)
                if (element.style)
                    if (auto* style = from_.getAs<TextStyle>(element.style)) {
                        ensureRecord(TableId::Style, style->name);
                        element.style = to_.findRecord(TableId::Style, style->name);
                    }
        }
        to_.addRecord(table, std::unique_ptr<Record>(record));
    }

    // A block the copied entities insert: the target's own of that name, or a copy.
    std::string ensureBlock(const std::string& name) {
        if (to_.findRecord(TableId::BlockRecord, name)) return name;
        const BlockRecord* source = from_.block(name);
        if (!source) return name;
        bool anonymous = !name.empty() && name[0] == '*';
        std::string target = name;
        if (anonymous) {
            int n = 0;
            do {
                target = "*U" + std::to_string(++n);
            } while (to_.findRecord(TableId::BlockRecord, target));
        }
        Copier nested(from_, to_);
        nested.copyBlock(*source, target, source->base);
        return target;
    }

    // Handles inside the copies that named objects of the source now name their copies;
    // names of objects that were not copied are cleared.
    void fixReferences() {
        auto remap = [&](Handle h) -> Handle {
            auto it = map_.find(h);
            return it == map_.end() ? 0 : it->second;
        };
        for (Handle h : added_) {
            Object* o = to_.get(h);
            if (!o) continue;
            if (auto* leader = dynamic_cast<Leader*>(o))
                leader->annotation = remap(leader->annotation);
            if (auto* hatch = dynamic_cast<Hatch*>(o))
                for (auto& path : hatch->paths) {
                    for (Handle& s : path.sources) s = remap(s);
                    std::erase(path.sources, 0);
                }
            auto* e = static_cast<Entity*>(o);
            // Only lists that hold tags are opened for change: that makes their block.
            KeptTags* lists[] = {o->extra().empty() ? nullptr : &o->editExtra(),
                                 e->entityExtra().empty() ? nullptr : &e->editEntityExtra()};
            for (KeptTags* tags : lists)
                if (tags)
                    for (Tag& t : *tags)
                        if (t.code >= 320 && t.code <= 369)
                            if (auto old = parseHandle(t.value))
                                t.value = formatHandle(remap(*old));
            if (!o->xdata().empty())
                for (auto& x : o->editXData())
                    for (Tag& t : x.tags)
                        if (t.code == 1005)
                            if (auto old = parseHandle(t.value))
                                t.value = formatHandle(remap(*old));
        }
    }

    const Database& from_;
    Database& to_;
    std::unordered_map<Handle, Handle> map_;
    std::vector<Handle> added_;
};

Vec3 insertionBase(const Database& d) {
    const HeaderVar* v = d.headerVar("$INSBASE");
    Vec3 base;
    if (!v) return base;
    for (const Tag& t : v->tags) {
        if (t.code == 10) base.x = parseDouble(t.value).value_or(0);
        if (t.code == 20) base.y = parseDouble(t.value).value_or(0);
        if (t.code == 30) base.z = parseDouble(t.value).value_or(0);
    }
    return base;
}

}  // namespace

Handle insertDrawingAsBlock(const Database& from, Database& to, const std::string& name) {
    const auto* space = from.getAs<BlockRecord>(from.modelSpace());
    if (!space || name.empty() || to.findRecord(TableId::BlockRecord, name)) return 0;
    return Copier(from, to).copyBlock(*space, name, insertionBase(from));
}

}  // namespace wendu::host
