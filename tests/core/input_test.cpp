#include "core/input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "resources/string_table.h"
#include "tests/core/fake_host.h"

namespace wendu::fake {
namespace {

constexpr double kHalfPi = 1.5707963267948966;

void expectNear(const Point3& actual, const Point3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-9) << what;
}

class Input : public FakeHostTest {
  protected:
    // A user system turned by a quarter turn and moved to (10, 5, 2): user (1, 2, 3) is world
    // (8, 6, 5).
    void useTurnedUcs() {
        fake.ucsAngle = kHalfPi;
        fake.ucsOrigin = {10, 5, 2};
    }
    template <class T>
    ObjectId add() {
        return fake.addObject(std::make_unique<T>());
    }
    ObjectId addMesh(int flags) {
        auto polyline = std::make_unique<Polyline>();
        polyline->flags = flags;
        return fake.addObject(std::move(polyline));
    }
};

TEST_F(Input, KeywordPromptShowsTheListAndTheDefaultWithNothingBetween) {
    struct Case {
        std::string prompt, keywords, defaultKeyword, shown, declared;
    };
    const Case cases[] = {
        {LoadText(64124), LoadText(64125) + " " + LoadText(64126), LoadText(64125),
         "\nIs line direction consistent with road axis:[Yes/No]<Yes>", "Yes No"},
        {"\nSide", "  Left   Right ", "Right", "\nSide[Left/Right]<Right>", "Left Right"},
        {"\nSide", "Left Right", "", "\nSide[Left/Right]", "Left Right"},
        {"\nMode", "One", "One", "\nMode[One]<One>", "One"},
        {"\nMode", "", "", "\nMode[]", ""},
    };
    for (const Case& c : cases) {
        fake.prompts.clear();
        fake.declaredKeywords.clear();
        fake.keywords.push_back({kNone, ""});
        GetKeyword(c.prompt, c.keywords, c.defaultKeyword);
        EXPECT_EQ(fake.prompts, std::vector<std::string>{c.shown});
        EXPECT_EQ(fake.declaredKeywords, std::vector<std::string>{c.declared});
    }
}

TEST_F(Input, KeywordAnswers) {
    struct Case {
        TextAnswer host;
        TextAnswer expected;
    };
    const Case cases[] = {
        {{kNone, ""}, {kNormal, "Yes"}},
        {{kNormal, "No"}, {kNormal, "No"}},
        {{kCancel, ""}, {kCancel, ""}},
        {{kError, "junk"}, {kError, ""}},
    };
    for (const Case& c : cases) {
        fake.keywords.push_back(c.host);
        TextAnswer answer = GetKeyword("\nDirection", "Yes No", "Yes");
        EXPECT_EQ(answer.status, c.expected.status) << c.host.status;
        EXPECT_EQ(answer.text, c.expected.text) << c.host.status;
    }
}

TEST_F(Input, DistanceWithDefault) {
    struct Case {
        double defaultValue;
        RealAnswer host;
        const char* shown;
        RealAnswer expected;
    };
    const Case cases[] = {
        {3.5, {kNone, 0}, "\nHeight:<3.500000>", {kNormal, 3.5}},
        {3.5, {kNormal, 2.25}, "\nHeight:<3.500000>", {kNormal, 2.25}},
        {-0.125, {kNone, 0}, "\nHeight:<-0.125000>", {kNormal, -0.125}},
        {0, {kCancel, 0}, "\nHeight:<0.000000>", {kCancel, 0}},
        {1, {kError, 7}, "\nHeight:<1.000000>", {kError, 7}},
    };
    for (const Case& c : cases) {
        fake.prompts.clear();
        fake.distances.push_back(c.host);
        RealAnswer answer = GetDistanceWithDefault("\nHeight", c.defaultValue);
        EXPECT_EQ(fake.prompts, std::vector<std::string>{c.shown});
        EXPECT_EQ(answer.status, c.expected.status) << c.shown;
        EXPECT_EQ(answer.value, c.expected.value) << c.shown;
    }

    // The base point goes to the host as given; the string-table form has none.
    const Point3 base{1, 2, 0};
    fake.basePoints.clear();
    GetDistanceWithDefault("\nHeight", 1, &base);
    GetDistance(64004);
    ASSERT_EQ(fake.basePoints.size(), 2u);
    EXPECT_EQ(fake.basePoints[0], base);
    EXPECT_EQ(fake.basePoints[1], std::nullopt);
    EXPECT_EQ(fake.prompts.back(), LoadText(64004));
}

TEST_F(Input, PointsComeBackInWorldCoordinatesThroughATurnedAndMovedUserSystem) {
    useTurnedUcs();
    const Point3 userAnswer{1, 2, 3}, worldAnswer{8, 6, 5};
    const Point3 baseWcs{8, 6, 5}, baseUcs{1, 2, 3};

    struct Case {
        const char* name;
        std::function<PointAnswer()> ask;
        std::optional<Point3> hostBase;
        Point3 expected;
    };
    const Case cases[] = {
        {"converted, with base", [&] { return GetPointWcs("\nPoint", &baseWcs, true); }, baseUcs,
         worldAnswer},
        {"not converted", [&] { return GetPointWcs("\nPoint", nullptr, false); }, std::nullopt,
         userAnswer},
        {"string table", [&] { return GetPointWcs(64023, &baseWcs); }, baseUcs, worldAnswer},
    };
    for (const Case& c : cases) {
        fake.basePoints.clear();
        fake.points.push_back({kNormal, userAnswer});
        PointAnswer answer = c.ask();
        EXPECT_EQ(answer.status, kNormal) << c.name;
        expectNear(answer.point, c.expected, c.name);
        ASSERT_EQ(fake.basePoints.size(), 1u);
        EXPECT_EQ(fake.basePoints[0].has_value(), c.hostBase.has_value()) << c.name;
        if (c.hostBase) expectNear(*fake.basePoints[0], *c.hostBase, c.name);
    }
    EXPECT_EQ(fake.prompts.back(), LoadText(64023));

    for (int status : {kNone, kCancel, kError}) {
        fake.points.push_back({status, userAnswer});
        PointAnswer answer = GetPointWcs("\nPoint", nullptr, true);
        EXPECT_EQ(answer.status, kError) << status;
        EXPECT_EQ(answer.point, Point3{}) << status;
    }
}

TEST_F(Input, PointWithAUserSystemBase) {
    useTurnedUcs();
    const Point3 base{4, 4, 0};
    struct Case {
        PointAnswer host;
        bool convert;
        Point3 expected;
    };
    const Case cases[] = {
        {{kNormal, {1, 2, 3}}, true, {8, 6, 5}},
        {{kNormal, {1, 2, 3}}, false, {1, 2, 3}},
        {{kCancel, {1, 2, 3}}, false, {0, 0, 0}},
        {{kNone, {1, 2, 3}}, true, {10, 5, 2}},  // the user origin, in world coordinates
    };
    for (const Case& c : cases) {
        fake.basePoints.clear();
        fake.points.push_back(c.host);
        Point3 point = GetPointWcs("\nPoint", UcsBase{base}, c.convert);
        expectNear(point, c.expected, std::to_string(c.host.status));
        ASSERT_EQ(fake.basePoints.size(), 1u);
        EXPECT_EQ(fake.basePoints[0], base);  // handed over unchanged
    }
}

TEST_F(Input, PickEntity) {
    const ObjectId line = add<Line>();
    struct Case {
        PickAnswer host;
        ObjectId expected;
        bool message;
    };
    const Case cases[] = {
        {{kNormal, line, {3, 4, 0}}, line, false},
        {{kNone, line, {}}, 0, true},
        {{kCancel, 0, {}}, 0, true},
        {{kError, 0, {}}, 0, true},
        {{kNormal, 0xDEAD, {}}, 0, false},  // not in the drawing
    };
    for (const Case& c : cases) {
        fake.printed.clear();
        fake.prompts.clear();
        fake.picks.push_back(c.host);
        Point3 picked{-1, -1, -1};
        EXPECT_EQ(PickEntity(&picked), c.expected) << c.host.status;
        EXPECT_EQ(fake.prompts, std::vector<std::string>{"\nSelect object"});
        EXPECT_EQ(fake.printed, c.message ? "\nError selecting the entity!" : "");
        if (c.expected) {
            EXPECT_EQ(picked, c.host.point);
        }
    }
    EXPECT_EQ(fake.openCount[line], fake.closeCount[line]);
    EXPECT_GE(fake.openCount[line], 1);
}

TEST_F(Input, PickCurveAcceptsCurvesOnly) {
    struct Case {
        const char* name;
        ObjectId id;
        bool curve;
    };
    const Case cases[] = {
        {"line", add<Line>(), true},
        {"arc", add<Arc>(), true},
        {"circle", add<Circle>(), true},
        {"ellipse", add<Ellipse>(), true},
        {"lwpolyline", add<LwPolyline>(), true},
        {"polyline", add<Polyline>(), true},
        {"spline", add<Spline>(), true},
        {"ray", add<Ray>(), true},
        {"xline", add<XLine>(), true},
        {"text", add<Text>(), false},
        {"insert", add<Insert>(), false},
        {"point", add<PointEntity>(), false},
        {"hatch", add<Hatch>(), false},
        {"polygon mesh", addMesh(16), false},
        {"polyface mesh", addMesh(64), false},
        {"3D polyline", addMesh(8), true},
        {"mtext", add<MText>(), false},
    };
    for (const Case& c : cases) {
        fake.log.clear();
        fake.picks.push_back({kNormal, c.id, {}});
        EXPECT_EQ(PickCurve(64023), c.curve ? c.id : 0) << c.name;
        EXPECT_EQ(fake.openCount[c.id], fake.closeCount[c.id]) << c.name;
        ASSERT_FALSE(fake.log.empty());
        EXPECT_EQ(fake.log.front(), "print " + LoadText(64023)) << c.name;
    }
}

TEST_F(Input, SelectByTypeFiltersAndAppends) {
    struct Case {
        std::string type;
        SelectionAnswer host;
        SelectionFilter filter;
        std::vector<ObjectId> ids;
    };
    const Case cases[] = {
        {"INSERT", {kNormal, {7, 8}}, {{0, "INSERT"}}, {1, 7, 8}},
        {"", {kNormal, {9}}, {}, {1, 9}},
        {"LINE", {kCancel, {}}, {{0, "LINE"}}, {1}},
    };
    for (const Case& c : cases) {
        fake.filters.clear();
        fake.freedSelections.clear();
        fake.selections.push_back(c.host);
        std::vector<ObjectId> ids{1};
        EXPECT_EQ(SelectByType(c.type, ids), c.host.status);
        EXPECT_EQ(fake.filters, std::vector<SelectionFilter>{c.filter});
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(fake.freedSelections.size(), c.host.status == kNormal ? 1u : 0u);
    }
}

TEST_F(Input, SelectReferencesNamedFiltersOnInsertsWithAnOrGroup) {
    struct Case {
        std::vector<std::string> names;
        SelectionFilter filter;
    };
    const Case cases[] = {
        {{"Slupek", "Slupek1"},
         {{0, "INSERT"}, {-4, "<or"}, {2, "Slupek"}, {2, "Slupek1"}, {-4, "or>"}}},
        {{"Slupek1"}, {{0, "INSERT"}, {-4, "<or"}, {2, "Slupek1"}, {-4, "or>"}}},
        {{}, {{0, "INSERT"}, {-4, "<or"}, {-4, "or>"}}},
    };
    for (const Case& c : cases) {
        fake.filters.clear();
        fake.freedSelections.clear();
        fake.selections.push_back({kNormal, {5, 6}});
        SelectionSet set = 0;
        ASSERT_EQ(SelectReferencesNamed(c.names, set), kNormal);
        EXPECT_EQ(fake.filters, std::vector<SelectionFilter>{c.filter});
        std::vector<ObjectId> ids;
        IdsOfSelection(set, ids);
        EXPECT_EQ(ids, (std::vector<ObjectId>{5, 6}));
        EXPECT_TRUE(fake.freedSelections.empty());  // the caller frees it
        fake.freeSelection(set);
    }
    fake.selections.push_back({kCancel, {}});
    SelectionSet set = 0;
    EXPECT_EQ(SelectReferencesNamed({"Slupek"}, set), kCancel);

    std::vector<ObjectId> ids{3};
    IdsOfSelection(12345, ids);  // a set the host does not know
    EXPECT_EQ(ids, std::vector<ObjectId>{3});
}

TEST_F(Input, SystemVariables) {
    fake.sysVars["pickstyle"] = 3;
    EXPECT_EQ(GetSysVarShort("pickstyle"), 3);
    EXPECT_EQ(SetSysVarShort("pickstyle", 0), kNormal);
    EXPECT_EQ(GetSysVarShort("pickstyle"), 0);
    EXPECT_EQ(GetSysVarShort("nosuchvariable"), 0);
}

}  // namespace
}  // namespace wendu::fake
