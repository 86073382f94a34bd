// `wendu swept` as a script runs it: a drawing made by `wendu run`, the path and the kerbs
// named by handle, the drawing written and read by ezdxf, the JSON report read by Python.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "host/dxf/dxf_reader.h"
#include "tests/support/ezdxf_check.h"
#include "tests/support/program_run.h"
#include "tests/support/test_folder.h"

namespace wendu::host {
namespace {

namespace fs = std::filesystem;

using Outcome = test_support::ProgramRun;

// Runs `wendu swept` on drawings that `wendu run` makes first. drawing() writes a script, has the
// program turn it into in.dxf and reads that back to learn the handles, which the tests then pass
// to --path and --kerbs through run(). The results are checked from outside: the JSON report by
// Python or as text, and the written drawing by ezdxf. A second call of drawing() in one test
// would replace in.dxf, and handles from the first would no longer belong to it.
class WenduSwept : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    static std::string slurp(const std::string& file) { return test_support::fileText(file); }
    Outcome run(const std::string& args) const {
        // One registry file in the test's folder serves both the run that makes the drawing and
        // the sweep after it.
        return test_support::runWendu(args + " --registry " + path("reg.ini"), dir_);
    }
    std::string installDir() const { return std::string(WENDU_SOURCE_DIR) + "/data"; }

    // A drawing made by a script; the handles of its entities by type, in order.
    std::map<std::string, std::vector<std::string>> drawing(const std::string& script) {
        std::ofstream(path("make.scr")) << script;
        Outcome made = run("run " + path("make.scr") + " --out " + path("in.dxf"));
        EXPECT_EQ(made.status, 0) << made.out << made.err;
        Database db;
        EXPECT_TRUE(readDxfFile(path("in.dxf"), db).ok);
        std::map<std::string, std::vector<std::string>> handles;
        for (Handle h : db.getAs<BlockRecord>(db.modelSpace())->entities) {
            // Handles are written as upper-case hexadecimal without a prefix, as DXF has them. 64
            // bits need 16 digits and the closing null, so 24 characters are enough.
            char hex[24];
            std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(h));
            // The list for a type is made on first use and filled in model space order, so index 0
            // is the first entity of that type.
            handles[db.getAs<Entity>(h)->type].push_back(hex);
        }
        return handles;
    }

    const test_support::TestFolder folder_{"wendu-swept-"};
    const fs::path& dir_ = folder_.path;
};

TEST_F(WenduSwept, ABusOnALongArcSettlesOnTheClosedFormRadiusAndTheOutputReadsCleanly) {
    // Three quarters of a circle of radius 30 and a kerb line across the band at its end.
    auto h = drawing("ARC\n30,0\n0,30\n0,-30\nLINE\n1,-34\n1,-26\n\n");
    // Indexing the map with an absent type makes an empty list, so the sizes are checked before
    // [0] is used below.
    ASSERT_EQ(h["ARC"].size(), 1u);
    ASSERT_EQ(h["LINE"].size(), 1u);
    // The single quotes keep the vehicle's name, which has spaces, in one argument. The handles
    // are plain hexadecimal and need none.
    Outcome r = run("swept " + path("in.dxf") + " --path " + h["ARC"][0] +
                    " --vehicle 'Bus 12 m' --kerbs " + h["LINE"][0] + " --out " + path("out.dxf") +
                    " --json " + path("report.json") + " --install-dir " + installDir());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Bus 12 m: largest off-tracking"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Saved "), std::string::npos);
    // The shipped bus: wheelbase 7.6 m. Its rear axle settles on sqrt(R^2 - L^2) and the
    // largest off-tracking is the difference from the path's radius.
    const double rear = std::sqrt(30.0 * 30.0 - 7.6 * 7.6);
    // The script boils the report down to one line of five numbers that fscanf can read. The last
    // is a comparison, printed by %d as 1 when the place of the largest off-tracking lies beyond
    // the start of the path.
    std::ofstream(path("check.py")) << "import json, sys\n"
                                       "j = json.load(open(sys.argv[1]))\n"
                                       "print('%.4f %.4f %d %d %d' % (j['max_offtracking'], "
                                       "j['units'][0]['min_axle_radius'], "
                                       "len(j['lock_exceeded']), len(j['kerb_crossings']), "
                                       "j['max_offtracking_at'] > 0))\n";
    FILE* pipe =
        ::popen(("/usr/bin/python3 " + path("check.py") + " " + path("report.json")).c_str(), "r");
    ASSERT_TRUE(pipe);
    double off = 0, radius = 0;
    // -1 is no possible count, so a value that was not read cannot look like a result.
    int locks = -1, crossings = -1, where = -1;
    // Five fields read means the report was valid JSON with every key present: a Python error
    // prints nothing on stdout and the count falls short.
    ASSERT_EQ(std::fscanf(pipe, "%lf %lf %d %d %d", &off, &radius, &locks, &crossings, &where), 5)
        << slurp(path("report.json"));
    ::pclose(pipe);
    // 900 - 57.76 = 842.24, whose root is about 29.021, so the off-tracking should be about 0.979.
    // The arc is long enough for the axle to settle within a centimetre of that.
    EXPECT_NEAR(radius, rear, 0.01);
    EXPECT_NEAR(off, 30 - rear, 0.01);
    EXPECT_EQ(locks, 0);
    EXPECT_EQ(crossings, 2);  // the envelope's two sides over the kerb line
    EXPECT_EQ(where, 1);

    const auto reader = test_support::readWithEzdxf(
        path("out.dxf"),
        "msp = d.modelspace()\n"
        "env = [e for e in msp.query('LWPOLYLINE') if e.dxf.layer == 'W_Trajektoria_Obwiednia']\n"
        "print('envelopes', len(env), 'closed', all(e.closed for e in env))\n"
        "print('groups', len(d.groups))\n");
    // Skipping comes last on purpose: without ezdxf the checks of the report above have still been
    // made, and only those of the drawing are left out.
    if (reader.status == 77 || reader.status == -1) GTEST_SKIP() << "ezdxf is not installed";
    EXPECT_NE(reader.output.find("audit 0"), std::string::npos) << reader.output;
    // One closed envelope on its own layer, and in the next check one group in the whole drawing.
    EXPECT_NE(reader.output.find("envelopes 1 closed True"), std::string::npos) << reader.output;
    EXPECT_NE(reader.output.find("groups 1"), std::string::npos) << reader.output;
}

