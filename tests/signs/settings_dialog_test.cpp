// The macro "Ustawienia": the settings record as a dialog. What OK stores, what it refuses
// (and that the dialog stays open with the drawing unchanged), and Cancel.
#include "signs/settings_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "core/host.h"
#include "drawing/drawing_services.h"
#include "host/session/headless_host.h"
#include "records/drawing_settings.h"
#include "tests/support/headless_session.h"

namespace wendu {
namespace {

class SettingsDialogMacro : public ::testing::Test, protected test_support::HeadlessSession<> {
  protected:
    void run(const std::string& dialogLines) {
        startSession("_-vbarun\nUstawienia\n" + dialogLines, host::HostOptions{});
        host->registerMacro(kSettingsMacro, &SettingsMacro);
        ASSERT_TRUE(host->runCommands()) << host->error() << out.str();
    }
    bool recordStored() {
        const ObjectId dictionary = GetOrCreateDictionary(kSettingsDictionary);
        ObjectId entry = 0;
        return currentHost().dictionaryEntry(dictionary, kSettingsEntry, entry) == kDbOk;
    }
};

TEST_F(SettingsDialogMacro, OkStoresTheTypedValuesAndMakesTheStateLayers) {
    run("Layer of the state Deleted = Likwidacja\n"
        "Unit factor = 0,002\n"
        "Group the elements of each drawing step = off\n"
        "Horizontal description: tag of the area = Pole\n"
        "Spare number = -7\n"
        "press OK\n");
    EXPECT_NE(out.str().find("Layer \"Likwidacja\" made."), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("Drawing settings written."), std::string::npos);
    DrawingSettings expected = DefaultDrawingSettings();
    expected.deletedLayer = "Likwidacja";
    expected.unitFactor = 0.002;
    expected.groupElements = false;
    expected.horizontalAreaTag = "Pole";
    expected.spareNumber = -7;
    EXPECT_EQ(ReadDrawingSettings(), expected);
    ObjectId layer = 0;
    EXPECT_EQ(FindLayer("Likwidacja", layer), kDbOk);
}

TEST_F(SettingsDialogMacro, ARefusedValueIsExplainedAndTheDialogStaysOpen) {
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"Unit factor = 0", "The value must be a number greater than 0. (Unit factor)"},
        {"Scale factor of signs = two",
         "The value must be a number greater than 0. (Scale factor of signs)"},
        {"Vertical description: tag of the size = Wiel kosc",
         "An attribute tag must not contain spaces. (Vertical description: tag of the size)"},
        {"Layer of the state Designed = a<b", "A name must not be longer than 255 characters"},
        {"Spare number = 40000",
         "The value must be a whole number from -32768 to 32767. (Spare number)"},
        {"Description block of traffic signals = ",
         "The value must not be empty. (Description block of traffic signals)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The refused OK, then Cancel: nothing is written.
        run(std::string(c.line) + "\npress OK\npress Cancel\n");
        EXPECT_NE(out.str().find(std::string("[Ustawienia] ") + c.message), std::string::npos)
            << out.str();
        EXPECT_EQ(out.str().find("Drawing settings written."), std::string::npos);
        EXPECT_FALSE(recordStored());
    }
}

TEST_F(SettingsDialogMacro, ARefusedValueCorrectedIsStored) {
    run("Unit factor = -1\npress OK\nUnit factor = 0.01\npress OK\n");
    EXPECT_EQ(ReadDrawingSettings().unitFactor, 0.01);
}

}  // namespace
}  // namespace wendu
