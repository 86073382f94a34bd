// The undo journal of a drawing database: what each step (one command, one edit of a desktop
// host) changed, so that the step can be taken back and done again.
//
// How to use it:
//
//     UndoJournal journal(db);          // records the changes made to db from now on
//     journal.beginStep("LINE");        // before a command
//     ... changes through the database ...
//     journal.endStep();                // after it, however it ended (a cancelled command
//                                       // keeps what it drew, and that is one step too)
//     if (journal.canUndo()) journal.undo();   // the drawing as it was before the step
//     if (journal.canRedo()) journal.redo();   // and after it again
//
// What a step records: the objects it added and erased (an erased object is kept by the
// journal, not copied), a copy of each object as it was when first opened for writing in the
// step (Database::openForWrite), the entries added to block contents, dictionaries, symbol
// tables and the objects section, the header variables set, and the next free handle. So a
// step holds what it changed, not the drawing: appending to a block of a million entities
// records one handle, and a million entities appended one after another record one change. Undo
// restores every object, table, dictionary, group and extended data exactly, handles included.
//
// Rules for whoever changes a database with a journal:
// - Change an existing object in place only after Database::openForWrite (or a database
//   function that says it records itself); an object changed through a plain get() is not
//   restored by undo.
// - Block contents and dictionary entries change through the database's functions
//   (appendEntity, erase, setDictionaryEntry, ...), never by editing the lists directly.
// - A change made outside a step cannot be undone consistently: the journal forgets its
//   history then. Replacing the database's contents (assigning another Database to it, as
//   opening a file does) forgets it too.
// - Pointers to objects stay valid through a step; undo and redo put other objects in place,
//   so pointers (and caches of objects) taken before them must be dropped.
// - beginStep/endStep pairs may nest (a command that runs another command): the outermost
//   pair makes the step. A step that changed nothing is not kept. A new step forgets the
//   steps that were undone (nothing to redo any more).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/database/database.h"
#include "host/database/handle_set.h"

namespace wendu::host {

class UndoJournal {
  public:
    explicit UndoJournal(Database& db);
    ~UndoJournal();
    UndoJournal(const UndoJournal&) = delete;
    UndoJournal& operator=(const UndoJournal&) = delete;

    void beginStep(const std::string& name);
    void endStep();
    bool inStep() const { return depth_ > 0; }

    bool canUndo() const { return !done_.empty(); }
    bool canRedo() const { return !undone_.empty(); }
    // The name given to beginStep of the step undo (redo) would take; empty if none.
    std::string undoName() const;
    std::string redoName() const;
    // False when there is nothing to undo (redo), or inside a step.
    bool undo();
    bool redo();
    std::size_t undoCount() const { return done_.size(); }
    std::size_t redoCount() const { return undone_.size(); }

    // Forgets every step (after a drawing was opened, for example).
    void clear();
    // Tells drawings apart: it changes with every step done, undone or redone and with a
    // forgotten history, and comes back to an earlier value when undo comes back to that
    // drawing. A host compares it with the revision it saved to know of unsaved changes.
    std::uint64_t revision() const;

  private:
    friend class Database;

    // One change of a step; undone in reverse order, redone in order.
    struct Change {
        enum class What : std::uint8_t {
            Added,         // object: the object once undone
            AddedToBlock,  // Added (item: the object) then BlockContent inserted, in one;
                           // or a run of them (side: count, objects)
            Erased,        // object: the erased object
            Modified,      // object: the other state (without block contents, dictionary entries)
            BlockContent,  // handle: the block record; index, item
            ObjectOrder,   // index, item
            TableRecord,   // table, index, item
            DictionaryEntry,  // handle: the dictionary; index, entry
            DictionaryValue,  // handle: the dictionary; index, item: the other value
            HeaderValue,      // index, var.tags: the other value
            HeaderVariable,   // index, var
        };
        // Small members first, packed into one word: a step that draws a million entities
        // records a change for each. No list holds 4 billion entries in memory.
        What what = What::Added;
        bool inserted = false;  // list changes: inserted at index (else removed from there)
        std::uint8_t table = 0;
        std::uint32_t index = 0;
        Handle handle = 0;
        Handle item = 0;
        std::unique_ptr<Object> object;
        // What few changes need beyond that, held apart, since a step that draws a million
        // entities records a change for each of them that is not in a run.
        struct Side {
            DictionaryEntry entry;  // DictionaryEntry
            HeaderVar var;          // HeaderValue, HeaderVariable
            // AddedToBlock: entities appended one after another, each with the handle and the
            // block position following those of the one before: item and index are the
            // first's. The objects are held here once undone, one pointer each, as a single
            // change holds its own in `object`.
            std::uint32_t count = 1;
            std::vector<std::unique_ptr<Object>> objects;
        };
        std::unique_ptr<Side> side;
        Side& withSide() {
            if (!side) side = std::make_unique<Side>();
            return *side;
        }
        std::uint32_t runLength() const { return side ? side->count : 1; }
    };
    struct Step {
        std::string name;
        std::vector<Change> changes;
        Handle nextHandleBefore = 0, nextHandleAfter = 0;
        int anonymousGroupsBefore = 0, anonymousGroupsAfter = 0;
        std::uint64_t revision = 0;
    };

    // Called by the database as it changes; a change outside a step forgets the history.
    bool recording();
    void added(Handle h);
    void erased(std::unique_ptr<Object> object);
    void willModify(Handle h);
    void listChanged(Change::What what, bool inserted, Handle owner, int table, std::size_t index,
                     Handle item);
    void dictionaryEntryChanged(bool inserted, Handle dictionary, std::size_t index,
                                const DictionaryEntry& entry);
    void dictionaryValueSet(Handle dictionary, std::size_t index, Handle before);
    void headerValueSet(std::size_t index, const Tags& before);
    void headerVariableAdded(std::size_t index);

    void attach();
    void apply(Change& c, bool forward);
    void applyRun(Change& c, bool forward);
    // Entries removed from one list one after another at positions that never go down, as
    // erasing many objects removes them: the first (one past the last) change of such a run
    // of changes that ends (starts) at `at`, and the whole run applied in one pass over the
    // list. False, with nothing done, if the run does not fit the list.
    static bool removalFollows(const Change& before, const Change& after);
    static std::size_t removalRunStart(const std::vector<Change>& changes, std::size_t at);
    static std::size_t removalRunEnd(const std::vector<Change>& changes, std::size_t at);
    bool applyRemovals(std::vector<Change>& changes, std::size_t first, std::size_t last,
                       bool forward);
    // Extends the run of appends the change before the last one stands for by the last one
    // (an entity just added) if the append of it follows the run. True if so.
    bool extendRun(Handle block, std::size_t index, Handle item);
    void forgetHistory();

    Database& db_;
    bool databaseGone_ = false;  // the database was destroyed before this journal
    int depth_ = 0;
    Step open_;        // the step being recorded
    HandleSet known_;  // added or copied in the open step
    std::vector<Step> done_, undone_;
    std::uint64_t nextRevision_ = 1, baseRevision_ = 0;
};

}  // namespace wendu::host
