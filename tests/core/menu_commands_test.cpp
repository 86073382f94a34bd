#include "core/menu_commands.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/entry_point.h"
#include "tests/core/fake_host.h"

namespace wendu::fake {
namespace {

using Commands = std::vector<std::vector<std::string>>;

class MenuCommands : public FakeHostTest {
  protected:
    // The menu commands sent, in order.
    Commands menuCommands() const {
        Commands found;
        for (const auto& words : fake.sentWords())
            if (!words.empty() && words[0].rfind("_menu", 0) == 0) found.push_back(words);
        return found;
    }
};

TEST_F(MenuCommands, StartUpUnloadsOlderMenusAndLoadsTheCurrentOneWhenAbsent) {
    const std::vector<std::string> load = {"_menuload", "C:\\Wendu\\Menu\\Wendu.mnu"};
    struct Case {
        std::set<std::string> loaded;
        Commands expected;
    };
    const Case cases[] = {
        {{}, {load}},
        {{"Wendu1_4"}, {{"_menuunload", "Wendu1_4"}, load}},
        {{"Wendu1_4", "Wendu1_3", "Wendu"},
         {{"_menuunload", "Wendu"},
          {"_menuunload", "Wendu1_3"},
          {"_menuunload", "Wendu1_4"},
          load}},
        {{"Wendu1_5"}, {}},
        {{"Wendu1_5", "Wendu1_3"}, {{"_menuunload", "Wendu1_3"}}},
        {{"SomeoneElse"}, {load}},
    };
    int application = 0;
    for (const Case& c : cases) {
        FakeHost host;
        host.setRegistry(RegistryRoot::LocalMachine, kInstallRegistryKey, kInstallPathValue,
                         "C:\\Wendu");
        host.loadedMenuGroups = c.loaded;
        setHost(&host);
        ForgetInstallPaths();
        zcrxEntryPoint(kInitialiseMessage, &application);
        Commands sent;
        for (const auto& words : host.sentWords())
            if (words[0].rfind("_menu", 0) == 0) sent.push_back(words);
        EXPECT_EQ(sent, c.expected) << c.loaded.size() << " groups loaded";
        zcrxEntryPoint(kUnloadMessage, &application);
    }
    setHost(&fake);
}

TEST_F(MenuCommands, WMenuTwiceReturnsTheMenuToItsFirstState) {
    for (bool loadedFirst : {false, true}) {
        fake.loadedMenuGroups.clear();
        if (loadedFirst) fake.loadedMenuGroups.insert("Wendu1_5");
        const std::set<std::string> first = fake.loadedMenuGroups;
        fake.sentArguments.clear();

        ToggleMenu();
        EXPECT_EQ(fake.loadedMenuGroups.count("Wendu1_5"), loadedFirst ? 0u : 1u);
        ToggleMenu();
        EXPECT_EQ(fake.loadedMenuGroups, first);

        const std::vector<std::string> unload = {"_menuunload", "Wendu1_5"};
        const std::vector<std::string> load = {"_menuload", "C:\\Wendu\\Menu\\Wendu.mnu"};
        const Commands expected = loadedFirst ? Commands{unload, load} : Commands{load, unload};
        EXPECT_EQ(menuCommands(), expected);
    }
}

TEST_F(MenuCommands, HostCommandsAreTypedStringArgumentsWithAnEndMarker) {
    MacroCommand("P18");
    SendHostCommand({});
    ASSERT_EQ(fake.sentArguments.size(), 2u);
    EXPECT_EQ(fake.sentArguments[0], (std::vector<std::pair<int, std::string>>{
                                         {5005, "_-vbarun"}, {5005, "P18"}, {5000, ""}}));
    EXPECT_EQ(fake.sentArguments[1], (std::vector<std::pair<int, std::string>>{{5000, ""}}));
}

TEST_F(MenuCommands, ManualOpensFromTheInstallationFolder) {
    OpenManual();
    ASSERT_EQ(fake.documents.size(), 1u);
    EXPECT_EQ(fake.documents[0].program, "explorer.exe");
    EXPECT_EQ(fake.documents[0].argument, "Wendu.pdf");
    EXPECT_EQ(fake.documents[0].folder, "C:\\Wendu");
}

}  // namespace
}  // namespace wendu::fake
