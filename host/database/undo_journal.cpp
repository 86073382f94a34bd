#include "host/database/undo_journal.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace wendu::host {

namespace {

// A copy of an object as it is, without the lists the journal follows change by change
// (a block's contents, a dictionary's entries): copying those would cost as much as the
// drawing.
std::unique_ptr<Object> copyWithoutLists(Object& o) {
    if (auto* block = dynamic_cast<BlockRecord*>(&o)) {
        std::vector<Handle> contents = std::move(block->entities);
        block->entities.clear();
        auto copy = block->clone();
        block->entities = std::move(contents);
        return copy;
    }
    if (auto* dictionary = dynamic_cast<Dictionary*>(&o)) {
        std::vector<DictionaryEntry> entries = std::move(dictionary->entries);
        dictionary->entries.clear();
        auto copy = dictionary->clone();
        dictionary->entries = std::move(entries);
        return copy;
    }
    return o.clone();
}

// The followed lists stay with the object in the database when a copy takes its place.
void carryLists(Object& from, Object& to) {
    if (auto* a = dynamic_cast<BlockRecord*>(&from))
        if (auto* b = dynamic_cast<BlockRecord*>(&to)) std::swap(a->entities, b->entities);
    if (auto* a = dynamic_cast<Dictionary*>(&from))
        if (auto* b = dynamic_cast<Dictionary*>(&to)) std::swap(a->entries, b->entries);
}

template <class T>
void insertOrRemove(std::vector<T>& list, bool insert, std::size_t index, const T& item) {
    if (insert) {
        if (index <= list.size())
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), item);
    } else if (index < list.size()) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

}  // namespace

UndoJournal::UndoJournal(Database& db) : db_(db) {
    attach();
}

UndoJournal::~UndoJournal() {
    if (!databaseGone_ && db_.link_.journal == this) db_.link_.journal = nullptr;
}

void UndoJournal::attach() {
    db_.link_.journal = this;
}

void UndoJournal::beginStep(const std::string& name) {
    if (db_.link_.journal != this) {
        forgetHistory();
        attach();
    }
    if (depth_++ > 0) return;
    open_ = Step{};
    open_.name = name;
    open_.nextHandleBefore = db_.nextHandle_;
    open_.anonymousGroupsBefore = db_.anonymousGroups_;
    known_.clear();
}

void UndoJournal::endStep() {
    if (depth_ == 0 || --depth_ > 0) return;
    known_.clear();
    if (open_.changes.empty()) return;
    open_.nextHandleAfter = db_.nextHandle_;
    open_.anonymousGroupsAfter = db_.anonymousGroups_;
    open_.revision = nextRevision_++;
    done_.push_back(std::move(open_));
    undone_.clear();
    open_ = Step{};
}

std::string UndoJournal::undoName() const {
    return done_.empty() ? std::string() : done_.back().name;
}

std::string UndoJournal::redoName() const {
    return undone_.empty() ? std::string() : undone_.back().name;
}

bool UndoJournal::undo() {
    if (inStep() || done_.empty() || db_.link_.journal != this) return false;
    Step step = std::move(done_.back());
    done_.pop_back();
    for (std::size_t i = step.changes.size(); i-- > 0;) {
        const std::size_t first = removalRunStart(step.changes, i);
        if (first < i && !applyRemovals(step.changes, first, i + 1, false))
            for (std::size_t j = i + 1; j-- > first;) apply(step.changes[j], false);
        if (first == i) apply(step.changes[i], false);
        i = first;
    }
    db_.nextHandle_ = step.nextHandleBefore;
    db_.anonymousGroups_ = step.anonymousGroupsBefore;
    undone_.push_back(std::move(step));
    return true;
}

bool UndoJournal::redo() {
    if (inStep() || undone_.empty() || db_.link_.journal != this) return false;
    Step step = std::move(undone_.back());
    undone_.pop_back();
    for (std::size_t i = 0; i < step.changes.size(); ++i) {
        const std::size_t last = removalRunEnd(step.changes, i);
        if (last > i + 1 && !applyRemovals(step.changes, i, last, true))
            for (std::size_t j = i; j < last; ++j) apply(step.changes[j], true);
        if (last == i + 1) apply(step.changes[i], true);
        i = last - 1;
    }
    db_.nextHandle_ = step.nextHandleAfter;
    db_.anonymousGroups_ = step.anonymousGroupsAfter;
    done_.push_back(std::move(step));
    return true;
}

bool UndoJournal::removalFollows(const Change& before, const Change& after) {
    const bool list =
        before.what == Change::What::BlockContent || before.what == Change::What::ObjectOrder;
    return list && after.what == before.what && !before.inserted && !after.inserted &&
           after.handle == before.handle && after.index >= before.index;
}

std::size_t UndoJournal::removalRunStart(const std::vector<Change>& changes, std::size_t at) {
    std::size_t first = at;
    while (first > 0 && removalFollows(changes[first - 1], changes[first])) --first;
    return first;
}

