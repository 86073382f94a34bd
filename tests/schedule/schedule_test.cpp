// The quantities schedule: reading description blocks (and the values a hand edit spoils),
// summing them by code, variant and state, and the schedule as CSV, JSON and text.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/host.h"
#include "host/session/headless_host.h"
#include "records/drawing_settings.h"
#include "records/object_states.h"
#include "schedule/description_reader.h"
#include "schedule/quantity_schedule.h"
#include "schedule/schedule_files.h"
#include "schedule/schedule_lines.h"
#include "tests/support/headless_session.h"

namespace wendu {
namespace {

constexpr char kHorizontal[] = "P_Description_Horizontal";
constexpr char kVertical[] = "P_Description_Vertical";
constexpr char kLight[] = "P_Description_Light";

TEST(DescriptionNumber, TakesWhatADescriptionHoldsAndRefusesTheRest) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"1.20", 1.2},
        {"0", 0.0},
        {" 7.5 ", 7.5},
        {"3,25", 3.25},
        {"+2", 2.0},
        {".5", 0.5},
        {"12.", 12.0},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"abc", std::nullopt},
        {"-1.2", std::nullopt},
        {"1e3", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1,2.3", std::nullopt},
        {".", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"12 m", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<double> got = DescriptionNumber(c.text);
        ASSERT_EQ(got.has_value(), c.value.has_value());
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.value);
        }
    }
}

TEST(DescriptionState, AbbreviationsTheCommandsWriteAndNothingShorter) {
    const struct {
        const char* text;
        std::optional<int> state;
    } cases[] = {
        {"Desi.", kStateDesigned},  {"Desi", kStateDesigned},        {"DESIGNED", kStateDesigned},
        {"Temp.", kStateTemporary}, {"Templorary", kStateTemporary}, {"Exis.", kStateExisting},
        {"Dele", kStateDeleted},    {"Deleted", kStateDeleted},      {" dele. ", kStateDeleted},
        {"De", std::nullopt},       {"Des.", std::nullopt},          {"Dexx", std::nullopt},
        {"", std::nullopt},         {"Designedx", std::nullopt},     {"Projekt", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DescriptionState(c.text), c.state);
    }
}

TEST(NaturalLess, CodesInTheOrderPeopleReadThem) {
    const std::vector<std::string> ordered = {"A-7",  "A-30", "B-33", "E-4",  "E-17a", "E-18a",
                                              "P-1A", "P-1B", "P-4",  "P-8A", "P-9A",  "P-13"};
    for (std::size_t i = 0; i < ordered.size(); ++i)
        for (std::size_t j = 0; j < ordered.size(); ++j)
            EXPECT_EQ(NaturalLess(ordered[i], ordered[j]), i < j)
                << ordered[i] << " " << ordered[j];
}

// ---- summing --------------------------------------------------------------------------------

ScheduleEntry marking(const std::string& code, int state, double length, double perMetre,
                      double area) {
    ScheduleEntry e;
    e.kind = ScheduleKind::Marking;
    e.code = code;
    e.state = state;
    e.length = length;
    e.areaPerMetre = perMetre;
    e.area = area;
    return e;
}

ScheduleEntry counted(ScheduleKind kind, const std::string& code, int state,
                      const std::string& size = {}) {
    ScheduleEntry e;
    e.kind = kind;
    e.code = code;
    e.state = state;
    e.size = size;
    return e;
}

const ScheduleSection* section(const Schedule& s, ScheduleKind kind) {
    for (const ScheduleSection& section : s.sections)
        if (section.kind == kind) return &section;
    return nullptr;
}

