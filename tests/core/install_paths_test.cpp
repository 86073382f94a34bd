#include "core/install_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/entry_point.h"
#include "core/registry_key.h"
#include "tests/core/fake_host.h"

namespace wendu::fake {
namespace {

class InstallPathsTest : public FakeHostTest {};

TEST(InstallPaths, FoldersAreJoinedAsTheyStand) {
    struct Case {
        const char* install;
        const char* previews;
        const char* patterns;
        const char* menu;
        const char* templates;
        const char* descriptions;
    };
    const Case cases[] = {
        {"C:\\Wendu", "C:\\Wendu\\Wzory\\podglądy\\", "C:\\Wendu\\Wzory", "C:\\Wendu\\Menu",
         "C:\\Wendu\\Templates\\", "C:\\Wendu\\Templates\\Description\\"},
        {"C:\\Wendu\\", "C:\\Wendu\\\\Wzory\\podglądy\\", "C:\\Wendu\\\\Wzory", "C:\\Wendu\\\\Menu",
         "C:\\Wendu\\\\Templates\\", "C:\\Wendu\\\\Templates\\Description\\"},
        {"", "\\Wzory\\podglądy\\", "\\Wzory", "\\Menu", "\\Templates\\",
         "\\Templates\\Description\\"},
    };
    for (const Case& c : cases) {
        InstallPaths paths(c.install);
        EXPECT_EQ(paths.installFolder(), c.install);
        EXPECT_EQ(paths.previewsFolder(), c.previews) << c.install;
        EXPECT_EQ(paths.patternsFolder(), c.patterns) << c.install;
        EXPECT_EQ(paths.menuFolder(), c.menu) << c.install;
        EXPECT_EQ(paths.templatesFolder(), c.templates) << c.install;
        EXPECT_EQ(paths.descriptionsFolder(), c.descriptions) << c.install;
        EXPECT_EQ(paths.registryKey(), "SOFTWARE\\KALTEM\\Wendu+");
    }
}

TEST_F(InstallPathsTest, TheRegistryIsReadOnceOnFirstRequest) {
    fake.setRegistry(RegistryRoot::LocalMachine, "SOFTWARE\\KALTEM\\Wendu+", "Path", "D:\\Apps\\W");
    EXPECT_EQ(GetInstallPaths().menuFolder(), "D:\\Apps\\W\\Menu");
    int calls = fake.registryCalls;
    fake.setRegistry(RegistryRoot::LocalMachine, "SOFTWARE\\KALTEM\\Wendu+", "Path", "E:\\Other");
    EXPECT_EQ(GetInstallPaths().installFolder(), "D:\\Apps\\W");
    EXPECT_EQ(fake.registryCalls, calls);
}

TEST(InstallPathsMissing, OneMessageBoxAndBareSuffixes) {
    struct Case {
        const char* name;
        bool keyExists;
    };
    for (const Case& c : {Case{"no key", false}, Case{"key without Path", true}}) {
        FakeHost fake;
        if (c.keyExists) fake.addRegistryKey(RegistryRoot::LocalMachine, kInstallRegistryKey);
        setHost(&fake);
        ForgetInstallPaths();

        int application = 0;
        zcrxEntryPoint(kInitialiseMessage, &application);

        ASSERT_EQ(fake.messageBoxes.size(), 1u) << c.name;
        EXPECT_EQ(fake.messageBoxes[0].caption, "Błąd podczas operacji na rejestrach");
        EXPECT_EQ(fake.messageBoxes[0].text, "system error 2");
        EXPECT_NE(fake.messageBoxes[0].flags & kMbIconError, 0);
        EXPECT_EQ(GetInstallPaths().installFolder(), "") << c.name;
        EXPECT_EQ(GetInstallPaths().descriptionsFolder(), "\\Templates\\Description\\");
        // Start-up goes on with the bare suffixes.
        auto sent = fake.sentWords();
        EXPECT_NE(std::find(sent.begin(), sent.end(),
                            std::vector<std::string>{"_menuload", "\\Menu\\Wendu.mnu"}),
                  sent.end());
        EXPECT_NE(std::find(sent.begin(), sent.end(),
                            std::vector<std::string>{"_-vbaload", "\\Wendu.zpvb"}),
                  sent.end());
        EXPECT_EQ(fake.commandsIn("Wendu").size(), 55u);  // the table, W_Ustawienia and P21
        EXPECT_EQ(fake.messageBoxes.size(), 1u) << c.name;

        zcrxEntryPoint(kUnloadMessage, &application);
        ForgetInstallPaths();
        setHost(nullptr);
    }
}

}  // namespace
}  // namespace wendu::fake
