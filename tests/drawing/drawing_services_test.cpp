#include "drawing/drawing_services.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "core/install_paths.h"
#include "core/startup_hooks.h"
#include "host/database/database.h"
#include "host/dxf/dxf_reader.h"
#include "host/dxf/dxf_writer.h"
#include "host/session/headless_host.h"
#include "resources/string_table.h"

namespace wendu {
namespace {

namespace fs = std::filesystem;
using host::Database;
using host::TableId;

constexpr double kEps = 1e-9;
constexpr double kPi = std::numbers::pi;

// The headless host over a new drawing (or a given one), answering from a script text.
struct Session {
    explicit Session(const std::string& answers = "", std::string installDir = {})
        : Session(Database::makeNew(), answers, std::move(installDir)) {}
    Session(Database drawing, const std::string& answers, std::string installDir)
        : db(std::move(drawing)), source("t", answers), host(db, source, out, options(installDir)) {
        ForgetInstallPaths();
        setHost(&host);
    }
    ~Session() {
        setHost(nullptr);
        ForgetInstallPaths();
    }
    static host::HostOptions options(std::string installDir) {
        host::HostOptions o;
        o.installDir = std::move(installDir);
        return o;
    }

    std::vector<Handle> model() const { return db.getAs<BlockRecord>(db.modelSpace())->entities; }
    template <class T>
    T* get(ObjectId id) const {
        return db.getAs<T>(id);
    }
    // A layer of its own, locked or not.
    void addLayer(const std::string& name, bool locked) {
        auto layer = std::make_unique<Layer>();
        layer->name = name;
        if (locked) layer->flags |= Layer::kLocked;
        db.addRecord(TableId::Layer, std::move(layer));
    }
    void lockLayer(const std::string& name) {
        db.record<Layer>(TableId::Layer, name)->flags |= Layer::kLocked;
    }