TEST(BuildSchedule, SumsByCodeVariantAndStateWithTotalsPerUnit) {
    DrawingDescriptions d;
    d.entries = {
        marking("P-4", kStateDesigned, 30, 0.24, 7.2),
        marking("P-1A", kStateDesigned, 10, 0.04, 0.4),
        marking("P-4", kStateDesigned, 12.5, 0.24, 3.0),
        marking("P-4", kStateDeleted, 5, 0.24, 1.2),
    };
    ScheduleEntry arrow = counted(ScheduleKind::Arrow, "P-8A", kStateExisting, "Long");
    arrow.area = 1.59;
    d.entries.push_back(arrow);
    d.entries.push_back(arrow);
    arrow.size = "Short";
    arrow.area = 1.21;
    d.entries.push_back(arrow);
    d.entries.push_back(counted(ScheduleKind::Sign, "B-33", kStateDesigned, "Huge"));
    d.entries.push_back(counted(ScheduleKind::Sign, "B-33", kStateDesigned, "Large"));
    d.entries.push_back(counted(ScheduleKind::Sign, "A-7", kStateTemporary, "Huge"));
    d.entries.push_back(counted(ScheduleKind::Mounting, "Słupek", kStateDesigned));
    d.problems.push_back({0x2A1, kHorizontal, "Area is empty"});

    const Schedule s = BuildSchedule(d);
    EXPECT_EQ(s.counted, d.entries.size());
    ASSERT_EQ(s.problems.size(), 1u);
    // Sections in their fixed order, only those the drawing has.
    ASSERT_EQ(s.sections.size(), 4u);
    EXPECT_EQ(s.sections[0].kind, ScheduleKind::Marking);
    EXPECT_EQ(s.sections[1].kind, ScheduleKind::Arrow);
    EXPECT_EQ(s.sections[2].kind, ScheduleKind::Sign);
    EXPECT_EQ(s.sections[3].kind, ScheduleKind::Mounting);

    // Markings: P-1A before P-4, each as its area and its length.
    const ScheduleSection* markings = section(s, ScheduleKind::Marking);
    ASSERT_EQ(markings->rows.size(), 4u);
    EXPECT_EQ(markings->rows[0].symbol, "P-1A");
    const ScheduleRow& p4Area = markings->rows[2];
    const ScheduleRow& p4Length = markings->rows[3];
    EXPECT_EQ(p4Area.symbol, "P-4");
    EXPECT_EQ(p4Area.unit, ScheduleUnit::SquareMetres);
    EXPECT_DOUBLE_EQ(p4Area.quantities[kStateDesigned], 10.2);
    EXPECT_DOUBLE_EQ(p4Area.quantities[kStateDeleted], 1.2);
    EXPECT_DOUBLE_EQ(p4Area.total(), 11.4);
    EXPECT_EQ(p4Length.unit, ScheduleUnit::Metres);
    EXPECT_DOUBLE_EQ(p4Length.quantities[kStateDesigned], 42.5);
    ASSERT_EQ(markings->totals.size(), 2u);  // m² and m
    EXPECT_DOUBLE_EQ(markings->totals[0].total(), 11.8);
    EXPECT_DOUBLE_EQ(markings->totals[1].total(), 57.5);

    // Arrows: one row pair per form.
    const ScheduleSection* arrows = section(s, ScheduleKind::Arrow);
    ASSERT_EQ(arrows->rows.size(), 4u);
    EXPECT_EQ(arrows->rows[0].unit, ScheduleUnit::Pieces);
    EXPECT_DOUBLE_EQ(arrows->rows[0].quantities[kStateExisting], 2);
    EXPECT_DOUBLE_EQ(arrows->rows[1].quantities[kStateExisting], 3.18);

    // Signs: the sizes are rows of their own.
    const ScheduleSection* signs = section(s, ScheduleKind::Sign);
    ASSERT_EQ(signs->rows.size(), 3u);
    EXPECT_EQ(signs->rows[0].symbol, "A-7");
    ASSERT_EQ(signs->totals.size(), 1u);
    EXPECT_DOUBLE_EQ(signs->totals[0].quantities[kStateDesigned], 2);
    EXPECT_DOUBLE_EQ(signs->totals[0].quantities[kStateTemporary], 1);

    // The painted area: the markings' and the arrows' square metres.
    EXPECT_DOUBLE_EQ(s.paintedArea.quantities[kStateDesigned], 10.6);
    EXPECT_DOUBLE_EQ(s.paintedArea.quantities[kStateExisting], 4.39);
    EXPECT_DOUBLE_EQ(s.paintedArea.quantities[kStateDeleted], 1.2);
}

