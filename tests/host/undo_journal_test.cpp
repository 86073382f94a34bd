// The database's undo journal: each kind of change taken back exactly and done again, the
// rules of steps, and a history that is forgotten when it no longer describes the drawing.
#include "host/database/undo_journal.h"

#include <gtest/gtest.h>

#include <functional>

#include "host/dxf/dxf_writer.h"

namespace wendu::host {
namespace {

// A drawing with something of each kind: entities (an insert with attributes), a layer, a
// group, a dictionary entry, extended data.
Database sampleDrawing() {
    Database db = Database::makeNew();
    auto line = std::make_unique<Line>();
    line->end = {10, 0, 0};
    line->editXData().push_back({"ACAD", {Tag{1000, "axis"}}});
    Handle l = db.appendToModelSpace(std::move(line));
    db.addBlock("B");
    auto insert = std::make_unique<Insert>();
    insert->block = "B";
    Handle i = db.appendToModelSpace(std::move(insert));
    for (const char* value : {"a", "b"}) {
        auto attrib = std::make_unique<Attrib>();
        attrib->text = value;
        db.appendAttrib(i, std::move(attrib));
    }
    db.addGroup("G", {l, i});
    auto layer = std::make_unique<Layer>();
    layer->name = "Edges";
    db.addRecord(TableId::Layer, std::move(layer));
    auto record = std::make_unique<XRecord>();
    db.setDictionaryEntry(db.rootDictionary(), "S_Settings",
                          db.addObject(std::move(record), db.rootDictionary()));
    return db;
}

Handle firstOf(const Database& db, Kind kind) {
    for (Handle h : db.getAs<BlockRecord>(db.modelSpace())->entities)
        if (db.get(h)->kind == kind) return h;
    return 0;
}

TEST(UndoJournal, EachKindOfChangeIsUndoneExactlyAndRedoneExactly) {
    struct Case {
        std::string name;
        std::function<void(Database&)> change;
    } cases[] = {
        {"add an entity", [](Database& db) { db.appendToModelSpace(std::make_unique<Circle>()); }},
        {"erase an insert with its attributes",
         [](Database& db) { db.erase(firstOf(db, Kind::Insert)); }},
        {"change an entity and its extended data in place",
         [](Database& db) {
             auto* line = db.openForWriteAs<Line>(firstOf(db, Kind::Line));
             line->end = {20, 5, 0};
             line->layer = "Edges";
             line->editXData()[0].tags[0].value = "moved";
         }},
        {"change a layer",
         [](Database& db) {
             db.openForWriteAs<Layer>(db.findRecord(TableId::Layer, "Edges"))->color = 3;
         }},
        {"add a table record and a block",
         [](Database& db) {
             db.ensureAppId("Wendu");
             db.addBlock("C");
         }},
        {"add a group of new and old entities",
         [](Database& db) {
             Handle c = db.appendToModelSpace(std::make_unique<Circle>());
             db.addGroup("", {c, firstOf(db, Kind::Line)});
         }},
        {"set a dictionary entry, new and existing",
         [](Database& db) {
             Handle x = db.addObject(std::make_unique<XRecord>(), db.rootDictionary());
             db.setDictionaryEntry(db.rootDictionary(), "S_Settings", x);
             db.setDictionaryEntry(db.rootDictionary(), "S_Other", x);
         }},
        {"set header variables, new and existing",
         [](Database& db) {
             db.setHeaderVar("$CLAYER", {Tag{8, "Edges"}});
             db.setHeaderVar("$WENDUTEST", {Tag{70, "1"}});
         }},
        {"append to a block, then change the block record",
         [](Database& db) {
             db.appendToModelSpace(std::make_unique<Circle>());
             db.openForWriteAs<BlockRecord>(db.modelSpace())->description = "changed";
             db.appendToModelSpace(std::make_unique<Line>());
         }},
        {"append to a new block and to model space in turn, erase the first",
         [](Database& db) {
             Handle block = db.addBlock("D");
             Handle first = db.appendEntity(block, std::make_unique<Circle>());
             db.appendToModelSpace(std::make_unique<Line>());
             db.appendEntity(block, std::make_unique<Line>());
             db.erase(first);
         }},
        {"add then erase in one step, erase a changed entity",
         [](Database& db) {
             db.erase(db.appendToModelSpace(std::make_unique<Circle>()));
             Handle l = firstOf(db, Kind::Line);
             db.openForWriteAs<Line>(l)->start = {1, 1, 0};
             db.erase(l);
         }},
        {"give a line a thickness, an extrusion and kept tags it had none of",
         [](Database& db) {
             auto* line = db.openForWriteAs<Line>(firstOf(db, Kind::Line));
             line->setThickness(2.5);
             line->setNormal({0, 0.6, 0.8});
             line->editAppGroups() = {Tag{102, "{WENDU"}, Tag{1, "x"}, Tag{102, "}"}};
             line->editEntityExtra().push_back(Tag{347, "0"});
         }},
        {"add an attribute to an existing insert",
         [](Database& db) {
             db.appendAttrib(firstOf(db, Kind::Insert), std::make_unique<Attrib>());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Database db = sampleDrawing();
        UndoJournal journal(db);
        const std::string before = writeDxf(db);
        journal.beginStep(c.name);
        c.change(db);
        journal.endStep();
        const std::string after = writeDxf(db);
        ASSERT_NE(after, before);
        ASSERT_TRUE(journal.canUndo());
        EXPECT_EQ(journal.undoName(), c.name);
        ASSERT_TRUE(journal.undo());
        EXPECT_EQ(writeDxf(db), before);
        EXPECT_FALSE(journal.canUndo());
        ASSERT_TRUE(journal.redo());
        EXPECT_EQ(writeDxf(db), after);
        ASSERT_TRUE(journal.undo());  // and back again, from the redone state
        EXPECT_EQ(writeDxf(db), before);
    }
}

// Entities appended one after another are recorded together; whatever else the step does to
// them and around them, undo and redo give back the drawing exactly, every time.
TEST(UndoJournal, RunsOfAppendsMixedWithOtherChangesAreUndoneAndRedoneExactly) {
    using Handles = std::vector<Handle>;
    auto lines = [](Database& db, Handle block, int n) {
        Handles made;
        for (int i = 0; i < n; ++i) {
            auto line = std::make_unique<Line>();
            line->end = {double(i), 1, 0};
            made.push_back(db.appendEntity(block, std::move(line)));
        }
        return made;
    };
    struct Case {
        std::string name;
        std::function<void(Database&, UndoJournal&)> change;
    } cases[] = {
        {"a run", [&](Database& db, UndoJournal&) { lines(db, db.modelSpace(), 50); }},
        {"a run, then erase its first, a middle and its last entity",
         [&](Database& db, UndoJournal&) {
             Handles run = lines(db, db.modelSpace(), 20);
             db.erase(run[10]);
             db.erase(run.back());
             db.erase(run.front());
         }},
        {"a run, then change one of it and go on appending",
         [&](Database& db, UndoJournal&) {
             Handles run = lines(db, db.modelSpace(), 20);
             db.openForWriteAs<Line>(run[7])->layer = "Edges";
             lines(db, db.modelSpace(), 5);
         }},
        {"runs into two blocks in turn, single appends between",
         [&](Database& db, UndoJournal&) {
             Handle block = db.findRecord(TableId::BlockRecord, "B");
             lines(db, block, 10);
             lines(db, db.modelSpace(), 10);
             lines(db, block, 1);
             lines(db, db.modelSpace(), 1);
             lines(db, block, 10);
         }},
        {"a run, then an entity listed before it erased",
         [&](Database& db, UndoJournal&) {
             lines(db, db.modelSpace(), 20);
             db.erase(firstOf(db, Kind::Line));
             lines(db, db.modelSpace(), 5);
         }},
        {"a run, its last erased, then appending goes on",
         [&](Database& db, UndoJournal&) {
             Handles run = lines(db, db.modelSpace(), 20);
             db.erase(run.back());
             lines(db, db.modelSpace(), 20);
         }},
        {"a run, then the block record changed, then appending goes on",
         [&](Database& db, UndoJournal&) {
             lines(db, db.modelSpace(), 10);
             db.openForWriteAs<BlockRecord>(db.modelSpace())->description = "changed";
             lines(db, db.modelSpace(), 10);
         }},
        {"a run through nested steps, grouped at the end",
         [&](Database& db, UndoJournal& journal) {
             Handles run = lines(db, db.modelSpace(), 10);
             journal.beginStep("inner");
             Handles more = lines(db, db.modelSpace(), 10);
             journal.endStep();
             run.insert(run.end(), more.begin(), more.end());
             db.addGroup("", run);
         }},
        {"a run with an object of the objects section between",
         [&](Database& db, UndoJournal&) {
             lines(db, db.modelSpace(), 10);
             db.setDictionaryEntry(db.rootDictionary(), "S_Run",
                                   db.addObject(std::make_unique<XRecord>(), db.rootDictionary()));
             lines(db, db.modelSpace(), 10);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Database db = sampleDrawing();
        UndoJournal journal(db);
        // The written drawing shows no object that no list names: the count of them does.
        auto state = [&] { return writeDxf(db) + std::to_string(db.objectCount()); };
        const std::string before = state();
        journal.beginStep(c.name);
        c.change(db, journal);
        journal.endStep();
        const std::string after = state();
        ASSERT_NE(after, before);
        // A second step on top, undone and redone with it.
        journal.beginStep("more");
        lines(db, db.modelSpace(), 5);
        journal.endStep();
        const std::string last = state();
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(journal.undo());
            EXPECT_EQ(state(), after);
            ASSERT_TRUE(journal.undo());
            EXPECT_EQ(state(), before);
            ASSERT_TRUE(journal.redo());
            EXPECT_EQ(state(), after);
            ASSERT_TRUE(journal.redo());
            EXPECT_EQ(state(), last);
        }
    }
}

TEST(UndoJournal, StepsNestDropWhenEmptyAndANewStepEndsRedo) {
    Database db = sampleDrawing();
    UndoJournal journal(db);
    auto circle = [&] { db.appendToModelSpace(std::make_unique<Circle>()); };
    // A command running another makes one step.
    journal.beginStep("outer");
    circle();
    journal.beginStep("inner");
    circle();
    EXPECT_FALSE(journal.undo());  // not inside a step
    journal.endStep();
    circle();
    journal.endStep();
    EXPECT_EQ(journal.undoCount(), 1u);
    // A step that changed nothing is not kept.
    journal.beginStep("nothing");
    journal.endStep();
    EXPECT_EQ(journal.undoName(), "outer");

    journal.beginStep("second");
    circle();
    journal.endStep();
    ASSERT_TRUE(journal.undo());
    EXPECT_TRUE(journal.canRedo());
    EXPECT_EQ(journal.redoName(), "second");
    journal.beginStep("third");
    circle();
    journal.endStep();
    EXPECT_FALSE(journal.canRedo());
    EXPECT_EQ(journal.undoCount(), 2u);
}

TEST(UndoJournal, RevisionTellsDrawingsApart) {
    Database db = sampleDrawing();
    UndoJournal journal(db);
    const auto saved = journal.revision();
    journal.beginStep("a");
    db.appendToModelSpace(std::make_unique<Circle>());
    journal.endStep();
    const auto a = journal.revision();
    EXPECT_NE(a, saved);
    journal.undo();
    EXPECT_EQ(journal.revision(), saved);
    journal.redo();
    EXPECT_EQ(journal.revision(), a);
    journal.undo();
    journal.beginStep("b");  // another drawing than after "a"
    db.appendToModelSpace(std::make_unique<Line>());
    journal.endStep();
    EXPECT_NE(journal.revision(), a);
    EXPECT_NE(journal.revision(), saved);
}

TEST(UndoJournal, HistoryIsForgottenWhenItNoLongerDescribesTheDrawing) {
    struct Case {
        std::string name;
        std::function<void(Database&)> change;
    } cases[] = {
        {"a change outside a step",
         [](Database& db) { db.appendToModelSpace(std::make_unique<Circle>()); }},
        {"other contents assigned", [](Database& db) { db = Database::makeNew(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Database db = sampleDrawing();
        UndoJournal journal(db);
        journal.beginStep("step");
        db.appendToModelSpace(std::make_unique<Line>());
        journal.endStep();
        const auto revision = journal.revision();
        c.change(db);
        EXPECT_FALSE(journal.canUndo());
        EXPECT_NE(journal.revision(), revision);
        // The journal goes on recording the drawing it has now.
        const std::string before = writeDxf(db);
        journal.beginStep("next");
        db.appendToModelSpace(std::make_unique<Circle>());
        journal.endStep();
        ASSERT_TRUE(journal.undo());
        EXPECT_EQ(writeDxf(db), before);
    }
}

// A journal that outlives its drawing (a host kept while the drawing is replaced) lets go of
// it without touching it: the sanitizer build sees any use after the drawing is freed.
TEST(UndoJournalLifetime, AJournalOutlivingItsDrawingDoesNotReachForIt) {
    auto db = std::make_unique<host::Database>(host::Database::makeNew());
    auto journal = std::make_unique<host::UndoJournal>(*db);
    db.reset();
    journal.reset();
    SUCCEED();
}

}  // namespace
}  // namespace wendu::host