std::size_t UndoJournal::removalRunEnd(const std::vector<Change>& changes, std::size_t at) {
    std::size_t last = at + 1;
    while (last < changes.size() && removalFollows(changes[last - 1], changes[last])) ++last;
    return last;
}

bool UndoJournal::applyRemovals(std::vector<Change>& changes, std::size_t first, std::size_t last,
                                bool forward) {
    std::vector<Handle>* list = nullptr;
    if (changes[first].what == Change::What::ObjectOrder) {
        list = &db_.objectOrder_;
    } else if (auto* block = db_.getAs<BlockRecord>(changes[first].handle)) {
        list = &block->entities;
    }
    if (!list) return false;
    // Removed in ascending order, the k-th of the run (from 0) was at its recorded position
    // plus k in the list before the run.
    const std::size_t count = last - first;
    const std::size_t before = forward ? list->size() : list->size() + count;
    auto position = [&](std::size_t k) { return changes[first + k].index + k; };
    if (position(count - 1) >= before) return false;
    std::vector<Handle> out;
    out.reserve(forward ? before - count : before);
    std::size_t k = 0, from = 0;
    for (std::size_t at = 0; at < before; ++at) {
        const bool removed = k < count && position(k) == at;
        if (forward) {
            if (!removed) out.push_back((*list)[at]);
        } else {
            out.push_back(removed ? changes[first + k].item : (*list)[from++]);
        }
        if (removed) ++k;
    }
    *list = std::move(out);
    return true;
}

void UndoJournal::clear() {
    forgetHistory();
    attach();
}

std::uint64_t UndoJournal::revision() const {
    return done_.empty() ? baseRevision_ : done_.back().revision;
}

void UndoJournal::forgetHistory() {
    if (done_.empty() && undone_.empty() && open_.changes.empty()) return;
    done_.clear();
    undone_.clear();
    open_.changes.clear();
    known_.clear();
    baseRevision_ = nextRevision_++;
}

// ---- recording -----------------------------------------------------------------------------

bool UndoJournal::recording() {
    if (depth_ > 0) return true;
    forgetHistory();
    return false;
}

void UndoJournal::added(Handle h) {
    if (!recording()) return;
    known_.insert(h);
    Change c;
    c.what = Change::What::Added;
    c.handle = h;
    open_.changes.push_back(std::move(c));
}

void UndoJournal::erased(std::unique_ptr<Object> object) {
    if (!recording()) return;
    Change c;
    c.what = Change::What::Erased;
    c.handle = object->handle;
    c.object = std::move(object);
    open_.changes.push_back(std::move(c));
}

void UndoJournal::willModify(Handle h) {
    if (!recording() || known_.count(h)) return;
    Object* o = db_.get(h);
    if (!o) return;
    known_.insert(h);
    Change c;
    c.what = Change::What::Modified;
    c.handle = h;
    c.object = copyWithoutLists(*o);
    open_.changes.push_back(std::move(c));
}

void UndoJournal::listChanged(Change::What what, bool inserted, Handle owner, int table,
                              std::size_t index, Handle item) {
    if (!recording()) return;
    // An entity appended to a block is added and then listed: one change, not two.
    if (what == Change::What::BlockContent && inserted && !open_.changes.empty()) {
        Change& last = open_.changes.back();
        if (last.what == Change::What::Added && last.handle == item && !last.object) {
            if (extendRun(owner, index, item)) return;
            last.what = Change::What::AddedToBlock;
            last.inserted = true;
            last.handle = owner;
            last.item = item;
            last.index = static_cast<std::uint32_t>(index);
            return;
        }
    }
    Change c;
    c.what = what;
    c.inserted = inserted;
    c.handle = owner;
    c.table = static_cast<std::uint8_t>(table);
    c.index = static_cast<std::uint32_t>(index);
    c.item = item;
    open_.changes.push_back(std::move(c));
}

bool UndoJournal::extendRun(Handle block, std::size_t index, Handle item) {
    auto& changes = open_.changes;
    if (changes.size() < 2) return false;
    Change& run = changes[changes.size() - 2];
    if (run.what != Change::What::AddedToBlock || run.handle != block || run.object) return false;
    const std::uint32_t n = run.runLength();
    if (n == UINT32_MAX || run.item + n != item || std::size_t{run.index} + n != index)
        return false;
    run.withSide().count = n + 1;
    changes.pop_back();  // the entity's own Added
    return true;
}

void UndoJournal::dictionaryEntryChanged(bool inserted, Handle dictionary, std::size_t index,
                                         const DictionaryEntry& entry) {
    if (!recording()) return;
    Change c;
    c.what = Change::What::DictionaryEntry;
    c.inserted = inserted;
    c.handle = dictionary;
    c.index = static_cast<std::uint32_t>(index);
    c.withSide().entry = entry;
    open_.changes.push_back(std::move(c));
}

void UndoJournal::dictionaryValueSet(Handle dictionary, std::size_t index, Handle before) {
    if (!recording()) return;
    Change c;
    c.what = Change::What::DictionaryValue;
    c.handle = dictionary;
    c.index = static_cast<std::uint32_t>(index);
    c.item = before;
    open_.changes.push_back(std::move(c));
}

