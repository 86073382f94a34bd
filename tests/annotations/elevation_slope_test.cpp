// Elevation markers and slopes: the slope text on its own, then the commands "Koty" and
// "Spadek" of the command table in the headless host against the installation folder of the
// repository (its elevation markers and slope symbol), driven by script answers (dialog lines
// and picks) and read back from the saved drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "annotations/elevation_markers.h"
#include "annotations/slope.h"
#include "core/command_table.h"
#include "core/install_paths.h"
#include "host/database/database.h"
#include "host/dxf/dxf_reader.h"
#include "host/dxf/dxf_writer.h"
#include "host/session/headless_host.h"
#include "tests/support/headless_session.h"

namespace wendu {
namespace {

constexpr double kEps = 1e-9;
const std::string kData = std::string(WENDU_SOURCE_DIR) + "/data";

double degrees(double radians) {
    return radians * 180 / std::numbers::pi;
}

// ---- the slope text --------------------------------------------------------------------------

TEST(SlopeText, IsARatioOrAPercentageAndKeepsItsLabelAsTyped) {
    struct Case {
        const char* text;
        double slope;
        const char* label;
    } cases[] = {
        {"1:20", 0.05, "1:20"},
        {" 1 : 20 ", 0.05, " 1 : 20 "},  // pieces trimmed, the label as typed
        {"1,5:100", 0.015, "1,5:100"},   // a comma is a decimal point
        {"12%", 0.12, "12%"},
        {"5", 0.05, "5%"},
        {"2.5%", 0.025, "2.5%"},
        {",5%", 0.005, ",5%"},
        {".5", 0.005, ".5%"},
        {"abc", 0, "abc%"},         // no number at the start: a horizontal line
        {"-3%", 0, "-3%"},          // a sign is no digit
        {"1:2:3", 0.01, "1:2:3%"},  // not two pieces: read as a percentage
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<SlopeValue> value = ParseSlopeText(c.text);
        ASSERT_TRUE(value);
        EXPECT_NEAR(value->slope, c.slope, 1e-15);
        EXPECT_EQ(value->label, c.label);
    }
}

TEST(SlopeText, ARatioOverZeroOrAnEndlessSlopeIsRefused) {
    struct Case {
        std::string text;
        SlopeRefusal why;
    } cases[] = {
        {"3:0", SlopeRefusal::ZeroDivisor},
        {"1:0,0", SlopeRefusal::ZeroDivisor},
        {"1:x", SlopeRefusal::ZeroDivisor},  // no number is 0
        {"1" + std::string(400, '0') + "%", SlopeRefusal::NotFinite},
        {"1" + std::string(300, '0') + ":0." + std::string(300, '0') + "1",
         SlopeRefusal::NotFinite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SlopeRefusal why = SlopeRefusal::None;
        EXPECT_FALSE(ParseSlopeText(c.text, &why));
        EXPECT_EQ(why, c.why);
    }
}

// ---- the commands in a drawing ---------------------------------------------------------------

struct Marker {
    std::string block;
    Vec3 position;
    Vec3 scale;
    double rotation;  // degrees
    std::map<std::string, std::string> attributes;
};

class SurveyCommands : public ::testing::Test, protected test_support::HeadlessSession<> {
  protected:
    SurveyCommands() {
        RememberedElevation() = ElevationMemory{};
        RememberedSlope() = SlopeMemory{};
        newDrawing();
    }

    // Runs the script on the current drawing (kept from run to run). False when a line of it
    // did not answer its question.
    bool run(const std::string& script) {
        host::HostOptions options;
        options.installDir = kData;
        attachHost(script, options);
        if (!addCommands({"Koty", "Spadek"})) return false;
        const bool ok = host->runCommands();
        saved = std::make_unique<host::Database>();
        auto read = host::readDxf(host::writeDxf(*db), *saved);
        EXPECT_TRUE(read.ok) << read.error;
        return ok;
    }
    void runOk(const std::string& script) {
        ASSERT_TRUE(run(script)) << host->error() << out.str();
    }

    std::vector<const Entity*> model() const {
        std::vector<const Entity*> out;
        for (Handle h : saved->getAs<BlockRecord>(saved->modelSpace())->entities)
            out.push_back(saved->getAs<Entity>(h));
        return out;
    }
    std::vector<Marker> inserts() const {
        std::vector<Marker> out;
        for (const Entity* e : model())
            if (auto* insert = dynamic_cast<const Insert*>(e)) {
                Marker m{insert->block, insert->position, insert->scale, insert->rotation, {}};
                for (Handle h : insert->attribs)
                    m.attributes[saved->getAs<Attrib>(h)->tag] = saved->getAs<Attrib>(h)->text;
                out.push_back(m);
            }
        return out;
    }
    std::vector<const Line*> lines() const {
        std::vector<const Line*> out;
        for (const Entity* e : model())
            if (auto* line = dynamic_cast<const Line*>(e)) out.push_back(line);
        return out;
    }

    std::unique_ptr<host::Database> saved;
};

void expectPoint(const Vec3& actual, double x, double y) {
    EXPECT_NEAR(actual.x, x, kEps);
    EXPECT_NEAR(actual.y, y, kEps);
}

// ---- elevation markers -----------------------------------------------------------------------

TEST_F(SurveyCommands, EachPickedPointGetsTheMarkerWithItsSignedHeight) {
    struct Case {
        const char* accuracy;
        const char* point;
        double x, y;
        const char* text;
    } cases[] = {
        {"0.0", "5,2.34", 5, 2.34, "+ 2.3"},
        {"0", "1,-0.0000005", 1, -5e-7, "+ 0"},  // above -1e-6: no minus sign
        {"0.00", "-3,-2", -3, -2, "- 2.00"},
        {"0.00", "0,1234.567", 0, 1234.567, "+ 1234.57"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        newDrawing();
        runOk(std::string("Koty\nMarker = Kota1\n") + c.accuracy +
              " = on\nText size = 2\npress Draw\n" + c.point + "\n\n");
        const std::vector<Marker> drawn = inserts();
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].block, "Kota1");
        expectPoint(drawn[0].position, c.x, c.y);
        EXPECT_EQ(drawn[0].scale, (Vec3{2, 2, 2}));
        EXPECT_EQ(drawn[0].rotation, 0);
        EXPECT_EQ(drawn[0].attributes, (std::map<std::string, std::string>{{"Poziom", c.text}}));
    }
}

TEST_F(SurveyCommands, TheHeightIsTheYOfTheUserCoordinateSystem) {
    // The user system's origin at world (100, 50): a point typed as (2, 3.5) lies at world
    // (102, 53.5) and is 3.5 high.
    runOk("UCS\n100,50\n\nKoty\nMarker = Kota2\n0.0 = on\npress Draw\n2,3.5\n4,-1\n\n");
    const std::vector<Marker> drawn = inserts();
    ASSERT_EQ(drawn.size(), 2u);
    expectPoint(drawn[0].position, 102, 53.5);
    EXPECT_EQ(drawn[0].attributes.at("Poziom"), "+ 3.5");
    expectPoint(drawn[1].position, 104, 49);
    EXPECT_EQ(drawn[1].attributes.at("Poziom"), "- 1.0");
}

TEST_F(SurveyCommands, TheDialogRemembersWhatWasDrawnAndNothingThatWasClosed) {
    // At first no marker is chosen: Draw stops without drawing.
    runOk("Koty\npress Draw\n");
    EXPECT_NE(out.str().find("\"Marker\" = (none)"), std::string::npos) << out.str();
    EXPECT_TRUE(inserts().empty());

    runOk("Koty\nMarker = Kota2\n0.00 = on\nText size = 3\npress Draw\n1,1\n\n");
    EXPECT_EQ(RememberedElevation().accuracy, kAccuracyHundredths);
    EXPECT_EQ(RememberedElevation().textSize, 3);

    // Closing after changes keeps the memory as it was; the next opening shows it.
    runOk("Koty\nMarker = Kota1\n0 = on\nText size = 5\npress Close\n");
    EXPECT_EQ(inserts().size(), 1u);
    runOk("Koty\npress Draw\n2,2\n\n");
    EXPECT_NE(out.str().find("\"Marker\" = Kota2"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("\"Text size\" = 3"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("\"0.00\" = on"), std::string::npos) << out.str();
    const std::vector<Marker> drawn = inserts();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].block, "Kota2");
    EXPECT_EQ(drawn[1].scale, (Vec3{3, 3, 3}));
    EXPECT_EQ(drawn[1].attributes.at("Poziom"), "+ 2.00");
}

TEST_F(SurveyCommands, TheAccuracyButtonsAreOneChoice) {
    runOk("Koty\nMarker = Kota1\n0.0 = on\n0.00 = on\n0.00 = off\npress Draw\n1,1.239\n\n");
    ASSERT_EQ(inserts().size(), 1u);
    EXPECT_EQ(inserts()[0].attributes.at("Poziom"), "+ 1.24");
}

TEST_F(SurveyCommands, ATextSizeOutsideItsRangeIsRefusedAndZeroDrawsNothing) {
    for (const char* size : {"-1", "10001", "big"}) {
        SCOPED_TRACE(size);
        runOk(std::string("Koty\nMarker = Kota1\nText size = ") + size +
              "\npress Draw\npress Close\n");
        EXPECT_NE(out.str().find("Enter a number from 0 to 10000"), std::string::npos) << out.str();
        EXPECT_TRUE(inserts().empty());
    }
    runOk("Koty\nMarker = Kota1\nText size = 0\npress Draw\n");
    EXPECT_NE(out.str().find("\nText size 0: nothing to draw"), std::string::npos) << out.str();
    EXPECT_TRUE(model().empty());
}

// ---- slopes ----------------------------------------------------------------------------------

struct SlopeCase {
    const char* name;
    const char* first;
    const char* second;
    std::string dialog;  // lines before Draw
    Vec3 end;            // of the line; it starts at the first point
    Vec3 symbol;         // insertion point of the symbol
    double rotation;     // of the symbol, degrees
    const char* label;
};

TEST_F(SurveyCommands, TheSlopeLineRunsFromTheFirstPointWithTheSymbolAtItsMiddle) {
    const double rising = degrees(std::atan2(0.3, 6));
    const SlopeCase cases[] = {
        {"measured slope kept", "0,0", "10,0.5", "", {12, 0.6, 0}, {6, 0.3, 0}, rising, "5%"},
        {"towards -x: the symbol turned to the first point",
         "0,0",
         "-10,0.5",
         "",
         {-8, 0.4, 0},
         {-4, 0.2, 0},
         360 - degrees(std::atan2(0.2, 4)),
         "5%"},
        {"falling, a ratio typed",
         "0,0",
         "10,-0.5",
         "Slope height = 1:20\n",
         {12, -0.6, 0},
         {6, -0.3, 0},
         360 - rising,
         "1:20"},
        {"a percentage and a length typed",
         "2,1",
         "5,4",
         "Slope height = 12%\n"
         "Horizontal distance = 50\n",
         {52, 7, 0},
         {27, 4, 0},
         degrees(std::atan2(3, 25)),
         "12%"},
        {"digits alone",
         "0,0",
         "10,0.5",
         "Slope height = 5\n",
         {12, 0.6, 0},
         {6, 0.3, 0},
         rising,
         "5%"},
        {"a letter first: horizontal",
         "0,0",
         "10,0.5",
         "Slope height = ok\n",
         {12, 0, 0},
         {6, 0, 0},
         0,
         "ok%"},
        {"a fractional percentage with a comma",
         "0,0",
         "-10,-0.5",
         "Slope height = ,5%\n",
         {-8, -0.04, 0},
         {-4, -0.02, 0},
         degrees(std::atan2(0.02, 4)),
         ",5%"},
    };
    for (const SlopeCase& c : cases) {
        SCOPED_TRACE(c.name);
        newDrawing();
        runOk(std::string("Spadek\n") + c.first + "\n" + c.second + "\n" + c.dialog +
              "press Draw\n");
        const std::vector<const Line*> drawn = lines();
        ASSERT_EQ(drawn.size(), 1u);
        Vec3 start;
        {
            const std::string first = c.first;
            const std::size_t comma = first.find(',');
            start = {std::stod(first.substr(0, comma)), std::stod(first.substr(comma + 1)), 0};
        }
        expectPoint(drawn[0]->start, start.x, start.y);
        expectPoint(drawn[0]->end, c.end.x, c.end.y);
        const std::vector<Marker> symbols = inserts();
        ASSERT_EQ(symbols.size(), 1u);
        EXPECT_EQ(symbols[0].block, "Spadek");
        expectPoint(symbols[0].position, c.symbol.x, c.symbol.y);
        EXPECT_NEAR(symbols[0].rotation, c.rotation, 1e-9);
        EXPECT_EQ(symbols[0].scale, (Vec3{1, 1, 1}));
        EXPECT_EQ(symbols[0].attributes, (std::map<std::string, std::string>{{"Spadek", c.label}}));
    }
}

TEST_F(SurveyCommands, TheDialogOffersTheMeasurementAndKeepsOnlyTheSymbolSize) {
    runOk("Spadek\n0,0\n10,0.5\nSymbol size = 2.5\npress Draw\n");
    EXPECT_NE(out.str().find("\"Slope height\" = 5%"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("\"Horizontal distance\" = 12"), std::string::npos) << out.str();
    ASSERT_EQ(inserts().size(), 1u);
    EXPECT_EQ(inserts()[0].scale, (Vec3{2.5, 2.5, 2.5}));

    // The next run measures afresh; Close stores the fields and draws nothing.
    runOk("Spadek\n0,0\n-3,1\nSymbol size = 4\npress Close\n");
    EXPECT_NE(out.str().find("\"Slope height\" = 33%"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("\"Horizontal distance\" = 0"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("\"Symbol size\" = 2.5"), std::string::npos) << out.str();
    EXPECT_EQ(lines().size(), 1u);
    EXPECT_EQ(RememberedSlope().symbolSize, 4);
}

TEST_F(SurveyCommands, ASlopeWithoutDirectionOrSizeIsReportedAndNothingIsDrawn) {
    struct Case {
        const char* name;
        std::string script;
        const char* message;
    } cases[] = {
        {"second point level with the first", "Spadek\n0,0\n10,0\n", "\nSlope direction not set"},
        {"second point straight above the first", "Spadek\n3,0\n3,2\n",
         "\nThe second point is straight above or below the first"},
        {"a ratio over zero", "Spadek\n0,0\n10,1\nSlope height = 1:0\npress Draw\n",
         "\nSlope \"1:0\": the second number is 0"},
        {"horizontal distance 0", "Spadek\n0,0\n-3,1\npress Draw\n",
         "\nHorizontal distance 0: nothing to draw"},
        {"symbol size 0", "Spadek\n0,0\n10,1\nSymbol size = 0\npress Draw\n",
         "\nSymbol size 0: nothing to draw"},
        {"an endless slope",
         "Spadek\n0,0\n10,1\nSlope height = 1" + std::string(400, '0') + "%\npress Draw\n",
         "is too steep to draw"},
        {"closed", "Spadek\n0,0\n10,1\npress Close\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newDrawing();
        runOk(c.script);
        EXPECT_NE(out.str().find(c.message), std::string::npos) << out.str();
        EXPECT_TRUE(model().empty());
    }
}

TEST_F(SurveyCommands, TheSlopeDialogRefusesADistanceOutsideItsRange) {
    for (const char* distance : {"-1", "100001", "far"}) {
        SCOPED_TRACE(distance);
        newDrawing();
        runOk(std::string("Spadek\n0,0\n10,1\nHorizontal distance = ") + distance +
              "\npress Draw\npress Close\n");
        EXPECT_NE(out.str().find("Enter a number from 0 to 100000"), std::string::npos)
            << out.str();
        EXPECT_TRUE(model().empty());
    }
}

}  // namespace
}  // namespace wendu
