#include "records/drawing_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/entry_point.h"
#include "core/install_paths.h"
#include "drawing/block_library.h"
#include "records/description_block.h"
#include "host/database/database.h"
#include "host/dxf/dxf_reader.h"
#include "host/dxf/dxf_writer.h"
#include "host/session/headless_host.h"
#include "signs/catalogue_roots.h"
#include "records/dialog_memory.h"
#include "records/object_states.h"
#include "signs/settings_command.h"
#include "signs/sign_catalogue.h"

namespace wendu {
namespace {

namespace fs = std::filesystem;
using host::Database;
using host::TableId;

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

    // The settings dictionary and its object, 0 when missing.
    ObjectId settingsDictionary() const {
        const DictionaryEntry* e = db.getAs<Dictionary>(db.rootDictionary())->find("S_Znaki");
        return e ? e->value : 0;
    }
    ObjectId settingsObject() const {
        auto* dictionary = db.getAs<Dictionary>(settingsDictionary());
        const DictionaryEntry* e = dictionary ? dictionary->find("Przeznaczenie") : nullptr;
        return e ? e->value : 0;
    }
    // Stores a settings object carrying `data` as its extended data.
    void storeRecord(const XDataList& data) {
        ObjectId dictionary = GetOrCreateDictionary("S_Znaki");
        ObjectId object = currentHost().addObject(dictionary, std::make_unique<XRecord>());
        currentHost().setDictionaryEntry(dictionary, "Przeznaczenie", object);
        if (!data.empty()) {
            ASSERT_TRUE(SetXData(object, data));
        }
    }