void UndoJournal::headerValueSet(std::size_t index, const Tags& before) {
    if (!recording()) return;
    Change c;
    c.what = Change::What::HeaderValue;
    c.index = static_cast<std::uint32_t>(index);
    c.withSide().var.tags = before;
    open_.changes.push_back(std::move(c));
}

void UndoJournal::headerVariableAdded(std::size_t index) {
    if (!recording()) return;
    Change c;
    c.what = Change::What::HeaderVariable;
    c.inserted = true;
    c.index = static_cast<std::uint32_t>(index);
    c.withSide().var = db_.header[index];
    open_.changes.push_back(std::move(c));
}

// ---- undo and redo -------------------------------------------------------------------------

// Undoes (forward false) or redoes one change. Each keeps what the other direction needs.
void UndoJournal::apply(Change& c, bool forward) {
    using What = Change::What;
    auto& objects = db_.objects_;
    // An inserted list entry is removed by undo and inserted again by redo; a removed one the
    // other way round.
    const bool insert = c.inserted == forward;
    switch (c.what) {
        case What::Added:
        case What::Erased: {
            const bool present = (c.what == What::Added) == forward;
            if (present) {
                if (c.object) objects.put(c.handle, std::move(c.object));
            } else if (auto it = objects.find(c.handle); it != objects.end()) {
                c.object = std::move(it->second);
                objects.erase(it);
            }
            break;
        }
        case What::AddedToBlock: {
            if (c.runLength() > 1) {
                applyRun(c, forward);
                break;
            }
            // As the two changes it stands for, in their order, or undone in the reverse.
            auto* block = db_.getAs<BlockRecord>(c.handle);
            if (!forward && block) insertOrRemove(block->entities, false, c.index, c.item);
            if (forward) {
                if (c.object) objects.put(c.item, std::move(c.object));
            } else if (auto it = objects.find(c.item); it != objects.end()) {
                c.object = std::move(it->second);
                objects.erase(it);
            }
            block = db_.getAs<BlockRecord>(c.handle);
            if (forward && block) insertOrRemove(block->entities, true, c.index, c.item);
            break;
        }
        case What::Modified: {
            auto it = objects.find(c.handle);
            if (it == objects.end() || !c.object) break;
            carryLists(*it->second, *c.object);
            std::swap(it->second, c.object);
            break;
        }
        case What::BlockContent:
            if (auto* block = db_.getAs<BlockRecord>(c.handle))
                insertOrRemove(block->entities, insert, c.index, c.item);
            break;
        case What::ObjectOrder:
            insertOrRemove(db_.objectOrder_, insert, c.index, c.item);
            break;
        case What::TableRecord:
            insertOrRemove(db_.tables_[c.table].records, insert, c.index, c.item);
            break;
        case What::DictionaryEntry:
            if (auto* dictionary = db_.getAs<Dictionary>(c.handle))
                insertOrRemove(dictionary->entries, insert, c.index, c.withSide().entry);
            break;
        case What::DictionaryValue:
            if (auto* dictionary = db_.getAs<Dictionary>(c.handle);
                dictionary && c.index < dictionary->entries.size())
                std::swap(dictionary->entries[c.index].value, c.item);
            break;
        case What::HeaderValue:
            if (c.index < db_.header.size())
                std::swap(db_.header[c.index].tags, c.withSide().var.tags);
            break;
        case What::HeaderVariable:
            insertOrRemove(db_.header, insert, c.index, c.withSide().var);
            break;
    }
}

// A run of appends, as the changes it stands for: each entity added and then listed at the
// position after the one before. Undone, the block holds the run where it was listed, since
// every later change of the step is undone first.
void UndoJournal::applyRun(Change& c, bool forward) {
    auto& objects = db_.objects_;
    Change::Side& side = *c.side;
    const std::size_t n = side.count;
    if (forward) {
        if (side.objects.size() == n)
            for (std::size_t i = 0; i < n; ++i)
                if (side.objects[i]) objects.put(c.item + i, std::move(side.objects[i]));
        // Done again, the step holds nothing of the run but its count.
        std::vector<std::unique_ptr<Object>>().swap(side.objects);
        if (auto* block = db_.getAs<BlockRecord>(c.handle);
            block && c.index <= block->entities.size()) {
            auto& list = block->entities;
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(c.index), n, 0);
            for (std::size_t i = 0; i < n; ++i) list[c.index + i] = c.item + i;
        }
        return;
    }
    if (auto* block = db_.getAs<BlockRecord>(c.handle)) {
        auto& list = block->entities;
        const std::size_t from = std::min<std::size_t>(c.index, list.size());
        const std::size_t to = std::min(from + n, list.size());
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(from),
                   list.begin() + static_cast<std::ptrdiff_t>(to));
    }
    side.objects.resize(n);
    for (std::size_t i = n; i-- > 0;)
        if (auto it = objects.find(c.item + i); it != objects.end()) {
            side.objects[i] = std::move(it->second);
            objects.erase(it);
        }
}

}  // namespace wendu::host