TEST_F(WenduSwept, AUsersVehicleFileReversesAndUnusableArgumentsSayWhy) {
    auto h = drawing("LINE\n0,0\n60,0\n\nCIRCLE\n100,0\n5\n");
    ASSERT_EQ(h["LINE"].size(), 1u);
    ASSERT_EQ(h["CIRCLE"].size(), 1u);
    // A vehicle of one unit, described only by this file. It is passed by path, and the report
    // must give the name from inside the file.
    std::ofstream(path("mine.json"))
        << R"({"name": "Mine", "units": [{"wheelbase": 3, "width": 2, "max_steer_deg": 40}]})";
    // No --out here: a run that asks only for the report is a complete one.
    Outcome ok = run("swept " + path("in.dxf") + " --path " + h["LINE"][0] + " --vehicle " +
                     path("mine.json") + " --reverse --json " + path("r.json"));
    ASSERT_EQ(ok.status, 0) << ok.out << ok.err;
    EXPECT_NE(slurp(path("r.json")).find("\"reverse\": true"), std::string::npos);
    EXPECT_NE(slurp(path("r.json")).find("\"vehicle\": \"Mine\""), std::string::npos);

    struct Case {
        std::string args;
        const char* says;
    };
    const std::string in = path("in.dxf");
    // ZZ is not hexadecimal at all, while FFFF is a well-formed handle that no entity has; both
    // get the same answer. The circle does exist, but is refused as a path. In the other cases one
    // argument is spoilt or left out.
    const Case cases[] = {
        {in + " --path ZZ --vehicle Mine", "no entity of model space"},
        {in + " --path FFFF --vehicle Mine", "no entity of model space"},
        {in + " --path " + h["LINE"][0] + " --vehicle Tram --install-dir " + installDir(),
         "no vehicle \"Tram\""},
        {in + " --path " + h["CIRCLE"][0] + " --vehicle " + path("mine.json"), "--path"},
        {in + " --path " + h["LINE"][0] + " --vehicle " + path("mine.json") + " --stations 0",
         "station spacing"},
        {in + " --path " + h["LINE"][0] + " --vehicle " + path("mine.json") + " --clearance x",
         "number of metres"},
        {in + " --vehicle Mine", "usage"},
        {path("missing.dxf") + " --path 1 --vehicle Mine", "missing.dxf"},
    };
    for (const Case& c : cases) {
        Outcome r = run("swept " + c.args);
        // These all end with 2, the status for unusable input, and the message must point at the
        // argument or file concerned.
        EXPECT_EQ(r.status, 2) << c.args << r.out << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
    }
}

}  // namespace
}  // namespace wendu::host