TEST(BuildSchedule, AMarkingGivenByItsSizeIsCountedToo) {
    DrawingDescriptions d;
    ScheduleEntry crossing = counted(ScheduleKind::Marking, "P-10", kStateDesigned, "4.0 x 7.0");
    crossing.area = 14;
    d.entries = {crossing, crossing};
    const Schedule s = BuildSchedule(d);
    ASSERT_EQ(s.sections.size(), 1u);
    const auto& rows = s.sections[0].rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].unit, ScheduleUnit::SquareMetres);
    EXPECT_DOUBLE_EQ(rows[0].total(), 28);
    EXPECT_EQ(rows[1].unit, ScheduleUnit::Pieces);
    EXPECT_DOUBLE_EQ(rows[1].total(), 2);
}

TEST(QuantityText, RoundsSumsAsTheyAreShown) {
    EXPECT_EQ(QuantityText(0.1 + 0.2, ScheduleUnit::SquareMetres), "0.30");
    // 1.005 is stored a hair below itself; a sum that lands there shows as its rounding.
    EXPECT_EQ(QuantityText(0.335 + 0.67, ScheduleUnit::Metres), "1.01");
    EXPECT_EQ(QuantityText(-0.0, ScheduleUnit::Metres), "0.00");
    EXPECT_EQ(QuantityText(3, ScheduleUnit::Pieces), "3");
    // The workbook's numbers are the shown ones.
    EXPECT_EQ(RoundedQuantity(0.1 + 0.2, ScheduleUnit::SquareMetres), 0.3);
    EXPECT_EQ(RoundedQuantity(0.335 + 0.67, ScheduleUnit::Metres), 1.01);
}

// ---- files ----------------------------------------------------------------------------------

Schedule smallSchedule() {
    DrawingDescriptions d;
    d.entries = {marking("P-4", kStateDesigned, 30, 0.24, 7.2)};
    ScheduleEntry plate = counted(ScheduleKind::Plate, "E-21", kStateDesigned);
    plate.text = "Parking \"P+R\"; 24h";
    d.entries.push_back(plate);
    // A code typed by hand that a spreadsheet would run as a formula.
    d.entries.push_back(counted(ScheduleKind::Sign, "=HYPERLINK(\"x\")", kStateDesigned));
    d.problems.push_back({0x1F, kVertical, "State \"Xyz\" is none of the states"});
    return BuildSchedule(d);
}

TEST(ScheduleCsv, SemicolonsDecimalCommasQuotingAndNoFormulas) {
    const std::string csv = ScheduleCsv(smallSchedule());
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBFLp.;Symbol;Opis;j.m.;Projektowane;", 0), 0u);
    EXPECT_NE(csv.find("\r\n1;P-4;Double continuous (0.24 m²/m);m²;7,20;0,00;0,00;0,00;7,20\r\n"),
              std::string::npos)
        << csv;
    // The plate text holds quotes and a semicolon.
    EXPECT_NE(csv.find(";\"Tablica „Parking \"\"P+R\"\"; 24h”\";szt.;1;"), std::string::npos)
        << csv;
    EXPECT_NE(csv.find(";\"'=HYPERLINK(\"\"x\"\")\";Znak pionowy;szt.;1;"), std::string::npos)
        << csv;
    EXPECT_EQ(csv.find(";=HYPERLINK"), std::string::npos);
    // The problems after an empty line.
    EXPECT_NE(
        csv.find("\r\n\r\nUchwyt;Blok;Błąd\r\n1F;P_Description_Vertical;\"State \"\"Xyz\"\" is "),
        std::string::npos)
        << csv;
}

TEST(ScheduleJson, EscapesTextsAndKeepsNumbersNumbers) {
    const std::string json = ScheduleJson(smallSchedule());
    EXPECT_NE(json.find("\"quantities\": [7.20, 0.00, 0.00, 0.00], \"total\": 7.20"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"description\": \"Tablica „Parking \\\"P+R\\\"; 24h”\""),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("{\"handle\": \"1F\", \"block\": \"P_Description_Vertical\""),
              std::string::npos);
    EXPECT_NE(json.find("\"counted\": 3"), std::string::npos);
}

TEST(ScheduleText, ControlCharactersAndBrokenUtf8NeverReachTheFiles) {
    DrawingDescriptions d;
    ScheduleEntry sign = counted(ScheduleKind::Sign, std::string("A-7\x01\xFF", 5), kStateDesigned);
    d.entries = {sign};
    const Schedule s = BuildSchedule(d);
    const std::string json = ScheduleJson(s);
    EXPECT_NE(json.find("\"symbol\": \"A-7\\u0001\xEF\xBF\xBD\""), std::string::npos) << json;
    EXPECT_NE(ScheduleText(s).find("A-7\x01\xEF\xBF\xBD"), std::string::npos);
}

