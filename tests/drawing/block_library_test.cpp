#include "drawing/block_library.h"
#include "records/description_block.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/install_paths.h"
#include "host/database/database.h"
#include "host/dxf/dxf_writer.h"
#include "host/session/headless_host.h"

namespace wendu {
namespace {

namespace fs = std::filesystem;

std::unique_ptr<AttDef> makeAttDef(const std::string& tag, Vec3 position, double height,
                                   int flags = 0) {
    auto a = std::make_unique<AttDef>();
    a->tag = tag;
    a->position = position;
    a->height = height;
    a->flags = flags;
    return a;
}

std::unique_ptr<Line> makeLine(Vec3 start, Vec3 end, int color = 256) {
    auto l = std::make_unique<Line>();
    l->start = start;
    l->end = end;
    l->color = color;
    return l;
}

fs::path freshFolder() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    fs::path dir = fs::temp_directory_path() /
                   ("wendu_block_library_" + std::to_string(::getpid()) + "_" + test->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The current drawing in the headless host, with an installation folder of its own where the
// tests put their block files.
class BlockLibrary : public ::testing::Test {
  protected:
    BlockLibrary()
        : dir(freshFolder()),
          db(host::Database::makeNew()),
          source("t", ""),
          headless(db, source, out, options(dir)) {
        ForgetInstallPaths();
        setHost(&headless);
    }
    ~BlockLibrary() override {
        setHost(nullptr);
        ForgetInstallPaths();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    static host::HostOptions options(const fs::path& install) {
        host::HostOptions o;
        o.installDir = install.string();
        return o;
    }

    // The folder as the plug-in passes it: ending with a backslash.
    std::string folder() const { return dir.string() + "\\"; }

    // A block file: a drawing whose model space holds the entities.
    static void writeBlockFile(const fs::path& file,
                               std::vector<std::unique_ptr<Entity>> entities) {
        host::Database d = host::Database::makeNew();
        for (auto& e : entities) d.appendToModelSpace(std::move(e));
        fs::create_directories(file.parent_path());
        auto written = host::writeDxfFile(d, file.string());
        ASSERT_TRUE(written.ok) << written.error;
    }

    template <class T>
    std::vector<const T*> entitiesOf(const BlockRecord& block) const {
        std::vector<const T*> found;
        for (Handle h : block.entities)
            if (auto* e = db.getAs<T>(h)) found.push_back(e);
        return found;
    }

    std::size_t modelSpaceCount() const {
        return db.getAs<BlockRecord>(db.modelSpace())->entities.size();
    }

    fs::path dir;
    host::Database db;
    host::ScriptSource source;
    std::ostringstream out;
    host::HeadlessHost headless;
};

TEST_F(BlockLibrary, ImportReadsFolderPlusNameAndDefinesExactlyThatName) {
    struct Case {
        const char* how;
        std::function<int(const std::string&, const std::string&)> import;
    };
    const Case cases[] = {
        {"ImportBlockFromFile", [](auto& n, auto& f) { return ImportBlockFromFile(n, f); }},
        {"ImportFromFile",
         [](auto& n, auto& f) { return BlockDefinitionRef(n).ImportFromFile(f); }},
    };
    int round = 0;
    for (const Case& c : cases) {
        const std::string name = "Slup_Ab" + std::to_string(++round);
        std::vector<std::unique_ptr<Entity>> contents;
        contents.push_back(makeLine({0, 0, 0}, {1, 2, 0}));
        contents.push_back(makeAttDef("Stan", {0.5, 1, 0}, 0.2));
        writeBlockFile(dir / (name + ".dxf"), std::move(contents));

        out.str("");
        EXPECT_EQ(c.import(name, folder()), kDbOk) << c.how;
        EXPECT_EQ(out.str(), "") << c.how;
        const BlockRecord* block = db.block(name);
        ASSERT_TRUE(block) << c.how;
        EXPECT_EQ(block->name, name) << c.how;
        auto lines = entitiesOf<Line>(*block);
        auto attdefs = entitiesOf<AttDef>(*block);
        ASSERT_EQ(lines.size(), 1u) << c.how;
        EXPECT_EQ(lines[0]->end, (Vec3{1, 2, 0})) << c.how;
        ASSERT_EQ(attdefs.size(), 1u) << c.how;
        EXPECT_EQ(attdefs[0]->tag, "Stan") << c.how;
        EXPECT_EQ(BlockDefinitionRef(name).definition(),
                  db.findRecord(host::TableId::BlockRecord, name))
            << c.how;
    }
}

TEST_F(BlockLibrary, DefinedBlocksAreNotReadAgain) {
    const Handle existing = db.addBlock("Znak");
    // No file exists: a read would fail and say so.
    EXPECT_EQ(ImportBlockFromFile("Znak", folder()), kDbOk);
    BlockDefinitionRef found("Znak", folder());
    EXPECT_EQ(found.definition(), existing);
    EXPECT_EQ(out.str(), "");
}

TEST_F(BlockLibrary, FailedImportsPrintTheirMessagesAndLeaveTheDrawingAlone) {
    const std::string missing = folder() + "Brak.dxf";
    const std::string taken = folder() + "Zajety.dxf";
    {
        std::vector<std::unique_ptr<Entity>> contents;
        contents.push_back(makeLine({0, 0, 0}, {1, 0, 0}));
        writeBlockFile(dir / "Zajety.dxf", std::move(contents));
    }
    db.addBlock("Zajety");  // the full import does not look first, so inserting fails

    struct Case {
        const char* how;
        std::function<int()> import;
        std::function<std::string(int)> expected;
    };
    const Case cases[] = {
        {"short, missing file", [&] { return ImportBlockFromFile("Brak", folder()); },
         [&](int) { return "\nError reading a dwg-file." + missing; }},
        {"full, missing file", [&] { return BlockDefinitionRef("Brak").ImportFromFile(folder()); },
         [&](int s) { return "\nError reading a dwg-file." + missing + std::to_string(s); }},
        {"full, name taken", [&] { return BlockDefinitionRef("Zajety").ImportFromFile(folder()); },
         [&](int s) { return "\nError inserting a block." + taken + std::to_string(s); }},
    };
    for (const Case& c : cases) {
        out.str("");
        const std::size_t objects = db.objectCount();
        const int status = c.import();
        EXPECT_NE(status, kDbOk) << c.how;
        EXPECT_EQ(out.str(), c.expected(status)) << c.how;
        EXPECT_EQ(db.objectCount(), objects) << c.how;
    }
    EXPECT_FALSE(db.block("Brak"));
    EXPECT_TRUE(db.block("Zajety")->entities.empty());

    out.str("");
    BlockDefinitionRef viaConstructor("Brak", folder());
    EXPECT_EQ(viaConstructor.definition(), 0u);
    EXPECT_EQ(out.str().rfind("\nError reading a dwg-file." + missing, 0), 0u) << out.str();
}

TEST_F(BlockLibrary, InvisibleAttributeDefinitionsOfTheFileStayInvisibleByExactTag) {
    std::vector<std::unique_ptr<Entity>> contents;
    contents.push_back(makeAttDef("SYMBOL", {0, 0, 0}, 1, 1));
    contents.push_back(makeAttDef("SYMBOL", {0, 1, 0}, 1, 0));  // same tag: made invisible
    contents.push_back(makeAttDef("Stan", {0, 2, 0}, 1, 0));    // differs in case: kept
    contents.push_back(makeAttDef("STAN", {0, 3, 0}, 1, 1));
    contents.push_back(makeAttDef("Dlugosc", {0, 4, 0}, 1, 0));
    writeBlockFile(dir / "Opis.dxf", std::move(contents));

    ASSERT_EQ(ImportBlockFromFile("Opis", folder()), kDbOk);
    auto attdefs = entitiesOf<AttDef>(*db.block("Opis"));
    ASSERT_EQ(attdefs.size(), 5u);
    const int invisible[] = {1, 1, 0, 1, 0};
    for (std::size_t i = 0; i < attdefs.size(); ++i)
        EXPECT_EQ(attdefs[i]->flags & 1, invisible[i]) << attdefs[i]->tag << " #" << i;
}

TEST_F(BlockLibrary, AttributesFollowTheYScaleAndTheRotationOfTheReference) {
    const Handle block = db.addBlock("Opis");
    db.appendEntity(block, makeLine({0, 0, 0}, {3, 0, 0}));
    auto a = makeAttDef("A", {1, 0, 0}, 0.5);
    a->layer = "Opisy";
    a->color = 3;
    a->text = "x";
    db.appendEntity(block, std::move(a));
    auto b = makeAttDef("B", {0, 2, 1}, 0.25, 1);
    b->fieldLength = 7;
    b->text = "P-1a";
    db.appendEntity(block, std::move(b));
    db.appendEntity(block, makeAttDef("C", {5, 5, 0}, 1, 2));  // constant: no attribute

    struct Case {
        Vec3 position, scale;
        double rotation;
        Vec3 a, b;  // expected attribute positions
        double aHeight, bHeight;
    };
    const double pi = std::numbers::pi;
    const Case cases[] = {
        // Twice the definition offsets, turned by 90 degrees, then moved to the insertion point.
        {{10, 20, 0}, {2, 2, 2}, pi / 2, {10, 22, 0}, {6, 20, 2}, 1.0, 0.5},
        // Positions and heights follow the y factor alone.
        {{0, 0, 5}, {1, 3, 1}, 0, {3, 0, 5}, {0, 6, 8}, 1.5, 0.75},
    };
    for (const Case& c : cases) {
        const ObjectId id = InsertBlockReference("opis", c.position, c.scale, c.rotation);
        auto* insert = db.getAs<Insert>(id);
        ASSERT_TRUE(insert);
        EXPECT_EQ(insert->owner, db.modelSpace());
        EXPECT_EQ(insert->block, "Opis");
        EXPECT_EQ(insert->position, c.position);
        EXPECT_EQ(insert->scale, c.scale);
        EXPECT_NEAR(insert->rotation, c.rotation * 180 / pi, 1e-12);
        ASSERT_EQ(insert->attribs.size(), 2u);
        auto* ra = db.getAs<Attrib>(insert->attribs[0]);
        auto* rb = db.getAs<Attrib>(insert->attribs[1]);
        ASSERT_TRUE(ra && rb);
        for (auto [attribute, expected, height] :
             {std::tuple{ra, c.a, c.aHeight}, std::tuple{rb, c.b, c.bHeight}}) {
            EXPECT_NEAR(attribute->position.x, expected.x, 1e-12) << attribute->tag;
            EXPECT_NEAR(attribute->position.y, expected.y, 1e-12) << attribute->tag;
            EXPECT_NEAR(attribute->position.z, expected.z, 1e-12) << attribute->tag;
            EXPECT_DOUBLE_EQ(attribute->height, height) << attribute->tag;
            EXPECT_NEAR(attribute->rotation, insert->rotation, 1e-12) << attribute->tag;
        }
        EXPECT_EQ(ra->tag, "A");
        EXPECT_EQ(ra->flags & 1, 0);
        EXPECT_EQ(ra->layer, "Opisy");
        EXPECT_EQ(ra->color, 3);
        EXPECT_EQ(ra->text, "x");
        EXPECT_EQ(rb->tag, "B");
        EXPECT_EQ(rb->flags & 1, 1);
        EXPECT_EQ(rb->fieldLength, 7);
        EXPECT_EQ(rb->text, "P-1a");
    }
}

TEST_F(BlockLibrary, NothingIsInsertedForAnUndefinedBlockOrUnusableValues) {
    db.addBlock("Opis");
    const double nan = std::nan("");
    EXPECT_EQ(InsertBlockReference("Brak", {0, 0, 0}, {1, 1, 1}, 0), 0u);
    EXPECT_EQ(InsertBlockReference("Opis", {nan, 0, 0}, {1, 1, 1}, 0), 0u);
    EXPECT_EQ(InsertBlockReference("Opis", {0, 0, 0}, {1, 0, 1}, 0), 0u);
    EXPECT_EQ(
        InsertBlockReference("Opis", {0, 0, 0}, {1, 1, 1}, std::numeric_limits<double>::infinity()),
        0u);
    EXPECT_EQ(InsertBlockReference("*Model_Space", {0, 0, 0}, {1, 1, 1}, 0), 0u);
    EXPECT_EQ(modelSpaceCount(), 0u);
}

TEST_F(BlockLibrary, CopyContentsFromClonesEveryEntityIntoTheNewDefinition) {
    const Handle nested = db.addBlock("Tabliczka");
    db.appendEntity(nested, makeAttDef("T", {0, 0, 0}, 1));
    BlockDefinitionRef sign("A-7");
    ASSERT_TRUE(sign.CreateEmpty());
    db.appendEntity(sign.definition(), makeLine({0, 0, 0}, {4, 0, 0}, 1));
    const ObjectId plate = InsertBlockReference("Tabliczka", {1, 1, 0}, {1, 1, 1}, 0);
    db.getAs<Attrib>(db.getAs<Insert>(plate)->attribs[0])->text = "Warszawa";
    ASSERT_TRUE(headless.cloneEntity(plate, sign.definition()));
    ASSERT_TRUE(headless.erase(plate));

    BlockDefinitionRef grey("A-7_");
    EXPECT_EQ(grey.definition(), 0u);
    EXPECT_EQ(grey.CopyContentsFrom(sign), kDbFailed);  // no definition yet
    ASSERT_TRUE(grey.CreateEmpty());
    EXPECT_EQ(grey.name(), "A-7_");
    EXPECT_EQ(db.getAs<BlockRecord>(grey.definition())->base, (Vec3{0, 0, 0}));
    EXPECT_FALSE(BlockDefinitionRef("a-7_").CreateEmpty());

    ASSERT_EQ(grey.CopyContentsFrom(sign), kDbOk);
    const auto& original = db.getAs<BlockRecord>(sign.definition())->entities;
    const auto& copied = db.getAs<BlockRecord>(grey.definition())->entities;
    ASSERT_EQ(original.size(), 2u);
    ASSERT_EQ(copied.size(), 2u);
    for (std::size_t i = 0; i < copied.size(); ++i) {
        EXPECT_NE(copied[i], original[i]);
        EXPECT_EQ(db.get(copied[i])->owner, grey.definition());
        EXPECT_EQ(db.get(copied[i])->type, db.get(original[i])->type);
    }
    auto* insertCopy = db.getAs<Insert>(copied[1]);
    ASSERT_TRUE(insertCopy);
    ASSERT_EQ(insertCopy->attribs.size(), 1u);
    EXPECT_NE(insertCopy->attribs[0], db.getAs<Insert>(original[1])->attribs[0]);
    EXPECT_EQ(db.getAs<Attrib>(insertCopy->attribs[0])->text, "Warszawa");
}

TEST_F(BlockLibrary, MakeGreyGivesEachEntityTheMeanOfItsPaletteColour) {
    BlockDefinitionRef sign("B-20_");
    ASSERT_TRUE(sign.CreateEmpty());
    struct Case {
        int color;
        int grey;
    };
    // Red, yellow, white, grey 8 and the darkest grey of the palette.
    const Case cases[] = {{1, 85}, {2, 170}, {7, 255}, {8, 128}, {250, 51}};
    for (const Case& c : cases)
        db.appendEntity(sign.definition(), makeLine({0, 0, 0}, {1, 0, 0}, c.color));
    // A blue insert with a yellow attribute: the attribute takes the insert's grey.
    const Handle nested = db.addBlock("Napis");
    db.appendEntity(nested, makeAttDef("N", {0, 0, 0}, 1));
    const ObjectId text = InsertBlockReference("Napis", {0, 0, 0}, {1, 1, 1}, 0);
    db.getAs<Insert>(text)->color = 5;
    db.getAs<Attrib>(db.getAs<Insert>(text)->attribs[0])->color = 2;
    ASSERT_TRUE(headless.cloneEntity(text, sign.definition()));

    sign.MakeGrey();
    const auto& entities = db.getAs<BlockRecord>(sign.definition())->entities;
    ASSERT_EQ(entities.size(), std::size(cases) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const int v = cases[i].grey;
        EXPECT_EQ(db.getAs<Entity>(entities[i])->trueColor, (v << 16) | (v << 8) | v)
            << "colour " << cases[i].color;
    }
    auto* insert = db.getAs<Insert>(entities.back());
    ASSERT_TRUE(insert);
    EXPECT_EQ(insert->trueColor, 0x555555);
    EXPECT_EQ(db.getAs<Attrib>(insert->attribs[0])->trueColor, 0x555555);
    // The reference in model space keeps its colours.
    EXPECT_EQ(db.getAs<Insert>(text)->trueColor, -1);
}

TEST_F(BlockLibrary, DescriptionBlockIsImportedFromTheDescriptionFolderOnce) {
    EXPECT_EQ(HorizontalDescriptionBlockName(), "P_Description_Horizontal");
    const fs::path file = dir / "Templates" / "Description" / "P_Description_Horizontal.dxf";
    std::vector<std::unique_ptr<Entity>> contents;
    contents.push_back(makeAttDef("Symbol", {0, 0, 0}, 1));
    writeBlockFile(file, std::move(contents));

    const ObjectId first = EnsureDescriptionBlock();
    ASSERT_NE(first, 0u);
    EXPECT_EQ(db.getAs<BlockRecord>(first)->name, "P_Description_Horizontal");
    EXPECT_EQ(entitiesOf<AttDef>(*db.getAs<BlockRecord>(first)).size(), 1u);
    fs::remove(file);
    EXPECT_EQ(EnsureDescriptionBlock(), first);
    EXPECT_EQ(out.str(), "");
}

TEST_F(BlockLibrary, MissingDescriptionBlockGivesNone) {
    EXPECT_EQ(EnsureDescriptionBlock(), 0u);
    const std::string path =
        dir.string() + "\\Templates\\Description\\P_Description_Horizontal.dxf";
    EXPECT_EQ(out.str().rfind("\nError reading a dwg-file." + path, 0), 0u) << out.str();
    EXPECT_EQ(modelSpaceCount(), 0u);
}

}  // namespace
}  // namespace wendu