    Database db;
    host::ScriptSource source;
    std::ostringstream out;
    host::HeadlessHost host;
};

void expectNear(const Vec3& actual, const Vec3& expected, double eps = kEps) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

ObjectId appendLine(Vec3 start, Vec3 end, const std::string& layer = "0") {
    auto line = std::make_unique<Line>();
    line->start = start;
    line->end = end;
    line->layer = layer;
    return AppendToBlock(std::move(line));
}

ObjectId appendText(Vec3 location, const std::string& layer = "0") {
    auto text = std::make_unique<MText>();
    text->location = location;
    text->layer = layer;
    return AppendToBlock(std::move(text));
}

ObjectId appendRectangle(double x0, double y0, double x1, double y1, ObjectId block = 0) {
    ObjectId id = CreatePolyline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, block);
    currentHost().open<LwPolyline>(id, OpenMode::Write)->closed = true;
    return id;
}

// A reference of the block "OPIS" (made on first use) with attributes by tag; the tag
// "FIXED" is a constant attribute with the text "constant".
ObjectId appendReference(Vec3 position, const std::vector<std::string>& tags,
                         const std::string& layer = "0") {
    GetOrCreateBlock("OPIS");
    auto insert = std::make_unique<Insert>();
    insert->block = "OPIS";
    insert->position = position;
    insert->layer = layer;
    ObjectId id = AppendToBlock(std::move(insert));
    for (std::size_t i = 0; i < tags.size(); ++i) {
        auto attribute = std::make_unique<Attrib>();
        attribute->tag = tags[i];
        attribute->text = "old";
        attribute->position = {position.x + 1.0 + static_cast<double>(i), position.y, 0};
        attribute->layer = layer;
        if (tags[i] == "FIXED") {
            attribute->flags = 2;
            attribute->text = "constant";
        }
        currentHost().appendAttribute(id, std::move(attribute));
    }
    return id;
}

// Attribute texts of a reference by tag, in order.
std::vector<std::string> attributeTexts(const Session& s, ObjectId reference) {
    std::vector<std::string> texts;
    for (Handle h : s.get<Insert>(reference)->attribs) texts.push_back(s.get<Attrib>(h)->text);
    return texts;
}

// ---- creation -------------------------------------------------------------------------------

TEST(DrawingServicesCreation, PlacedTextMovesToItsPositionUnlessItsLayerIsLocked) {
    const double defaultHeight = MText().height;
    struct Case {
        const char* name;
        bool lockCurrentLayer;
        double height;
        Vec3 location;
        double expectedHeight;
    } cases[] = {
        {"placed", false, 2.5, {5, 6, 0}, 2.5},
        {"height 0 keeps the default", false, 0, {5, 6, 0}, defaultHeight},
        {"negative height keeps the default", false, -3, {5, 6, 0}, defaultHeight},
        {"locked current layer stays at the origin", true, 2.5, {0, 0, 0}, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        if (c.lockCurrentLayer) s.lockLayer("0");  // "0" is the current layer of a new drawing
        ObjectId id = CreatePlacedMText("E-4", {5, 6, 0}, c.height, kAttachMiddleCenter);
        ASSERT_NE(id, 0u);
        auto* text = s.get<MText>(id);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->contents, "E-4");
        EXPECT_EQ(text->attachment, kAttachMiddleCenter);
        EXPECT_EQ(text->location, c.location);
        EXPECT_EQ(text->height, c.expectedHeight);
    }
}

TEST(DrawingServicesCreation, EntitiesGoToTheBlockAskedForAndBadInputMakesNothing) {
    Session s;
    ObjectId block = GetOrCreateBlock("TABLICA");
    ObjectId text = CreateMText("Km 12+300", {1, 2, 0}, 0.5, block);
    ObjectId polyline = CreatePolyline({{0, 0}, {3, 0}, {3, 2}});
    ObjectId line = CreateLine({0, 0, 0}, {4, 3, 0});

    EXPECT_EQ(s.get<BlockRecord>(block)->entities, std::vector<Handle>{text});
    EXPECT_EQ(s.get<MText>(text)->layer, "0");
    EXPECT_EQ(s.get<MText>(text)->height, 0.5);
    EXPECT_EQ(s.model(), (std::vector<Handle>{polyline, line}));
    const auto& vertices = s.get<LwPolyline>(polyline)->vertices;
    ASSERT_EQ(vertices.size(), 3u);
    EXPECT_EQ(vertices[2], (LwVertex{3, 2, 0, 0, 0}));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(CreateLine({nan, 0, 0}, {1, 1, 0}), 0u);
    EXPECT_EQ(CreateMText("x", {0, inf, 0}, 1, 0), 0u);
    EXPECT_EQ(CreatePlacedMText("x", {0, 0, 0}, nan, kAttachMiddleLeft), 0u);
    EXPECT_EQ(CreatePolyline({{0, 0}, {inf, 1}}), 0u);
    EXPECT_EQ(CreatePolyline({}), 0u);
    EXPECT_EQ(AppendToBlock(std::make_unique<Line>(), 999999), 0u) << "no such block";
    EXPECT_EQ(s.model().size(), 2u);
}

// ---- picked lines and leaders ---------------------------------------------------------------

TEST(DrawingServicesPicks, PolylineByPicksNeedsTwoPoints) {
    struct Case {
        const char* answers;
        std::vector<LwVertex> vertices;  // empty: nothing drawn
    } cases[] = {
        {"*cancel*\n", {}},
        {"2,1\n\n", {}},
        {"2,1\n*cancel*\n", {}},
        {"2,1\n", {}},  // the input ends at the second point
        {"2,1\n@3,0\n\n", {{2, 1}, {5, 1}}},
        {"2,1\n@3,0\n@0,4\n\n", {{2, 1}, {5, 1}, {5, 5}}},
        {"2,1\n@3,0\n@0,4\n*cancel*\n", {{2, 1}, {5, 1}, {5, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        Session s(c.answers);
        ObjectId id = DrawPolylineByPicks();
        if (c.vertices.empty()) {
            EXPECT_EQ(id, 0u);
            EXPECT_TRUE(s.model().empty());
            continue;
        }
        ASSERT_EQ(s.model(), std::vector<Handle>{id});
        EXPECT_EQ(s.get<LwPolyline>(id)->vertices, c.vertices);
    }
    Session s("0,0\n1,1\n\n");
    DrawPolylineByPicks();
    EXPECT_NE(s.out.str().find(LoadText(64050)), std::string::npos);
    EXPECT_NE(s.out.str().find(LoadText(64019)), std::string::npos);
}

TEST(DrawingServicesPicks, LeaderByPicksNeedsASecondPoint) {
    struct Case {
        const char* answers;
        std::optional<Point3> start;
        bool arrow;
        std::vector<Vec3> vertices;  // empty: nothing drawn
    } cases[] = {
        {"*cancel*\n", std::nullopt, false, {}},
        {"1,1\n*cancel*\n", std::nullopt, false, {}},
        {"1,1\n\n", std::nullopt, false, {}},
        {"*cancel*\n", Point3{4, 4, 0}, true, {}},
        {"1,1\n@2,0\n\n", std::nullopt, false, {{1, 1, 0}, {3, 1, 0}}},
        {"@2,0\n@0,2\n\n", Point3{4, 4, 0}, true, {{4, 4, 0}, {6, 4, 0}, {6, 6, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        Session s(c.answers);
        ObjectId id = DrawLeaderByPicks(c.start, c.arrow);
        EXPECT_EQ(s.out.str().find(LoadText(64147)) != std::string::npos, !c.start)
            << "the start point is asked for only when none is given";
        if (c.vertices.empty()) {
            EXPECT_EQ(id, 0u);
            EXPECT_TRUE(s.model().empty());
            continue;
        }
        ASSERT_EQ(s.model(), std::vector<Handle>{id});
        auto* leader = s.get<Leader>(id);
        EXPECT_EQ(leader->vertices, c.vertices);
        EXPECT_EQ(leader->arrowHead, c.arrow);
    }
}

// ---- attributes -----------------------------------------------------------------------------

TEST(DrawingServicesAttributes, ValuesGoToVariableAttributesByTagWithoutRegardToCase) {
    const TagValueTable empty;
    TagValueTable one;
    one.add("symbol", "P-2A");
    TagValueTable repeated;
    repeated.add("LENGTH", "12.50");
    repeated.add("Length", "ignored");
    struct Case {
        const char* name;
        const TagValueTable* table;  // none: SetAttributeByTag("symbol", "P-2A")
        std::vector<std::string> texts;
    } cases[] = {
        {"by tag", nullptr, {"P-2A", "old", "constant"}},
        {"empty table clears", &empty, {"", "", "constant"}},
        {"table in other case", &one, {"P-2A", "", "constant"}},
        {"first matching row wins", &repeated, {"", "12.50", "constant"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        ObjectId reference = appendReference({0, 0, 0}, {"SYMBOL", "Length", "FIXED"});
        if (c.table)
            SetAttributesFromTable(reference, *c.table);
        else
            SetAttributeByTag(reference, "symbol", "P-2A");
        EXPECT_EQ(attributeTexts(s, reference), c.texts);
    }
}

TEST(DrawingServicesAttributes, PromptedValuesHaveNoSpacesAndCancelStops) {
    struct Case {
        const char* answers;
        std::vector<std::string> texts;
    } cases[] = {
        {"P-2A\n12.5 m\n", {"P-2A", "12.5", "constant"}},
        {"P-2A\n*cancel*\n", {"P-2A", "old", "constant"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        Session s(c.answers);
        ObjectId reference = appendReference({0, 0, 0}, {"SYMBOL", "LENGTH", "FIXED"});
        PromptAttributeValues(reference);
        EXPECT_EQ(attributeTexts(s, reference), c.texts);
        EXPECT_NE(s.out.str().find(LoadText(64165) + "SYMBOL"), std::string::npos);
        EXPECT_EQ(s.out.str().find("FIXED"), std::string::npos) << "constant: not asked";
    }
}

// ---- colours --------------------------------------------------------------------------------

TEST(DrawingServicesColors, NearestPaletteIndexTakesTheLowestOnTies) {
    struct Case {
        std::uint32_t rgb;
        int index;
    } cases[] = {
        // White is 255, white on every background; 7 is drawn black on white paper.
        {host::paletteColor(7), 255},
        {host::paletteColor(255), 255},
        {0xF6F6F6, 255},
        {host::paletteColor(10), 1},  // palette 10 is pure red like 1
        {0xFE0203, 1},
        {host::paletteColor(254), 254},
        {0x7F8182, 8},   // nearest by the sum of the channel differences: 0x808080
        {0x000000, 18},  // a red so dark it is nearer black than any grey
    };
    Session s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rgb);
        Color color = NearestColorIndex(c.rgb);
        EXPECT_TRUE(color.isIndex());
        EXPECT_EQ(color.index, c.index);
    }
}

TEST(DrawingServicesColors, ChooseColorKeepsTheCurrentOneWhenCancelled) {
    struct Case {
        const char* answers;
        int current, chosen;
    } cases[] = {{"3\n", 5, 3}, {"*cancel*\n", 5, 5}, {"\n", 5, 1}, {"", -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        Session s(c.answers);
        EXPECT_EQ(ChooseColor(c.current), c.chosen);
    }
}

// ---- tables, blocks, dictionaries, groups ---------------------------------------------------

TEST(DrawingServicesTables, RoadTextStyleIsMadeOnceWithTheRoadFont) {
    Session s;
    const std::size_t styles = s.db.table(TableId::Style).records.size();
    ObjectId first = EnsureTextStyle("Drogowy");
    ObjectId second = EnsureTextStyle("Drogowy");
    ASSERT_NE(first, 0u);
    EXPECT_EQ(first, second);
    EXPECT_EQ(EnsureTextStyle("DROGOWY"), first) << "style names ignore case";
    EXPECT_EQ(s.db.table(TableId::Style).records.size(), styles + 1);
    auto* style = s.get<TextStyle>(first);
    EXPECT_EQ(style->font, "Drogowa.ttf");
    EXPECT_EQ(style->fixedHeight, 1.0);

    ObjectId standard = s.db.findRecord(TableId::Style, "Standard");
    const std::string standardFont = s.get<TextStyle>(standard)->font;
    EXPECT_EQ(EnsureTextStyle("Standard"), standard);
    EXPECT_EQ(s.get<TextStyle>(standard)->font, standardFont) << "an existing style is kept";

    Session fresh;
    EnsureRoadTextStyle();
    EXPECT_NE(fresh.db.findRecord(TableId::Style, "Drogowy"), 0u);
}

TEST(DrawingServicesTables, LinetypeIsLoadedFromTheInstallationOnlyWhenMissing) {
    fs::path dir =
        fs::temp_directory_path() / ("wendu_drawing_services_" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "Wendu.lin") << "*W_P1A,P-1A dashes\nA,1,-3\n"
                                     << "*Continuous,from the file\nA,2,-2\n";
    struct Case {
        const char* name;
        bool exists;              // afterwards
        const char* description;  // afterwards; null: as before
    } cases[] = {
        {"W_P1A", true, "P-1A dashes"},
        {"continuous", true, nullptr},  // in the drawing already: the file is not used
        {"W_MISSING", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s("", dir.string());
        auto* before = s.db.record<Linetype>(TableId::Linetype, c.name);
        const std::string oldDescription = before ? before->description : "";
        const std::size_t count = s.db.table(TableId::Linetype).records.size();
        EnsureLinetype(c.name);
        auto* after = s.db.record<Linetype>(TableId::Linetype, c.name);
        EXPECT_EQ(after != nullptr, c.exists);
        if (after) {
            EXPECT_EQ(after->description, c.description ? c.description : oldDescription);
        }
        EXPECT_EQ(s.db.table(TableId::Linetype).records.size(), count + (before ? 0 : c.exists));
        EXPECT_EQ(s.out.str(), "") << "nothing is reported";
    }
    fs::remove_all(dir);
}

TEST(DrawingServicesTables, BlocksByNameAndAnonymousBlocks) {
    Session s;
    EXPECT_FALSE(FindBlock("P-8A_D"));
    ObjectId arrow = GetOrCreateBlock("P-8A_D");
    ASSERT_NE(arrow, 0u);
    EXPECT_EQ(GetOrCreateBlock("P-8A_D"), arrow);
    EXPECT_EQ(FindBlock("p-8a_d", OpenMode::Write).id(), arrow);
    EXPECT_EQ(s.get<BlockRecord>(arrow)->base, (Vec3{0, 0, 0}));

    std::vector<std::string> names;
    for (int i = 0; i < 2; ++i) {
        Opened<BlockRecord> block = CreateAnonymousBlock();
        ASSERT_TRUE(block);
        names.push_back(block->name);
        EXPECT_EQ(block->name.rfind("*U", 0), 0u);
        EXPECT_NE(block->blockFlags & 1, 0) << "anonymous";
        ObjectId line = AppendToBlock(std::make_unique<Line>(), block.id());
        EXPECT_EQ(block->entities, std::vector<Handle>{line});
    }
    EXPECT_NE(names[0], names[1]);
    EXPECT_NE(names[0], "*U");
    EXPECT_TRUE(s.model().empty());
}

TEST(DrawingServicesTables, DictionaryIsMadeOnceAndEntriesAreFound) {
    Session s;
    ObjectId root = s.db.rootDictionary();
    ObjectId dictionary = GetOrCreateDictionary("S_Znaki");
    ASSERT_NE(dictionary, 0u);
    const std::size_t entries = s.get<Dictionary>(root)->entries.size();
    const std::size_t objects = s.db.objectCount();
    EXPECT_EQ(GetOrCreateDictionary("S_Znaki"), dictionary);
    EXPECT_EQ(s.get<Dictionary>(root)->entries.size(), entries);
    EXPECT_EQ(s.db.objectCount(), objects) << "nothing added";

    EXPECT_FALSE(GetDictionaryEntry(dictionary, "Przeznaczenie"));
    ObjectId record = currentHost().addObject(dictionary, std::make_unique<XRecord>());
    currentHost().setDictionaryEntry(dictionary, "Przeznaczenie", record);
    Opened<Object> entry = GetDictionaryEntry(dictionary, "Przeznaczenie");
    EXPECT_EQ(entry.id(), record);
    EXPECT_FALSE(GetDictionaryEntry(0, "Przeznaczenie"));

    // A key that holds something other than a dictionary gives none and is left alone.
    currentHost().setDictionaryEntry(root, "NOT_A_DICTIONARY", record);
    EXPECT_EQ(GetOrCreateDictionary("NOT_A_DICTIONARY"), 0u);
    EXPECT_EQ(s.db.dictionaryEntry(root, "NOT_A_DICTIONARY"), record);
}

TEST(DrawingServicesGroups, GroupsAreMadeAndFoundFromTheirMembers) {
    Session s;
    ObjectId inGroup = CreateLine({0, 0, 0}, {1, 0, 0});
    ObjectId alone = CreateLine({0, 1, 0}, {1, 1, 0});
    ObjectId inAnonymous = CreateLine({0, 2, 0}, {1, 2, 0});

    ObjectId named = 0, anonymous = 0;
    {
        Opened<Group> group = CreateGroup("Opis");
        ASSERT_TRUE(group);
        EXPECT_EQ(group->description, "Opis");
        EXPECT_TRUE(group->selectable);
        named = group.id();
        currentHost().addToGroup(named, inGroup);
    }
    EXPECT_FALSE(CreateGroup("Opis")) << "the name is taken";
    {
        Opened<Group> group = CreateGroup("*");
        ASSERT_TRUE(group);
        EXPECT_TRUE(group->unnamed);
        anonymous = group.id();
        currentHost().addToGroup(anonymous, inAnonymous);
    }
    Opened<Group> second = CreateGroup("*");
    EXPECT_TRUE(second);
    EXPECT_NE(second.id(), anonymous);

    EXPECT_EQ(FindOwningGroup(inGroup), named);
    EXPECT_EQ(FindOwningGroup(inAnonymous), anonymous);
    EXPECT_EQ(FindOwningGroup(alone), 0u);
    EXPECT_EQ(FindOwningGroup(0), 0u);
}

// ---- editing --------------------------------------------------------------------------------

TEST(DrawingServicesEditing, MoveEntityLeavesLockedLayersAndTinyMovesAlone) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        bool text;  // an MText at (1, 1), else a line (1, 1)-(2, 1)
        const char* layer;
        Vector by;
        Vec3 expected;  // the text's location or the line's start
    } cases[] = {
        {"line", false, "0", {2, 3, 0}, {3, 4, 0}},
        {"text", true, "0", {2, 3, 1}, {3, 4, 1}},
        {"text just over the limit", true, "0", {0.00002, 0, 0}, {1.00002, 1, 0}},
        {"text under the limit", true, "0", {0.000005, 0, 0}, {1, 1, 0}},
        {"line on a locked layer", false, "Locked", {2, 3, 0}, {1, 1, 0}},
        {"text on a locked layer", true, "Locked", {2, 3, 0}, {1, 1, 0}},
        {"layer missing", true, "Nowhere", {2, 3, 0}, {1, 1, 0}},
        {"not a number", true, "0", {nan, 0, 0}, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        s.addLayer("Locked", true);
        ObjectId id =
            c.text ? appendText({1, 1, 0}, c.layer) : appendLine({1, 1, 0}, {2, 1, 0}, c.layer);
        MoveEntity(id, c.by);
        if (c.text) {
            expectNear(s.get<MText>(id)->location, c.expected);
        } else {
            expectNear(s.get<Line>(id)->start, c.expected);
            expectNear(s.get<Line>(id)->end, {c.expected.x + 1, c.expected.y, c.expected.z});
        }
        EXPECT_EQ(s.out.str(), "");
    }
    Session s;
    MoveEntity(0, {1, 1, 0});  // none: nothing happens
}

TEST(DrawingServicesEditing, ReferencesRotateAndMoveWithTheirAttributes) {
    struct Case {
        const char* name;
        double angle;
        std::optional<Point3> centre;
        Vec3 position, attribute;
        double rotation;  // degrees, as stored
    } cases[] = {
        {"about the origin", kPi / 2, Point3{0, 0, 0}, {0, 10, 0}, {0, 11, 0}, 90},
        {"about its insertion point", kPi / 2, std::nullopt, {10, 0, 0}, {10, 1, 0}, 90},
        {"back by a sixth",
         -kPi / 6,
         Point3{10, 0, 0},
         {10, 0, 0},
         {10 + std::cos(kPi / 6), -0.5, 0},
         -30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        ObjectId reference = appendReference({10, 0, 0}, {"SYMBOL"});
        EXPECT_EQ(RotateReference(reference, c.angle, c.centre), kDbOk);
        auto* insert = s.get<Insert>(reference);
        expectNear(insert->position, c.position);
        EXPECT_NEAR(std::remainder(insert->rotation - c.rotation, 360.0), 0, 1e-9);
        expectNear(s.get<Attrib>(insert->attribs[0])->position, c.attribute);
    }

    Session s;
    s.addLayer("Locked", true);
    ObjectId locked = appendReference({10, 0, 0}, {}, "Locked");
    EXPECT_NE(RotateReference(locked, kPi, std::nullopt), kDbOk);
    EXPECT_EQ(s.get<Insert>(locked)->rotation, 0);
    EXPECT_NE(RotateReference(CreateLine({0, 0, 0}, {1, 0, 0}), kPi, std::nullopt), kDbOk);

    ObjectId reference = appendReference({10, 0, 0}, {"SYMBOL"});
    MoveReferenceTo(reference, 3, 4, 0);
    expectNear(s.get<Insert>(reference)->position, {3, 4, 0});
    expectNear(s.get<Attrib>(s.get<Insert>(reference)->attribs[0])->position, {4, 4, 0});
}

TEST(DrawingServicesEditing, ReferenceHeightIsMeasuredUnrotated) {
    for (double rotation : {0.0, 30.0, 90.0, 200.0}) {
        SCOPED_TRACE(rotation);
        Session s;
        ObjectId block = GetOrCreateBlock("SIGN");
        appendRectangle(0, 0, 2, 4, block);
        auto insert = std::make_unique<Insert>();
        insert->block = "SIGN";
        insert->position = {5, 5, 0};
        insert->rotation = rotation;
        ObjectId reference = AppendToBlock(std::move(insert));
        EXPECT_NEAR(ReferenceHeight(reference), 4, 1e-9);
        EXPECT_NEAR(std::remainder(s.get<Insert>(reference)->rotation - rotation, 360.0), 0, 1e-9)
            << "rotated back";
        expectNear(s.get<Insert>(reference)->position, {5, 5, 0});
        EXPECT_EQ(BlockNameOf(reference), "SIGN");
    }
    Session s;
    EXPECT_EQ(ReferenceHeight(0), 0);
    EXPECT_EQ(BlockNameOf(CreateLine({0, 0, 0}, {1, 0, 0})), "");
}

TEST(DrawingServicesEditing, PropertiesAreCopiedToAWritableTarget) {
    Session s;
    s.addLayer("Locked", true);
    auto source = std::make_unique<Line>();
    source->layer = "Designed";
    source->color = 3;
    source->trueColor = 0x102030;
    source->linetype = "W_P1A";
    source->linetypeScale = 2.5;
    source->lineweight = 35;
    ObjectId from = AppendToBlock(std::move(source));
    ObjectId to = appendText({0, 0, 0});
    ObjectId locked = appendLine({0, 0, 0}, {1, 0, 0}, "Locked");

    EXPECT_TRUE(CopyEntityProperties(from, to));
    auto* target = s.get<MText>(to);
    EXPECT_EQ(target->layer, "Designed");
    EXPECT_EQ(target->color, 3);
    EXPECT_EQ(target->trueColor, 0x102030);
    EXPECT_EQ(target->linetype, "W_P1A");
    EXPECT_EQ(target->linetypeScale, 2.5);
    EXPECT_EQ(target->lineweight, 35);

    EXPECT_FALSE(CopyEntityProperties(from, locked));
    EXPECT_EQ(s.get<Line>(locked)->color, 256);
}

TEST(DrawingServicesEditing, LineIsTrimmedToTwoIntersections) {
    struct Case {
        const char* name;
        bool circle;  // the other entity: a circle of radius 5 about the origin, else a line
        Vec3 a, b;    // the other line
        bool trimmed;
        Vec3 start, end;
    } cases[] = {
        {"circle", true, {}, {}, true, {-5, 0, 0}, {5, 0, 0}},
        {"one crossing", false, {0, -1, 0}, {0, 1, 0}, false, {-10, 0, 0}, {10, 0, 0}},
        {"no crossing", false, {0, 1, 0}, {1, 1, 0}, false, {-10, 0, 0}, {10, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        ObjectId line = CreateLine({-10, 0, 0}, {10, 0, 0});
        ObjectId other = 0;
        if (c.circle) {
            auto circle = std::make_unique<Circle>();
            circle->radius = 5;
            other = AppendToBlock(std::move(circle));
        } else {
            other = CreateLine(c.a, c.b);
        }
        EXPECT_EQ(TrimLineToIntersections(line, other), c.trimmed);
        expectNear(s.get<Line>(line)->start, c.start, 1e-7);
        expectNear(s.get<Line>(line)->end, c.end, 1e-7);
    }
}

// ---- hatches --------------------------------------------------------------------------------

TEST(DrawingServicesHatch, SolidHatchGoesBesideItsBoundaries) {
    Session s;
    ObjectId outer = appendRectangle(0, 0, 10, 10);
    auto circle = std::make_unique<Circle>();
    circle->center = {5, 5, 0};
    circle->radius = 2;
    ObjectId inner = AppendToBlock(std::move(circle));

    ObjectId hatch = CreateSolidHatch({outer}, {inner});
    ASSERT_NE(hatch, 0u);
    auto* h = s.get<Hatch>(hatch);
    EXPECT_EQ(h->pattern, "SOLID");
    EXPECT_TRUE(h->solid);
    EXPECT_TRUE(h->associative);
    ASSERT_EQ(h->paths.size(), 2u);
    EXPECT_NE(h->paths[0].flags & 1, 0) << "external";
    EXPECT_NE(h->paths[1].flags & 4, 0) << "derived";
    EXPECT_EQ(s.model().back(), hatch);

    ObjectId block = GetOrCreateBlock("P-9A");
    ObjectId outline = appendRectangle(0, 0, 1, 3, block);
    ObjectId inBlock = CreateSolidHatch({outline}, {});
    ASSERT_NE(inBlock, 0u);
    EXPECT_EQ(s.get<BlockRecord>(block)->entities, (std::vector<Handle>{outline, inBlock}));
    EXPECT_EQ(s.get<Hatch>(inBlock)->paths.size(), 1u);

    const std::size_t before = s.model().size();
    ObjectId open = CreatePolyline({{0, 0}, {1, 0}, {1, 1}});
    EXPECT_EQ(CreateSolidHatch({open}, {}), 0u);
    EXPECT_EQ(CreateSolidHatch({}, {}), 0u);
    EXPECT_EQ(s.model().size(), before + 1) << "only the open polyline";
}

// ---- extended data --------------------------------------------------------------------------

TEST(DrawingServicesXData, DataOfTheNamedApplicationsIsReplaced) {
    Session s;
    ObjectId line = CreateLine({0, 0, 0}, {1, 0, 0});
    ASSERT_TRUE(SetXData(line, {XDataApplication(kWenduApplication), XDataString("Km 1+200"),
                                XDataReal(0.001), XDataApplication("OTHER"), XDataString("x")}));
    EXPECT_NE(s.db.findRecord(TableId::AppId, "Wendu"), 0u) << "registered before the write";
    EXPECT_NE(s.db.findRecord(TableId::AppId, "OTHER"), 0u);

    auto data = GetXData(line, "WENDU");
    ASSERT_TRUE(data);
    ASSERT_EQ(data->size(), 3u);
    EXPECT_EQ((*data)[0], XDataApplication("Wendu"));
    EXPECT_EQ((*data)[1], XDataString("Km 1+200"));
    EXPECT_EQ(XDataRealValue((*data)[2]), 0.001);

    // Only the applications named are replaced; one named without data loses its data.
    ASSERT_TRUE(SetXData(line, {XDataApplication("Wendu"), XDataReal(2.5)}));
    EXPECT_EQ(GetXData(line, "Wendu")->size(), 2u);
    EXPECT_EQ(GetXData(line, "OTHER")->at(1), XDataString("x"));
    ASSERT_TRUE(SetXData(line, {XDataApplication("OTHER")}));
    EXPECT_FALSE(GetXData(line, "OTHER"));
    EXPECT_TRUE(GetXData(line, "Wendu"));

    EXPECT_FALSE(SetXData(line, {XDataString("no application")}));
    EXPECT_FALSE(SetXData(0, {XDataApplication("Wendu")}));
    EXPECT_FALSE(GetXData(0, "Wendu"));
    s.addLayer("Locked", true);
    EXPECT_FALSE(SetXData(appendLine({0, 0, 0}, {1, 0, 0}, "Locked"),
                          {XDataApplication("Wendu"), XDataReal(1)}));

    struct RealCase {
        double value;
        std::optional<double> read;
    } reals[] = {{0.1, 0.1},
                 {-1234.5678e-9, -1234.5678e-9},
                 {std::numeric_limits<double>::quiet_NaN(), 0.0},
                 {std::numeric_limits<double>::infinity(), 0.0}};
    for (const RealCase& r : reals) EXPECT_EQ(XDataRealValue(XDataReal(r.value)), r.read);
    EXPECT_FALSE(XDataRealValue(XDataString("1.5")));
    EXPECT_FALSE(XDataRealValue({1040, "abc"}));
}

// ---- the result in a drawing file -----------------------------------------------------------

TEST(DrawingServicesFile, WhatTheServicesMadeSurvivesSavingAndReading) {
    std::string saved;
    ObjectId line = 0, reference = 0, group = 0, dictionary = 0, hatch = 0;
    std::string anonymousName;
    {
        Session s;
        EnsureTextStyle("Drogowy");
        line = CreateLine({0, 0, 0}, {10, 0, 0});
        SetXData(line, {XDataApplication(kWenduApplication), XDataString("oś"), XDataReal(0.001)});
        reference = appendReference({5, 5, 0}, {"SYMBOL", "FIXED"});
        SetAttributeByTag(reference, "Symbol", "P-2A");
        {
            Opened<Group> g = CreateGroup("*");
            group = g.id();
        }
        currentHost().addToGroup(group, line);
        currentHost().addToGroup(group, reference);
        dictionary = GetOrCreateDictionary("S_Znaki");
        hatch = CreateSolidHatch({appendRectangle(20, 0, 22, 2)}, {});
        Opened<BlockRecord> block = CreateAnonymousBlock();
        anonymousName = block->name;
        CreateMText("E-17a", {0, 0, 0}, 0.25, block.id());
        saved = host::writeDxf(s.db);
    }

    Database read;
    host::ReadResult result = host::readDxf(saved, read);
    ASSERT_TRUE(result.ok) << result.error;
    Session s(std::move(read), "", "");
    EXPECT_EQ(s.get<TextStyle>(EnsureTextStyle("Drogowy"))->font, "Drogowa.ttf");
    auto data = GetXData(line, "Wendu");
    ASSERT_TRUE(data);
    EXPECT_EQ(*data, (XDataList{XDataApplication("Wendu"), XDataString("oś"), XDataReal(0.001)}));
    EXPECT_EQ(attributeTexts(s, reference), (std::vector<std::string>{"P-2A", "constant"}));
    EXPECT_EQ(BlockNameOf(reference), "OPIS");
    EXPECT_EQ(FindOwningGroup(line), group);
    EXPECT_EQ(FindOwningGroup(reference), group);
    EXPECT_EQ(GetOrCreateDictionary("S_Znaki"), dictionary);
    ASSERT_TRUE(s.get<Hatch>(hatch));
    EXPECT_EQ(s.get<Hatch>(hatch)->paths.size(), 1u);
    Opened<BlockRecord> block = FindBlock(anonymousName);
    ASSERT_TRUE(block);
    ASSERT_EQ(block->entities.size(), 1u);
    EXPECT_EQ(s.get<MText>(block->entities[0])->contents, "E-17a");
}

}  // namespace
}  // namespace wendu