// ---- reading a drawing ----------------------------------------------------------------------

class ReadDescriptionsTest : public ::testing::Test, protected test_support::HeadlessSession<> {
  protected:
    ReadDescriptionsTest() {
        startSession("", host::HostOptions{});
        for (const char* layer : {"Projekt", "Likwidacja"}) {
            auto record = std::make_unique<Layer>();
            record->name = layer;
            currentHost().addRecord("LAYER", std::move(record));
        }
        // The posts' blocks: the drawing compares their names by its own case rules.
        for (const char* block : {"Słupek", "Uchwyt_na_słupie"}) GetOrCreateBlock(block);
        settings = DefaultDrawingSettings();
        settings.designedLayer = "Projekt";
        settings.deletedLayer = "Likwidacja";
    }

    // A reference of the block with the attributes, in model space.
    ObjectId reference(const std::string& block, const std::map<std::string, std::string>& texts,
                       const std::string& layer = "0") {
        auto insert = std::make_unique<Insert>();
        insert->block = block;
        insert->layer = layer;
        const ObjectId id =
            currentHost().appendEntity(currentHost().modelSpace(), std::move(insert));
        for (const auto& [tag, text] : texts) {
            auto attribute = std::make_unique<Attrib>();
            attribute->tag = tag;
            attribute->text = text;
            currentHost().appendAttribute(id, std::move(attribute));
        }
        return id;
    }

    DrawingDescriptions read() {
        return ReadDescriptions(ModelSpaceEntities(), settings, {"Słupek", "Uchwyt_na_słupie"});
    }

    std::string problemOf(const DrawingDescriptions& d, ObjectId id) {
        for (const ScheduleProblem& p : d.problems)
            if (p.handle == id) return p.what;
        return "(none)";
    }

    DrawingSettings settings;
};

TEST_F(ReadDescriptionsTest, EachKindOfDescriptionAndThePosts) {
    const ObjectId line = reference(kHorizontal, {{"Symbol", "P-4"},
                                                  {"Length", "30.00"},
                                                  {"Area", "7.20"},
                                                  {"Area_of_rm", "0.24"},
                                                  {"State", "Desi."}});
    const ObjectId arrow =
        reference(kHorizontal,
                  {{"Symbol", "P-8A"}, {"Length", "Long"}, {"Area", "1.59"}, {"State", "Exis."}});
    const ObjectId areal =
        reference(kHorizontal,
                  {{"Symbol", "P-10"}, {"Length", "4 x 7"}, {"Area", "14,00"}, {"State", "Temp."}});
    const ObjectId sign = reference(kVertical, {{"Symbol", "A-7"},
                                                {"State", "Dele."},
                                                {"Size", "Large"},
                                                {"Irradiation", "II Generation"}});
    const ObjectId plate =
        reference(kVertical,
                  {{"Symbol", "E-21"}, {"State", "Desi"}, {"Size", ""}, {"Additional", "Parking"}});
    // A signal head's state is left empty: its layer tells it.
    const ObjectId head =
        reference(kLight, {{"Sygnalizator", "s_a1"}, {"State", ""}}, "Likwidacja");
    const ObjectId post = reference("SŁUPEK", {}, "Projekt");
    const ObjectId bracket = reference("Uchwyt_na_słupie", {}, "Likwidacja");
    reference("A-7", {{"Symbol", "not a description"}});  // a sign block itself: not counted

    const DrawingDescriptions d = read();
    EXPECT_TRUE(d.problems.empty()) << d.problems.front().what;
    ASSERT_EQ(d.entries.size(), 8u);
    std::map<ObjectId, ScheduleEntry> byId;
    for (const ScheduleEntry& e : d.entries) byId[e.handle] = e;

    EXPECT_EQ(byId[line].kind, ScheduleKind::Marking);
    EXPECT_DOUBLE_EQ(*byId[line].length, 30);
    EXPECT_DOUBLE_EQ(*byId[line].areaPerMetre, 0.24);
    EXPECT_DOUBLE_EQ(*byId[line].area, 7.2);
    EXPECT_EQ(byId[arrow].kind, ScheduleKind::Arrow);
    EXPECT_EQ(byId[arrow].size, "Long");
    EXPECT_EQ(byId[arrow].state, kStateExisting);
    EXPECT_EQ(byId[areal].kind, ScheduleKind::Marking);
    EXPECT_EQ(byId[areal].size, "4 x 7");
    EXPECT_FALSE(byId[areal].length);
    EXPECT_DOUBLE_EQ(*byId[areal].area, 14);
    EXPECT_EQ(byId[sign].kind, ScheduleKind::Sign);
    EXPECT_EQ(byId[sign].state, kStateDeleted);
    EXPECT_EQ(byId[sign].irradiation, "II Generation");
    EXPECT_EQ(byId[plate].kind, ScheduleKind::Plate);
    EXPECT_EQ(byId[plate].text, "Parking");
    EXPECT_EQ(byId[head].kind, ScheduleKind::SignalHead);
    EXPECT_EQ(byId[head].state, kStateDeleted);
    EXPECT_EQ(byId[post].kind, ScheduleKind::Mounting);
    EXPECT_EQ(byId[post].state, kStateDesigned);
    EXPECT_EQ(byId[bracket].state, kStateDeleted);
}

