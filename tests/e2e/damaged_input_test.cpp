// A drawing whose read left records out is never saved over its own file unless asked.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/dxf/dxf_reader.h"
#include "host/dxf/dxf_writer.h"

namespace wendu::host {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int runWendu(const std::string& args, const fs::path& dir) {
    std::string cmd = std::string(WENDU_BINARY) + " " + args + " >" + (dir / "stdout").string() +
                      " 2>" + (dir / "stderr").string();
    int raw = std::system(cmd.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(DamagedInput, IsNotSavedOverItselfWithoutForce) {
    fs::path dir = fs::temp_directory_path() / ("wendu-damaged-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Database db = Database::makeNew();
    for (int i = 0; i < 5; ++i) {
        auto l = std::make_unique<Line>();
        l->end = {1, double(i), 0};
        db.appendToModelSpace(std::move(l));
    }
    std::string text = writeDxf(db);
    std::size_t at = text.find("\n 21\n", text.find("\nLINE\n"));  // the first line's end Y
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 5, "\nabc\n");
    const fs::path drawing = dir / "d.dxf", link = dir / "link.dxf";
    std::ofstream(drawing, std::ios::binary) << text;
    fs::create_symlink(drawing, link);
    const fs::path script = dir / "s.scr";
    std::ofstream(script) << "LINE\n0,0\n5,5\n\n";

    struct Case {
        const char* name;
        std::string args;
    };
    const std::string registry = " --registry " + (dir / "r.ini").string();
    const Case refused[] = {
        {"run", "run " + script.string() + " --drawing " + drawing.string() + " --out " +
                    drawing.string() + registry},
        {"run through a link", "run " + script.string() + " --drawing " + drawing.string() +
                                   " --out " + link.string() + registry},
        {"convert", "convert " + drawing.string() + " " + drawing.string()},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runWendu(c.args, dir), 2);
        EXPECT_EQ(slurp(drawing), text);
        std::string err = slurp(dir / "stderr");
        EXPECT_NE(err.find("--force"), std::string::npos) << err;
        EXPECT_NE(err.find(drawing.string()), std::string::npos) << err;
    }
    // Into another file, or with --force: saved, the damaged record left out.
    EXPECT_EQ(runWendu("convert " + drawing.string() + " " + (dir / "other.dxf").string(), dir), 0);
    EXPECT_EQ(runWendu("convert " + drawing.string() + " " + drawing.string() + " --force", dir),
              0);
    Database read;
    ReadResult r = readDxfFile(drawing.string(), read);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.repairs.empty());
    EXPECT_EQ(read.getAs<BlockRecord>(read.modelSpace())->entities.size(), 4u);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace wendu::host
