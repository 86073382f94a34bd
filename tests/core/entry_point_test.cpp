#include "core/entry_point.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/command_table.h"
#include "tests/core/fake_host.h"

namespace wendu::fake {
namespace {

// The command group as the user sees it: global and local names in registration order.
const std::vector<std::pair<std::string, std::string>> kExpectedCommands = {
    {"OWendu", "OWendu"},
    {"WenduMan", "WenduMan"},
    {"W_Menu", "W_Menu"},
    {"W_Koszowa", "W_Koszowa"},
    {"W_Kilometraz", "W_Kilometraz"},
    {"W_Likwidacja", "W_Likwidacja"},
    {"W_Wyspy", "W_Wyspy"},
    {"W_Swiatla", "W_Swiatla"},
    {"W_Strzalki", "W_Strzalki"},
    {"W_Linie", "W_Linie"},
    {"W_InfoTab", "W_InfoTab"},
    {"E4", "E4"},
    {"E5", "E5"},
    {"E17a", "E17a"},
    {"E18a", "E18a"},
    {"E21", "E21"},
    {"Koty", "Koty"},
    {"Spadek", "Spadek"},
    {"Skarpa", "Skarpa"},
    {"W_Wspolrzedne", "W_Wspolrzedne"},
    {"SzaryZnak", "SzaryZnak"},
    {"Trajektoria", "Trajektoria"},
    {"Wyspy", "Wyspy"},
    {"Znaki", "Znaki"},
    {"Zestaw", "Zestaw"},
    {"E1T", "E1T"},
    {"FT", "FT"},
    {"E1R", "E1R"},
    {"E1RFill", "E1RFill"},
    {"E1ID", "E1ID"},
    {"E1OD", "E1OD"},
    {"E1Arc", "E1Arc"},
    {"E1A", "E1A"},
    {"E1Am", "E1Am"},
    {"E1AArc", "E1AArc"},
    {"P10", "P10"},
    {"P11", "P11"},
    {"P15", "P15"},
    {"P16", "P16"},
    {"P17", "P17"},
    {"P18", "P19"},
    {"P20", "P20"},
    {"P22", "P22"},
    {"P23", "P23"},
    {"P24", "P24"},
    {"PTekst", "PTekst"},
    {"Kierunek", "Kierunek"},
    {"F3", "F3"},
    {"F4", "F4"},
    {"F10", "F10"},
    {"Klotoida", "Klotoida"},
    {"BonLine", "BonLine"},
    {"Ustawienia", "Ustawienia"},
    // Our own command after the table: it writes the drawing settings record.
    {"W_Ustawienia", "W_Ustawienia"},
    // And the area closed to traffic, which has no macro row.
    {"P21", "P21"},
};

class EntryPoint : public FakeHostTest {
  protected:
    std::size_t logIndex(const std::string& line) const {
        auto it = std::find(fake.log.begin(), fake.log.end(), line);
        EXPECT_NE(it, fake.log.end()) << line;
        return static_cast<std::size_t>(it - fake.log.begin());
    }
    int application = 0;
};

TEST_F(EntryPoint, StartUpRegistersTheCommandTableAndLoadsTheMacroProjectAfterRow20) {
    ASSERT_EQ(zcrxEntryPoint(kInitialiseMessage, &application), 0);

    auto registered = fake.commandsIn("Wendu");
    ASSERT_EQ(registered.size(), kExpectedCommands.size());
    EXPECT_EQ(fake.commands.size(), registered.size());  // no other group
    for (std::size_t i = 0; i < registered.size(); ++i) {
        EXPECT_EQ(registered[i]->globalName, kExpectedCommands[i].first) << "row " << i + 1;
        EXPECT_EQ(registered[i]->localName, kExpectedCommands[i].second) << "row " << i + 1;
        EXPECT_EQ(registered[i]->flags, 1) << "row " << i + 1;
        EXPECT_TRUE(registered[i]->handler) << "row " << i + 1;
    }

    std::size_t row20 = logIndex("add Wendu/W_Wspolrzedne/W_Wspolrzedne");
    std::size_t load = logIndex("send _-vbaload C:\\Wendu\\Wendu.zpvb");
    std::size_t initApp = logIndex("send _-vbarun InitApp");
    std::size_t row21 = logIndex("add Wendu/SzaryZnak/SzaryZnak");
    EXPECT_LT(row20, load);
    EXPECT_LT(load, initApp);
    EXPECT_LT(initApp, row21);
}

TEST_F(EntryPoint, StartUpMarksTheApplicationAndPrintsTheBannerBeforeTheMenu) {
    zcrxEntryPoint(kInitialiseMessage, &application);
    EXPECT_EQ(fake.unloadable, std::vector<void*>{&application});
    EXPECT_EQ(fake.multipleDocuments, std::vector<void*>{&application});
    ASSERT_FALSE(fake.log.empty());
    EXPECT_EQ(fake.log.front().rfind("print \nWendu", 0), 0u) << fake.log.front();
    EXPECT_LT(logIndex("print " + fake.printed),
              logIndex("send _menuload C:\\Wendu\\Menu\\Wendu.mnu"));
}

TEST_F(EntryPoint, UnloadRemovesTheGroupAndOtherMessagesDoNothing) {
    for (int message : {0, 3, -1}) EXPECT_EQ(zcrxEntryPoint(message, &application), 0);
    EXPECT_TRUE(fake.log.empty());

    zcrxEntryPoint(kInitialiseMessage, &application);
    ASSERT_EQ(zcrxEntryPoint(kUnloadMessage, &application), 0);
    EXPECT_TRUE(fake.commandsIn("Wendu").empty());
    EXPECT_FALSE(fake.run("W_Menu"));
    EXPECT_EQ(fake.log.back(), "remove Wendu");
}

TEST_F(EntryPoint, WithoutCommandStackOrLinkerTheirStepsAreSkippedQuietly) {
    fake.commandStack = false;
    fake.dynamicLinker = false;
    EXPECT_EQ(zcrxEntryPoint(kInitialiseMessage, &application), 0);
    EXPECT_EQ(zcrxEntryPoint(kUnloadMessage, &application), 0);
    for (const std::string& line : fake.log) {
        EXPECT_NE(line.rfind("add ", 0), 0u) << line;
        EXPECT_NE(line.rfind("remove ", 0), 0u) << line;
    }
    EXPECT_TRUE(fake.unloadable.empty());
    EXPECT_TRUE(fake.multipleDocuments.empty());
    // Only the banner is printed; the macro project is still loaded.
    EXPECT_EQ(std::count_if(fake.log.begin(), fake.log.end(),
                            [](const std::string& l) { return l.rfind("print ", 0) == 0; }),
              1);
    logIndex("send _-vbarun InitApp");
}

TEST_F(EntryPoint, MacroRowsRunTheirMacroByLocalAndGlobalName) {
    struct Case {
        const char* typed;
        const char* macro;  // null: no such command
    };
    const Case cases[] = {
        {"P19", "P18"},
        {"_P18", "P18"},
        {"P18", nullptr},
        {"_P19", nullptr},
        {"OWendu", "OWendu"},
        {"SzaryZnak", "ChangeToGrey"},
        {"Trajektoria", "Przejezdnosci"},
        {"Zestaw", "BlockZest"},
        {"Kierunek", "TabKier"},
        {"_Klotoida", "Kloto"},
        {"BonLine", "BonPoly"},
        {"Ustawienia", "Ustawienia"},
    };
    zcrxEntryPoint(kInitialiseMessage, &application);
    for (const Case& c : cases) {
        fake.sentArguments.clear();
        fake.sysVarReads.clear();
        bool found = fake.run(c.typed);
        EXPECT_EQ(found, c.macro != nullptr) << c.typed;
        if (!c.macro) continue;
        EXPECT_EQ(fake.sentWords(), (std::vector<std::vector<std::string>>{{"_-vbarun", c.macro}}))
            << c.typed;
        EXPECT_EQ(fake.sysVarReads, std::vector<std::string>{"Cmdecho"}) << c.typed;
    }
}

TEST_F(EntryPoint, CommandsNotBuiltYetSayItAndDoNothingElse) {
    zcrxEntryPoint(kInitialiseMessage, &application);
    // The rows whose Parts are not built yet: neither a handler nor a macro.
    for (const CommandRow& row : CommandTable()) {
        if (row.handler || row.macro) continue;
        const char* name = row.localName;
        fake.printed.clear();
        fake.sentArguments.clear();
        ASSERT_TRUE(fake.run(name)) << name;
        EXPECT_EQ(fake.printed,
                  "\n" + std::string(name) + ": this command is not available in this build yet.");
        EXPECT_TRUE(fake.sentArguments.empty()) << name;
    }
}

TEST(CoreCommandTable, RowsHaveUniqueNamesAndOneHandlerKindEach) {
    auto rows = CommandTable();
    ASSERT_EQ(rows.size(), 53u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_FALSE(rows[i].handler && rows[i].macro) << rows[i].globalName;
        EXPECT_EQ(FindCommand(rows[i].globalName), &rows[i]) << rows[i].globalName;
        for (std::size_t j = i + 1; j < rows.size(); ++j) {
            EXPECT_STRNE(rows[i].localName, rows[j].localName);
            EXPECT_STRNE(rows[i].globalName, rows[j].globalName);
        }
    }
    EXPECT_EQ(FindCommand("P19"), nullptr);
}

}  // namespace
}  // namespace wendu::fake