TEST_F(ReadDescriptionsTest, HandEditedDescriptionsAreListedWithWhatIsWrong) {
    const struct {
        const char* block;
        std::map<std::string, std::string> texts;
        const char* problem;
    } cases[] = {
        {kHorizontal,
         {{"Symbol", "P-4"},
          {"Length", "30"},
          {"Area", "abc"},
          {"Area_of_rm", "0.24"},
          {"State", "Desi."}},
         "Area \"abc\" is not a number of at least 0"},
        {kHorizontal,
         {{"Symbol", "P-4"}, {"Length", "30"}, {"Area_of_rm", "0.24"}, {"State", "Desi."}},
         "no attribute Area"},
        {kHorizontal,
         {{"Symbol", "P-1A"},
          {"Length", "12 m"},
          {"Area", "0.4"},
          {"Area_of_rm", "0.04"},
          {"State", "Desi."}},
         "Length \"12 m\" is not a number of at least 0"},
        {kHorizontal,
         {{"Symbol", "P-8A"}, {"Length", "Long"}, {"Area", "-1.59"}, {"State", "Desi."}},
         "Area \"-1.59\" is not a number of at least 0"},
        {kHorizontal, {{"Symbol", ""}, {"Area", "1"}, {"State", "Desi."}}, "Symbol is empty"},
        {kVertical,
         {{"Symbol", "A-7"}, {"State", "Projekt"}},
         "State \"Projekt\" is none of the states Designed, Templorary, Existing, Deleted"},
        {kVertical, {{"Symbol", "E-4"}, {"State", "Desi"}}, "no attribute Additional"},
        {kLight, {{"State", "Desi."}}, "no attribute Sygnalizator"},
        {kLight,
         {{"Sygnalizator", "s_a1"}, {"State", "?"}},
         "State \"?\" is none of the states Designed, Templorary, Existing, Deleted"},
    };
    std::vector<ObjectId> ids;
    for (const auto& c : cases) ids.push_back(reference(c.block, c.texts));
    const DrawingDescriptions d = read();
    EXPECT_TRUE(d.entries.empty());
    ASSERT_EQ(d.problems.size(), std::size(cases));
    for (std::size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(problemOf(d, ids[i]), cases[i].problem);
    }
    EXPECT_EQ(d.problems[0].block, kHorizontal);
    EXPECT_NE(ProblemText(d.problems[0]).find("handle " + HandleText(ids[0]) + " ("),
              std::string::npos);
}

TEST_F(ReadDescriptionsTest, TheSettingsNameTheBlocksAndTags) {
    settings.horizontalDescriptionBlock = "Opis_Poziomy";
    settings.horizontalAreaTag = "Pole";
    reference("Opis_Poziomy", {{"Symbol", "P-8C"}, {"Pole", "2.87"}, {"State", "Desi."}});
    reference(kHorizontal, {{"Symbol", "P-8C"}, {"Area", "2.87"}, {"State", "Desi."}});
    const DrawingDescriptions d = read();
    ASSERT_EQ(d.entries.size(), 1u);
    EXPECT_DOUBLE_EQ(*d.entries[0].area, 2.87);
}

}  // namespace
}  // namespace wendu
