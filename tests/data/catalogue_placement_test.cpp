// Signs of every category of the shipped catalogue placed on posts through the signs dialog by
// the `wendu` program, each asking for its own texts: the drawing holds each sign's block with
// the values typed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/database/database.h"
#include "host/dxf/dxf_reader.h"

namespace wendu {
namespace {

namespace fs = std::filesystem;

struct Placed {
    const char* folder;
    const char* drawing;                         // the file title: the block's name
    std::map<std::string, std::string> answers;  // attribute tag: the value typed, in order
};

// One sign a category, those with texts of their own among them.
const std::vector<Placed> kPlaced = {
    {"A_Ostrzegawcze", "A-17", {}},
    {"B_Zakazu", "B-33", {{"SPEED", "70"}}},
    {"C_Nakazu", "C-13-16", {}},
    {"D_Informacyjne", "D-42", {{"TOWN", "Wadowice"}}},
    {"E_Kierunku", "E-15a", {{"ROAD", "52"}}},
    {"F_Uzupelniajace", "F-4", {{"NAME", "Odra"}}},
    {"G_Przejazdy", "G-1a", {}},
    {"T_Tabliczki", "T-1", {{"DISTANCE", "250m"}}},
    {"U_Urzadzenia", "U-3a", {}},
};

TEST(CataloguePlacement, ASignOfEachCategoryGoesOnAPostWithTheTextsItAsksFor) {
    const fs::path dir =
        fs::temp_directory_path() / ("wendu-catalogue-placement-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string script = "Znaki\n";
    double x = 10;
    for (const Placed& p : kPlaced) {
        script += std::string("Catalogue = Wendu 1.5/") + p.folder + "\nDrawings = " + p.drawing +
                  "\npress Insert\n0,0\n100,0\n" + std::to_string(x) + ",5\n" + std::to_string(x) +
                  ",8\n\n";
        for (const auto& [tag, value] : p.answers) script += value + "\n";
        x += 10;
    }
    script += "press Close\n";
    std::ofstream(dir / "place.txt") << script;
    const std::string out = (dir / "out.dxf").string();
    const std::string command = std::string(WENDU_BINARY) + " run " + (dir / "place.txt").string() +
                                " --install-dir " + WENDU_SOURCE_DIR + "/data --registry " +
                                (dir / "reg.ini").string() + " --out " + out + " > " +
                                (dir / "log.txt").string() + " 2>&1";
    const int raw = std::system(command.c_str());
    std::ifstream logFile(dir / "log.txt");
    std::stringstream log;
    log << logFile.rdbuf();
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << log.str();

    host::Database db;
    ASSERT_TRUE(host::readDxfFile(out, db).ok);
    std::map<std::string, std::vector<const Insert*>> inserts;
    for (Handle h : db.getAs<BlockRecord>(db.modelSpace())->entities)
        if (auto* i = dynamic_cast<const Insert*>(db.getAs<Entity>(h)))
            inserts[i->block].push_back(i);
    for (const Placed& p : kPlaced) {
        SCOPED_TRACE(p.drawing);
        ASSERT_EQ(inserts[p.drawing].size(), 1u);
        const Insert* sign = inserts[p.drawing][0];
        std::map<std::string, std::string> values;
        for (Handle h : sign->attribs)
            if (auto* a = db.getAs<Attrib>(h)) values[a->tag] = a->text;
        EXPECT_EQ(values, p.answers);
        // Standing on its post beside the road, upright.
        EXPECT_GT(sign->position.y, 7.9);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace wendu
