// The macro "OWendu": the about box shows the version, the banner, the installation folder and
// the manual's path, and its Manual button opens the manual.
#include "core/about_box.h"

#include <gtest/gtest.h>

#include <string>

#include "core/host.h"
#include "host/session/headless_host.h"
#include "tests/support/headless_session.h"

namespace wendu {
namespace {

class AboutBox : public ::testing::Test, protected test_support::HeadlessSession<> {
  protected:
    void run(const std::string& installDir, const std::string& lines) {
        host::HostOptions options;
        options.installDir = installDir;
        startSession("_-vbarun\nOWendu\n" + lines, options);
        host->registerMacro(kAboutMacro, &AboutMacro);
        ASSERT_TRUE(host->runCommands()) << host->error() << out.str();
    }
};

TEST_F(AboutBox, ShowsWhatIsInstalledWhereAndOpensTheManual) {
    const std::string data = std::string(WENDU_SOURCE_DIR) + "/data";
    run(data, "press Manual\npress OK\n");
    const std::string shown = out.str();
    EXPECT_NE(shown.find("--- O programie Wendu ---"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Wendu 1.5\n"), std::string::npos);
    EXPECT_NE(shown.find("Wendu 1.5 - road markings and signs"), std::string::npos);
    EXPECT_NE(shown.find("Installation folder: " + data), std::string::npos);
    EXPECT_NE(shown.find("Manual: " + data + "\\Wendu.pdf"), std::string::npos);
    EXPECT_EQ(shown.find("(missing)"), std::string::npos);
    EXPECT_NE(shown.find("Opening " + data + "/Wendu.pdf"), std::string::npos) << shown;
}

TEST_F(AboutBox, AManualThatIsNotThereIsSaid) {
    run("/nonexistent/wendu", "press OK\n");
    EXPECT_NE(out.str().find("Manual: /nonexistent/wendu\\Wendu.pdf (missing)"), std::string::npos)
        << out.str();
}

}  // namespace
}  // namespace wendu
