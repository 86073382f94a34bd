// Erasing many objects at once: the drawing left is the one erasing them one after another
// leaves, in the database and through the host (groups mended, their members known), and
// undo and redo give back the drawing before and after exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "host/database/undo_journal.h"
#include "host/dxf/dxf_writer.h"
#include "host/session/headless_host.h"

namespace wendu::host {
namespace {

using Handles = std::vector<Handle>;

// The handles of the sample drawing, by what they are.
struct Sample {
    Handles lines;      // model space, one after another
    Handles inBlock;    // entities of block B
    Handle insert = 0;  // with two attributes
    Handles attribs;
    Handle polyline = 0;  // old-style, with three vertices
    Handles vertices;
    Handle groupOne = 0, groupTwo = 0;  // lines[1] and lines[2] are in both
    Handle record = 0;                  // an object of the objects section
};

Handle line(Database& db, Handle block, double y) {
    auto l = std::make_unique<Line>();
    l->start = {0, y, 0};
    l->end = {10, y, 0};
    return db.appendEntity(block, std::move(l));
}

Database sampleDrawing(Sample& s) {
    Database db = Database::makeNew();
    const Handle block = db.addBlock("B");
    for (int i = 0; i < 3; ++i) s.inBlock.push_back(line(db, block, i));
    for (int i = 0; i < 4; ++i) s.lines.push_back(line(db, db.modelSpace(), i));
    auto insert = std::make_unique<Insert>();
    insert->block = "B";
    s.insert = db.appendToModelSpace(std::move(insert));
    for (const char* value : {"a", "b"}) {
        auto attrib = std::make_unique<Attrib>();
        attrib->text = value;
        s.attribs.push_back(db.appendAttrib(s.insert, std::move(attrib)));
    }
    s.polyline = db.appendToModelSpace(std::make_unique<Polyline>());
    for (int i = 0; i < 3; ++i) {
        auto vertex = std::make_unique<Vertex>();
        vertex->position = {double(i), 5, 0};
        s.vertices.push_back(db.appendVertex(s.polyline, std::move(vertex)));
    }
    for (int i = 4; i < 6; ++i) s.lines.push_back(line(db, db.modelSpace(), i));
    s.groupOne = db.addGroup("ONE", {s.lines[0], s.lines[1], s.lines[2], s.insert});
    s.groupTwo = db.addGroup("TWO", {s.lines[2], s.lines[1], s.lines[5]});
    s.record = db.addObject(std::make_unique<XRecord>(), db.rootDictionary());
    db.setDictionaryEntry(db.rootDictionary(), "S_Kept", s.record);
    return db;
}

struct Case {
    std::string name;
    std::function<Handles(const Sample&)> selection;
};

std::vector<Case> selections() {
    return {
        {"model space lines out of order",
         [](const Sample& s) {
             return Handles{s.lines[4], s.lines[0], s.lines[2]};
         }},
        {"model space and block entities mixed",
         [](const Sample& s) {
             return Handles{s.inBlock[1], s.lines[3], s.inBlock[0], s.lines[5], s.inBlock[2]};
         }},
        {"an insert with attributes and a polyline with vertices",
         [](const Sample& s) {
             return Handles{s.polyline, s.lines[1], s.insert};
         }},
        {"an attribute before its insert, a vertex after its polyline",
         [](const Sample& s) {
             return Handles{s.attribs[0], s.insert, s.polyline, s.vertices[1]};
         }},
        {"members of two groups and an object of the objects section",
         [](const Sample& s) {
             return Handles{s.lines[1], s.record, s.lines[2], s.lines[5]};
         }},
        {"handles given twice and handles of nothing",
         [](const Sample& s) {
             return Handles{s.lines[0], 0, s.lines[0], 999999, s.inBlock[1], s.lines[0]};
         }},
        {"everything in model space",
         [](const Sample& s) {
             Handles all = s.lines;
             all.push_back(s.insert);
             all.push_back(s.polyline);
             std::reverse(all.begin(), all.end());
             return all;
         }},
        {"nothing that exists",
         [](const Sample&) {
             return Handles{0, 424242};
         }},
    };
}

// The database's own erase of many against its erase of each in turn: same drawing, and
// each step undone and redone exactly.
TEST(EraseMany, DatabaseLeavesWhatErasingEachInTurnLeaves) {
    for (const Case& c : selections()) {
        SCOPED_TRACE(c.name);
        Sample s;
        Database oneByOne = sampleDrawing(s);
        const Handles chosen = c.selection(s);
        Database many = sampleDrawing(s);
        const std::string before = writeDxf(many);
        const std::size_t countBefore = many.objectCount();
        UndoJournal journal(many);

        UndoJournal oneByOneJournal(oneByOne);
        oneByOneJournal.beginStep("erase each");
        for (Handle h : chosen) oneByOne.erase(h);
        oneByOneJournal.endStep();
        journal.beginStep("erase");
        many.erase(chosen);
        journal.endStep();
        const std::string after = writeDxf(many);
        EXPECT_EQ(after, writeDxf(oneByOne));
        EXPECT_EQ(many.objectCount(), oneByOne.objectCount());

        // What is left, judged apart from erase: no chosen object, nor what it owned, stays
        // in the database or in model space.
        for (Handle h : chosen) EXPECT_EQ(many.get(h), nullptr) << h;
        if (std::count(chosen.begin(), chosen.end(), s.insert)) {
            for (Handle a : s.attribs) EXPECT_EQ(many.get(a), nullptr);
        }
        if (std::count(chosen.begin(), chosen.end(), s.polyline)) {
            for (Handle v : s.vertices) EXPECT_EQ(many.get(v), nullptr);
        }
        for (Handle h : many.getAs<BlockRecord>(many.modelSpace())->entities)
            EXPECT_NE(many.get(h), nullptr) << h;

        if (after == before) continue;  // nothing erased: nothing to take back
        for (auto [drawing, its] : {std::pair{&many, &journal}, {&oneByOne, &oneByOneJournal}}) {
            ASSERT_TRUE(its->undo());
            EXPECT_EQ(writeDxf(*drawing), before);
            EXPECT_EQ(drawing->objectCount(), countBefore);
            ASSERT_TRUE(its->redo());
            EXPECT_EQ(writeDxf(*drawing), after);
            ASSERT_TRUE(its->undo());
            EXPECT_EQ(writeDxf(*drawing), before);
        }
    }
}

struct HostOver {
    explicit HostOver(Database drawing, const std::string& script = "")
        : db(std::move(drawing)), source("script", script), host(db, source, out, HostOptions{}) {}
    Database db;
    ScriptSource source;
    std::ostringstream out;
    HeadlessHost host;
};

// Through the host the groups forget their erased members as well; the sets of members it
// keeps beside the lists go on answering as the lists do.
TEST(EraseMany, HostLeavesWhatErasingEachInTurnLeaves) {
    for (const Case& c : selections()) {
        SCOPED_TRACE(c.name);
        Sample s;
        HostOver oneByOne(sampleDrawing(s));
        HostOver many(sampleDrawing(s));
        const Handles chosen = c.selection(s);
        // The host learns the groups' members before the erase, as a command adding to them
        // would have it.
        for (HostOver* h : {&oneByOne, &many}) {
            EXPECT_TRUE(h->host.addToGroup(s.groupOne, s.lines[1]));
            EXPECT_TRUE(h->host.addToGroup(s.groupTwo, s.lines[5]));
        }
        const std::string before = writeDxf(many.db);
        const std::size_t countBefore = many.db.objectCount();

        many.host.journal().beginStep("erase");
        const std::vector<ObjectId> erased = many.host.eraseAll(chosen);
        many.host.journal().endStep();
        std::size_t erasedOneByOne = 0;
        oneByOne.host.journal().beginStep("erase");
        for (Handle h : chosen) erasedOneByOne += oneByOne.host.erase(h) ? 1 : 0;
        oneByOne.host.journal().endStep();

        EXPECT_EQ(erased.size(), erasedOneByOne);
        const std::string after = writeDxf(many.db);
        EXPECT_EQ(after, writeDxf(oneByOne.db));
        EXPECT_EQ(many.db.objectCount(), oneByOne.db.objectCount());
        for (Handle g : {s.groupOne, s.groupTwo})
            for (Handle member : many.db.getAs<Group>(g)->entities)
                EXPECT_NE(many.db.get(member), nullptr) << member;

        // Adding the members again takes each that is still there once, after those left.
        Handles expected = many.db.getAs<Group>(s.groupOne)->entities;
        const std::size_t listedBefore = expected.size();
        many.host.journal().beginStep("regroup");
        for (Handle member : {s.lines[0], s.lines[1], s.lines[2], s.lines[5]}) {
            if (many.db.get(member) &&
                std::find(expected.begin(), expected.end(), member) == expected.end())
                expected.push_back(member);
            EXPECT_EQ(many.host.addToGroup(s.groupOne, member), many.db.get(member) != nullptr);
            many.host.addToGroup(s.groupOne, member);
        }
        many.host.journal().endStep();
        EXPECT_EQ(many.db.getAs<Group>(s.groupOne)->entities, expected);

        if (expected.size() != listedBefore) {
            ASSERT_TRUE(many.host.runCommand("U"));
        }
        EXPECT_EQ(writeDxf(many.db), after);
        if (after != before) {
            ASSERT_TRUE(many.host.runCommand("U"));
            EXPECT_EQ(writeDxf(many.db), before);
            EXPECT_EQ(many.db.objectCount(), countBefore);
            ASSERT_TRUE(many.host.runCommand("REDO"));
            EXPECT_EQ(writeDxf(many.db), after);
        }
    }
}

// ERASE on a window selection erases what it holds, passes over a locked layer's entities,
// and one undo gives the drawing back.
TEST(EraseMany, EraseCommandOnAWindowIsOneStepUndone) {
    Sample s;
    Database drawing = sampleDrawing(s);
    auto layer = std::make_unique<Layer>();
    layer->name = "Kept";
    layer->flags = Layer::kLocked;
    drawing.addRecord(TableId::Layer, std::move(layer));
    drawing.getAs<Line>(s.lines[1])->layer = "Kept";
    // The window holds lines 0 to 3 and the insert (its block's lines lie from y 0 to 2).
    HostOver run(std::move(drawing), "window -1,-0.5 11,3.5\n\nU\n");
    const std::string before = writeDxf(run.db);

    ASSERT_TRUE(run.host.runCommand("ERASE")) << run.host.error();
    EXPECT_NE(run.out.str().find("4 erased. 1 on a locked layer."), std::string::npos)
        << run.out.str();
    for (Handle gone : {s.lines[0], s.lines[2], s.lines[3], s.insert, s.attribs[0]})
        EXPECT_EQ(run.db.get(gone), nullptr) << gone;
    for (Handle kept : {s.lines[1], s.lines[4], s.polyline})
        EXPECT_NE(run.db.get(kept), nullptr) << kept;
    EXPECT_EQ(run.db.getAs<BlockRecord>(run.db.modelSpace())->entities,
              (Handles{s.lines[1], s.polyline, s.lines[4], s.lines[5]}));
    // The group lists lose the erased members.
    EXPECT_EQ(run.db.getAs<Group>(s.groupOne)->entities, (Handles{s.lines[1]}));
    EXPECT_EQ(run.db.getAs<Group>(s.groupTwo)->entities, (Handles{s.lines[1], s.lines[5]}));

    ASSERT_TRUE(run.host.runCommands()) << run.host.error();
    EXPECT_EQ(writeDxf(run.db), before);
}

}  // namespace
}  // namespace wendu::host