    Database db;
    host::ScriptSource source;
    std::ostringstream out;
    host::HeadlessHost host;
};

std::string lines(const std::vector<std::string>& answers) {
    std::string text;
    for (const std::string& a : answers) text += a + "\n";
    return text;
}

// One answer for every question of the settings command, each differing from its default,
// and the record they give.
const std::vector<std::string> kAnswers = {
    "Projekt",
    "Tymczasowe",
    "Usuniete",
    "Istniejace",
    "1.5",
    "uwagi do planu",
    "0.5",
    "No",
    "0.002",
    "2.5",
    "-7",
    "OPIS_V",
    "OPIS_H",
    "OPIS_S",
    "SYM",
    "STAN",
    "ROZMIAR",
    "FOLIA",
    "DODATEK",
    "SYMBOL_P",
    "DLUGOSC",
    "POLE",
    "STAN_P",
    "POLE_MB",
    "SYGNALIZATOR_X",
    "STAN_S",
    "GRUPA",
    "GRUPA_OBSL",
    "TYP",
    "SREDNICA",
    "ZRODLO",
};

DrawingSettings answeredSettings() {
    DrawingSettings s;
    s.designedLayer = "Projekt";
    s.temporaryLayer = "Tymczasowe";
    s.deletedLayer = "Usuniete";
    s.existingLayer = "Istniejace";
    s.mountingFactor = 1.5;
    s.spareText = "uwagi do planu";
    s.descriptionScale = 0.5;
    s.groupElements = false;
    s.unitFactor = 0.002;
    s.signFactor = 2.5;
    s.spareNumber = -7;
    s.verticalDescriptionBlock = "OPIS_V";
    s.horizontalDescriptionBlock = "OPIS_H";
    s.signalDescriptionBlock = "OPIS_S";
    s.verticalSymbolTag = "SYM";
    s.verticalStateTag = "STAN";
    s.verticalSizeTag = "ROZMIAR";
    s.verticalIrradiationTag = "FOLIA";
    s.horizontalAdditionalTag = "DODATEK";
    s.horizontalSymbolTag = "SYMBOL_P";
    s.horizontalLengthTag = "DLUGOSC";
    s.horizontalAreaTag = "POLE";
    s.horizontalStateTag = "STAN_P";
    s.horizontalAreaPerMetreTag = "POLE_MB";
    s.signalTag = "SYGNALIZATOR_X";
    s.signalStateTag = "STAN_S";
    s.signalGroupTag = "GRUPA";
    s.signalAttendedGroupTag = "GRUPA_OBSL";
    s.signalLightTypeTag = "TYP";
    s.signalLensDiameterTag = "SREDNICA";
    s.signalLightSourceTag = "ZRODLO";
    return s;
}

// The record in the layout of the drawing: group codes and values after the application name.
const XDataList kAnsweredRecord = {
    {1001, "Wendu"},
    {1000, "Projekt"},
    {1000, "Tymczasowe"},
    {1000, "Usuniete"},
    {1000, "Istniejace"},
    {1040, "1.5"},
    {1000, "uwagi do planu"},
    {1040, "0.5"},
    {1000, "False"},
    {1040, "0.002"},
    {1040, "2.5"},
    {1070, "-7"},
    {1000, "OPIS_V"},
    {1000, "OPIS_H"},
    {1000, "OPIS_S"},
    {1000, "SYM"},
    {1000, "STAN"},
    {1000, "ROZMIAR"},
    {1000, "FOLIA"},
    {1000, "DODATEK"},
    {1000, "SYMBOL_P"},
    {1000, "DLUGOSC"},
    {1000, "POLE"},
    {1000, "STAN_P"},
    {1000, "POLE_MB"},
    {1000, "SYGNALIZATOR_X"},
    {1000, "STAN_S"},
    {1000, "GRUPA"},
    {1000, "GRUPA_OBSL"},
    {1000, "TYP"},
    {1000, "SREDNICA"},
    {1000, "ZRODLO"},
};

// ---- reading -------------------------------------------------------------------------------

TEST(DrawingSettingsRead, DefaultsWithoutTheRecordAndAnEmptyDictionaryAfterwards) {
    DrawingSettings expected;
    expected.verticalDescriptionBlock = "P_Description_Vertical";
    expected.horizontalDescriptionBlock = "P_Description_Horizontal";
    expected.signalDescriptionBlock = "P_Description_Light";
    expected.verticalSymbolTag = "Symbol";
    expected.verticalStateTag = "State";
    expected.verticalSizeTag = "Size";
    expected.verticalIrradiationTag = "Irradiation";
    expected.horizontalAdditionalTag = "Additional";
    expected.horizontalSymbolTag = "Symbol";
    expected.horizontalLengthTag = "Length";
    expected.horizontalAreaTag = "Area";
    expected.horizontalStateTag = "State";
    expected.horizontalAreaPerMetreTag = "Area_of_rm";
    expected.signalTag = "Sygnalizator";
    expected.signalStateTag = "State";
    expected.signalGroupTag = "Sygnalization_group";
    expected.signalAttendedGroupTag = "Attended_group";
    expected.signalLightTypeTag = "Light_type";
    expected.signalLensDiameterTag = "Lens_diameter";
    expected.signalLightSourceTag = "Light_source";
    EXPECT_EQ(DefaultDrawingSettings(), expected);

    struct Case {
        const char* name;
        bool dictionary, object;
        XDataList data;
    } cases[] = {
        {"no dictionary", false, false, {}},
        {"empty dictionary", true, false, {}},
        {"object without extended data", true, true, {}},
        {"extended data of another application", true, true, {{1001, "OTHER"}, {1000, "P"}}},
    };
    for (const Case& c : cases) {
        Session s;
        if (c.object) s.storeRecord(c.data);
        if (c.dictionary && !c.object) GetOrCreateDictionary("S_Znaki");

        const DrawingSettings read = ReadDrawingSettings();
        EXPECT_EQ(read, expected) << c.name;
        EXPECT_EQ(read.designedLayer, "0") << c.name;
        EXPECT_TRUE(read.groupElements) << c.name;
        EXPECT_EQ(read.unitFactor, 0.001) << c.name;
        ASSERT_NE(s.settingsDictionary(), 0u) << c.name;
        if (!c.object) {
            EXPECT_TRUE(s.db.getAs<Dictionary>(s.settingsDictionary())->entries.empty()) << c.name;
        }
    }
}

TEST(DrawingSettingsRead, GroupingTextShortListsAndItemsOfTheWrongKind) {
    struct Case {
        const char* name;
        Tags items;  // after the application name
        bool grouping;
        double mountingFactor;
        std::int16_t spareNumber;
        std::string existingLayer;
    } cases[] = {
        {"False",
         {{1000, "A"},
          {1000, "B"},
          {1000, "C"},
          {1000, "D"},
          {1040, "3"},
          {1000, "x"},
          {1040, "1"},
          {1000, "False"}},
         false,
         3,
         2,
         "D"},
        {"capitals",
         {{1000, "A"},
          {1000, "B"},
          {1000, "C"},
          {1000, "D"},
          {1040, "3"},
          {1000, "x"},
          {1040, "1"},
          {1000, "FALSE"}},
         false,
         3,
         2,
         "D"},
        {"mixed",
         {{1000, "A"},
          {1000, "B"},
          {1000, "C"},
          {1000, "D"},
          {1040, "3"},
          {1000, "x"},
          {1040, "1"},
          {1000, "fAlSe"}},
         false,
         3,
         2,
         "D"},
        {"0 leaves grouping on",
         {{1000, "A"},
          {1000, "B"},
          {1000, "C"},
          {1000, "D"},
          {1040, "3"},
          {1000, "x"},
          {1040, "1"},
          {1000, "0"}},
         true,
         3,
         2,
         "D"},
        {"longer text",
         {{1000, "A"},
          {1000, "B"},
          {1000, "C"},
          {1000, "D"},
          {1040, "3"},
          {1000, "x"},
          {1040, "1"},
          {1000, "Falsely"}},
         true,
         3,
         2,
         "D"},
        {"three items", {{1000, "A"}, {1000, "B"}, {1000, "C"}}, true, 1, 2, "0"},
        {"wrong kinds keep defaults",
         {{1000, "A"},
          {1000, "B"},
          {1000, "C"},
          {1040, "4"},
          {1000, "3"},
          {1000, "x"},
          {1040, "1"},
          {1040, "0"},
          {1040, "0.002"},
          {1040, "1"},
          {1000, "9"}},
         true,
         1,
         2,
         "0"},
        {"16-bit integer",
         {{1000, "A"},
          {1000, "B"},
          {1000, "C"},
          {1000, "D"},
          {1040, "3"},
          {1000, "x"},
          {1040, "1"},
          {1000, "True"},
          {1040, "0.001"},
          {1040, "1"},
          {1070, "-32768"}},
         true,
         3,
         -32768,
         "D"},
        {"out of range integer",
         {{1000, "A"},
          {1000, "B"},
          {1000, "C"},
          {1000, "D"},
          {1040, "3"},
          {1000, "x"},
          {1040, "1"},
          {1000, "True"},
          {1040, "0.001"},
          {1040, "1"},
          {1070, "40000"}},
         true,
         3,
         2,
         "D"},
    };
    for (const Case& c : cases) {
        Session s;
        XDataList data{{1001, "Wendu"}};
        data.insert(data.end(), c.items.begin(), c.items.end());
        s.storeRecord(data);
        const DrawingSettings read = ReadDrawingSettings();
        EXPECT_EQ(read.groupElements, c.grouping) << c.name;
        EXPECT_EQ(read.mountingFactor, c.mountingFactor) << c.name;
        EXPECT_EQ(read.spareNumber, c.spareNumber) << c.name;
        EXPECT_EQ(read.designedLayer, "A") << c.name;
        EXPECT_EQ(read.deletedLayer, "C") << c.name;
        EXPECT_EQ(read.existingLayer, c.existingLayer) << c.name;
        // Positions not in the list keep their defaults.
        EXPECT_EQ(read.horizontalDescriptionBlock, "P_Description_Horizontal") << c.name;
    }
}

// ---- the settings command ----------------------------------------------------------------

TEST(DrawingSettingsCommand, WritesTheRecordLayoutAndMakesTheStateLayers) {
    Session s(lines(kAnswers));
    SettingsCommand();

    ASSERT_NE(s.settingsObject(), 0u);
    EXPECT_NE(s.db.getAs<XRecord>(s.settingsObject()), nullptr);
    auto data = GetXData(s.settingsObject(), "Wendu");
    ASSERT_TRUE(data);
    EXPECT_EQ(*data, kAnsweredRecord);
    EXPECT_EQ(ReadDrawingSettings(), answeredSettings());
    for (const char* layer : {"Projekt", "Tymczasowe", "Usuniete", "Istniejace"})
        EXPECT_NE(s.db.record<Layer>(TableId::Layer, layer), nullptr) << layer;
    EXPECT_NE(s.out.str().find("Drawing settings written."), std::string::npos) << s.out.str();
    // The prompts follow the record and show the current values.
    EXPECT_NE(s.out.str().find("Layer of the state Templorary <0>: "), std::string::npos);
    EXPECT_NE(s.out.str().find("Unit factor <0.001>: "), std::string::npos);
    EXPECT_NE(s.out.str().find("[Yes/No] <Yes>: "), std::string::npos);
    EXPECT_NE(s.out.str().find("Spare number <2>: "), std::string::npos);
}

TEST(DrawingSettingsCommand, EnterKeepsRefusedAnswersAreAskedAgainEscapeWritesNothing) {
    // Enter for every question keeps a stored record as it is.
    {
        Session s(lines(std::vector<std::string>(31, "")));
        s.storeRecord(kAnsweredRecord);
        SettingsCommand();
        EXPECT_EQ(*GetXData(s.settingsObject(), "Wendu"), kAnsweredRecord);
    }
    // Refused answers are asked again: a factor of 0 or below, a number outside the 16-bit
    // range, a block name with "*".
    {
        std::vector<std::string> answers(4, "");          // positions 1 to 4
        answers.insert(answers.end(), {"0", "-2", "4"});  // 5
        answers.insert(answers.end(), 5, "");             // 6 to 10
        answers.insert(answers.end(), {"40000", "12"});   // 11
        answers.insert(answers.end(), {"A*B", "AB"});     // 12
        answers.insert(answers.end(), 19, "");            // 13 to 31
        Session s(lines(answers));
        SettingsCommand();
        const DrawingSettings read = ReadDrawingSettings();
        EXPECT_EQ(read.mountingFactor, 4);
        EXPECT_EQ(read.spareNumber, 12);
        EXPECT_EQ(read.verticalDescriptionBlock, "AB");
        EXPECT_EQ(read.horizontalDescriptionBlock, "P_Description_Horizontal");
        EXPECT_NE(s.out.str().find("greater than 0"), std::string::npos);
        EXPECT_NE(s.out.str().find("-32768 to 32767"), std::string::npos);
        EXPECT_NE(s.out.str().find("Drawing settings written."), std::string::npos);
    }
    // Escape half-way: no record, no layers.
    {
        Session s("Projekt\nTymczasowe\n*cancel*\n");
        SettingsCommand();
        EXPECT_EQ(s.settingsObject(), 0u);
        EXPECT_EQ(s.db.record<Layer>(TableId::Layer, "Projekt"), nullptr);
    }
}

TEST(DrawingSettingsCommand, TheRecordSurvivesSavingAndReading) {
    std::string saved;
    {
        Session s(lines(kAnswers));
        SettingsCommand();
        saved = host::writeDxf(s.db);
    }
    Database read;
    host::ReadResult result = host::readDxf(saved, read);
    ASSERT_TRUE(result.ok) << result.error;
    Session s(std::move(read), "", "");
    ASSERT_NE(s.settingsObject(), 0u);
    EXPECT_EQ(*GetXData(s.settingsObject(), "Wendu"), kAnsweredRecord);
    const DrawingSettings settings = ReadDrawingSettings();
    EXPECT_EQ(settings, answeredSettings());
    EXPECT_EQ(ScaleClassOf(settings.unitFactor), 1);
    EXPECT_EQ(HorizontalDescriptionBlockName(), "OPIS_H");
    EXPECT_EQ(StateLayer(settings, "Deleted"), "Usuniete");
}

// ---- object states -------------------------------------------------------------------------

TEST(ObjectStates, TextsInOrderAndTheLayerOfEach) {
    DrawingSettings settings;
    settings.designedLayer = "P";
    settings.temporaryLayer = "T";
    settings.deletedLayer = "D";
    settings.existingLayer = "E";
    struct Case {
        int index;
        const char* text;
        const char* layer;
    } cases[] = {
        {0, "Designed", "P"}, {1, "Templorary", "T"}, {2, "Existing", "E"}, {3, "Deleted", "D"}};
    ASSERT_EQ(StateCount(), 4);
    for (const Case& c : cases) {
        EXPECT_EQ(StateText(c.index), c.text);
        EXPECT_EQ(StateLayerAt(settings, c.index), c.layer) << c.text;
        EXPECT_EQ(StateLayer(settings, c.text), c.layer) << c.text;
    }
    struct TextCase {
        const char* text;
        const char* layer;
    } texts[] = {
        {"TEMPLORARY", "T"}, {"templorary", "T"}, {"deleted", "D"}, {"Temporary", ""}, {"", ""},
        {"Designed ", ""}};
    for (const TextCase& t : texts) EXPECT_EQ(StateLayer(settings, t.text), t.layer) << t.text;
    for (int index : {-1, 4}) {
        EXPECT_EQ(StateText(index), "");
        EXPECT_EQ(StateLayerAt(settings, index), "");
    }
}

// ---- dialog memory -------------------------------------------------------------------------

TEST(DialogMemoryRules, ScaleClassComparesExactly) {
    struct Case {
        double unitFactor;
        int scaleClass;
    } cases[] = {{0.001, 0},
                 {0.002, 1},
                 {0.0015, 2},
                 {std::nextafter(0.001, 1.0), 2},
                 {std::nextafter(0.002, 0.0), 2},
                 {0.0011, 2},
                 {0, 2},
                 {1, 2}};
    for (const Case& c : cases) EXPECT_EQ(ScaleClassOf(c.unitFactor), c.scaleClass) << c.unitFactor;
}

TEST(DialogMemoryLifecycle, MadeAtStartUpFromTheDrawingAndFreedAtUnload) {
    const fs::path dir = fs::temp_directory_path() / ("wendu_memory_" + std::to_string(getpid()));
    fs::create_directories(dir);
    int application = 0;
    {
        Session s("", dir.string());
        ReplaceDialogMemory(nullptr);
        zcrxEntryPoint(kUnloadMessage, &application);  // never created: nothing to free
        EXPECT_EQ(CurrentDialogMemory(), nullptr);

        XDataList record = DrawingSettingsXData(DefaultDrawingSettings());
        record[9] = XDataReal(0.002);  // position 9, the unit factor
        s.storeRecord(record);
        zcrxEntryPoint(kInitialiseMessage, &application);
        ASSERT_NE(CurrentDialogMemory(), nullptr);
        const DialogMemory& m = *CurrentDialogMemory();
        EXPECT_EQ(m.stateIndex, 0);
        EXPECT_EQ(m.scaleClass, 1);
        EXPECT_EQ(m.listRow, 0);
        EXPECT_EQ(m.addDescription, 1);
        EXPECT_EQ(m.plateSide, 1);
        EXPECT_EQ(m.insertAsSign, 1);
        EXPECT_EQ(m.plateSize, 0);
        EXPECT_EQ(m.irradiationIndex, 0);
        EXPECT_EQ(m.folderCaption, "");
        EXPECT_EQ(m.signSize, 0);
        EXPECT_EQ(m.insertParallel, 0);
        EXPECT_EQ(m.greyFill, 0);

        // Our settings command is registered in the group after the 53 of the table (and
        // before P21, the other command of our own).
        const auto& commands = s.host.commands();
        ASSERT_GE(commands.size(), 3u);
        const auto& settings = commands[commands.size() - 2];
        EXPECT_EQ(settings.globalName, "W_Ustawienia");
        EXPECT_EQ(settings.localName, "W_Ustawienia");
        EXPECT_EQ(settings.group, "Wendu");
        EXPECT_EQ(settings.flags, 1);
        EXPECT_EQ(commands[commands.size() - 3].globalName, "Ustawienia");
        EXPECT_EQ(commands.back().globalName, "P21");

        // A second start-up replaces the record with a fresh one.
        CurrentDialogMemory()->stateIndex = 3;
        zcrxEntryPoint(kInitialiseMessage, &application);
        EXPECT_EQ(CurrentDialogMemory()->stateIndex, 0);

        zcrxEntryPoint(kUnloadMessage, &application);
        EXPECT_EQ(CurrentDialogMemory(), nullptr);
        EXPECT_FALSE(s.host.runCommand("W_Ustawienia"));
    }
    EXPECT_EQ(LastMounting(), "Słupek");
    fs::remove_all(dir);
}

// ---- catalogue -----------------------------------------------------------------------------

TEST(SignCatalogue, FoldersAndFileTitles) {
    const fs::path dir =
        fs::temp_directory_path() / ("wendu_catalogue_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "Templates" / "Mounting");
    fs::create_directories(dir / "Wzory" / "A - ostrzegawcze" / "duze");
    fs::create_directories(dir / "Wzory" / "B - zakazu");
    for (const char* file : {"Słupek.dxf", "Wysięgnik.DXF", "opis.txt"})
        std::ofstream(dir / "Templates" / "Mounting" / file) << "0\nEOF\n";
    {
        Session s("", dir.string());
        const std::string root = dir.string();
        EXPECT_EQ(BuiltInCatalogueRoot(), root + "\\Wzory");
        EXPECT_EQ(MountingFolder(), root + "\\Templates\\Mounting\\");
        EXPECT_EQ(DescriptionFolder(), root + "\\Templates\\Description\\");
        EXPECT_EQ(MountingNames(), (std::vector<std::string>{"Słupek", "Wysięgnik"}));
        EXPECT_EQ(CategoryFolders(BuiltInCatalogueRoot()),
                  (std::vector<std::string>{root + "\\Wzory\\A - ostrzegawcze\\",
                                            root + "\\Wzory\\A - ostrzegawcze\\duze\\",
                                            root + "\\Wzory\\B - zakazu\\"}));
        EXPECT_TRUE(CategoryFolders(root + "\\nowhere").empty());

        struct Case {
            const char* file;
            const char* title;
        } cases[] = {{"A-7.dxf", "A-7"},
                     {"C:\\Wendu\\Wzory\\B\\B-20.DXF", "B-20"},
                     {"T-1.v2.dxf", "T-1.v2"},
                     {"D-1", "D-1"},
                     {".dxf", ".dxf"}};
        for (const Case& c : cases) EXPECT_EQ(DrawingFileTitle(c.file), c.title) << c.file;
        EXPECT_EQ(GreySignBlockName("A-7"), "A-7_");
    }
    fs::remove_all(dir);
}

TEST(SignCatalogue, LoadedRegistryValue) {
    struct Case {
        const char* loaded;
        std::vector<std::string> roots;
    } cases[] = {{";C:\\Znaki;;D:\\Moje znaki", {"C:\\Znaki", "D:\\Moje znaki"}},
                 {"C:\\A;C:\\A;", {"C:\\A", "C:\\A"}},
                 {"", {}},
                 {";;", {}}};
    for (const Case& c : cases) EXPECT_EQ(SplitLoadedRoots(c.loaded), c.roots) << c.loaded;

    Session s("", "/opt/wendu");
    EXPECT_TRUE(ReadLoadedRoots().empty());  // no key yet, and nothing reported
    EXPECT_FALSE(AddLoadedRoot(""));
    EXPECT_FALSE(currentHost().registryKeyExists(RegistryRoot::CurrentUser, kUserRegistryKey));
    ASSERT_TRUE(AddLoadedRoot("C:\\Znaki"));
    int error = 0;
    EXPECT_EQ(
        currentHost().readRegistry(RegistryRoot::CurrentUser, kUserRegistryKey, "Loaded", error),
        "C:\\Znaki");
    ASSERT_TRUE(AddLoadedRoot("D:\\Moje znaki"));
    EXPECT_EQ(
        currentHost().readRegistry(RegistryRoot::CurrentUser, kUserRegistryKey, "Loaded", error),
        "C:\\Znaki;D:\\Moje znaki");
    EXPECT_EQ(CatalogueRoots(),
              (std::vector<std::string>{"/opt/wendu\\Wzory", "C:\\Znaki", "D:\\Moje znaki"}));
    EXPECT_EQ(s.out.str().find("rejestrach"), std::string::npos) << s.out.str();
}

}  // namespace
}  // namespace wendu
