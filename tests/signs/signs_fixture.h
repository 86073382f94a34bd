// The fixture of the sign tests: an installation folder with a small catalogue of rectangular
// signs of known size, the vertical description block, two mounting drawings, and the
// headless host over a new drawing fed by a script. What a test checks it reads back from the
// drawing as saved and read again.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/command_table.h"
#include "core/install_paths.h"
#include "drawing/drawing_services.h"
#include "host/database.h"
#include "host/dxf_reader.h"
#include "host/dxf_writer.h"
#include "host/headless_host.h"
#include "signs/dialog_memory.h"
#include "signs/drawing_settings.h"

namespace wendu::signs_test {

namespace fs = std::filesystem;

// A catalogue sign: a red closed rectangle of the size (a yellow one inside), its bottom edge
// centred on the origin, with attribute definitions of the tags (default text "-").
struct TestSign {
    std::string category;  // folder under the catalogue root
    std::string code;
    double width = 1, height = 1;
    std::vector<std::string> attributes{};
};

inline const std::vector<TestSign>& testSigns() {
    static const std::vector<TestSign> signs = {
        {"Warning", "A-1", 4, 2},      {"Warning", "A-7", 2, 3},
        {"Warning", "A-30", 2, 2},     {"Prohibition", "B-33", 2, 2, {"Speed"}},
        {"Prohibition", "B-1", 3, 1},  {"Prohibition", "Flat", 4, 0},
        {"Prohibition", "Tall", 1, 8},
    };
    return signs;
}

inline const std::vector<std::string> kDescriptionTags = {"Symbol", "State", "Size", "Irradiation",
                                                          "Remark"};
inline constexpr char kDescriptionBlock[] = "P_Description_Vertical";
inline constexpr char kPost[] = "Słupek";

inline void writeDrawing(host::Database& drawing, const fs::path& file) {
    fs::create_directories(file.parent_path());
    auto written = host::writeDxfFile(drawing, file.string());
    ASSERT_TRUE(written.ok) << written.error;
}

inline void addRectangle(host::Database& drawing, double minX, double minY, double maxX,
                         double maxY, int color) {
    auto outline = std::make_unique<LwPolyline>();
    outline->vertices = {{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}};
    outline->closed = true;
    outline->color = color;
    drawing.appendToModelSpace(std::move(outline));
}

inline void writeInstallation(const fs::path& dir) {
    for (const TestSign& sign : testSigns()) {
        host::Database drawing = host::Database::makeNew();
        if (sign.height > 0) {
            addRectangle(drawing, -sign.width / 2, 0, sign.width / 2, sign.height, 1);
            addRectangle(drawing, -sign.width / 4, sign.height / 4, sign.width / 4,
                         sign.height * 3 / 4, 2);
        } else {
            auto line = std::make_unique<Line>();
            line->start = {-sign.width / 2, 0, 0};
            line->end = {sign.width / 2, 0, 0};
            drawing.appendToModelSpace(std::move(line));
        }
        double y = sign.height / 2;
        for (const std::string& tag : sign.attributes) {
            auto attdef = std::make_unique<AttDef>();
            attdef->tag = tag;
            attdef->text = "-";
            attdef->position = {0, y, 0};
            attdef->height = 0.2;
            drawing.appendToModelSpace(std::move(attdef));
            y -= 0.3;
        }
        writeDrawing(drawing, dir / "Wzory" / sign.category / (sign.code + ".dxf"));
    }
    {
        host::Database description = host::Database::makeNew();
        double y = 0;
        for (const std::string& tag : kDescriptionTags) {
            auto attdef = std::make_unique<AttDef>();
            attdef->tag = tag;
            attdef->text = "-";
            attdef->position = {0, y -= 0.3, 0};
            attdef->height = 0.25;
            description.appendToModelSpace(std::move(attdef));
        }
        writeDrawing(description,
                     dir / "Templates" / "Description" / (std::string(kDescriptionBlock) + ".dxf"));
    }
    for (const char* mounting : {kPost, "Wysięgnik"}) {
        host::Database post = host::Database::makeNew();
        addRectangle(post, -0.5, 0, 0.5, 10, 8);
        writeDrawing(post, dir / "Templates" / "Mounting" / (std::string(mounting) + ".dxf"));
    }
}

// The drawing as saved and read again.
struct Saved {
    host::Database db;

    std::vector<const Entity*> model() const {
        std::vector<const Entity*> out;
        for (Handle h : db.getAs<BlockRecord>(db.modelSpace())->entities)
            out.push_back(db.getAs<Entity>(h));
        return out;
    }
    template <class T>
    std::vector<const T*> all() const {
        std::vector<const T*> out;
        for (const Entity* e : model())
            if (auto* typed = dynamic_cast<const T*>(e)) out.push_back(typed);
        return out;
    }
    std::vector<const Insert*> inserts(const std::string& block) const {
        std::vector<const Insert*> out;
        for (const Insert* insert : all<Insert>())
            if (insert->block == block) out.push_back(insert);
        return out;
    }
    // The sign references: every reference but the description's and the posts'.
    std::vector<const Insert*> signs() const {
        std::vector<const Insert*> out;
        for (const Insert* insert : all<Insert>())
            if (insert->block != kDescriptionBlock && insert->block != kPost &&
                insert->block != "Wysięgnik")
                out.push_back(insert);
        return out;
    }
    const BlockRecord* block(const std::string& name) const {
        return db.record<BlockRecord>(host::TableId::BlockRecord, name);
    }
    std::map<std::string, std::string> texts(const Insert& insert) const {
        std::map<std::string, std::string> out;
        for (Handle h : insert.attribs) out[db.getAs<Attrib>(h)->tag] = db.getAs<Attrib>(h)->text;
        return out;
    }
    std::vector<const Group*> groups() const {
        std::vector<const Group*> out;
        for (const auto& [handle, object] : db.objects())
            if (auto* g = dynamic_cast<const Group*>(object.get())) out.push_back(g);
        return out;
    }
    const Entity* entity(Handle h) const { return db.getAs<Entity>(h); }
};

inline fs::path freshFolder(const std::string& prefix) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    fs::path dir = fs::temp_directory_path() / (prefix + std::to_string(::getpid()) + "_" +
                                                test->test_suite_name() + "_" + test->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

class SignsFixture : public ::testing::Test {
  protected:
    SignsFixture() : dir(freshFolder("wendu_signs_")) { writeInstallation(dir); }
    ~SignsFixture() override {
        setHost(nullptr);
        ForgetInstallPaths();
        ReplaceDialogMemory(nullptr);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // A new drawing with the script as the host's input; the plug-in talks to this host from
    // now on. The registry file lives in the test's folder, so it outlasts a new drawing.
    void start(const std::string& script) {
        out.str("");
        db = std::make_unique<host::Database>(host::Database::makeNew());
        source = std::make_unique<host::ScriptSource>("test", script);
        host::HostOptions options;
        options.installDir = dir.string();
        options.registryFile = (dir / "registry.ini").string();
        hostPtr = std::make_unique<host::HeadlessHost>(*db, *source, out, options);
        ForgetInstallPaths();
        setHost(hostPtr.get());
    }

    // Runs the script as typed at the command prompt, with the command table's "Znaki".
    // `prepare` runs against the new drawing first. False when the script was refused.
    bool runScript(const std::string& script, const std::function<void()>& prepare = {}) {
        start(script);
        if (!CurrentDialogMemory()) ReplaceDialogMemory(std::make_unique<DialogMemory>());
        const CommandRow* row = FindCommand("Znaki");
        EXPECT_TRUE(row && row->handler);
        if (!row || !row->handler) return false;
        hostPtr->addCommand(kCommandGroup, row->globalName, row->localName, kCommandFlags,
                            HandlerOf(*row));
        if (prepare) prepare();
        return hostPtr->runCommands();
    }

    // Sign blocks at scale 1: 5 x signFactor x unitFactor = 1, posts at 20 x 1 x 0.2 = 4.
    static void unitScaleSettings(bool grouping = true) {
        DrawingSettings settings = DefaultDrawingSettings();
        settings.unitFactor = 0.2;
        settings.deletedLayer = "Usuniete";
        settings.groupElements = grouping;
        ASSERT_TRUE(WriteDrawingSettings(settings));
        auto layer = std::make_unique<Layer>();
        layer->name = "Usuniete";
        currentHost().addRecord("LAYER", std::move(layer));
    }

    Saved saved() {
        Saved s;
        auto read = host::readDxf(host::writeDxf(*db), s.db);
        EXPECT_TRUE(read.ok) << read.error;
        return s;
    }

    std::string signPath(const std::string& code) const {
        for (const TestSign& sign : testSigns())
            if (sign.code == code)
                return (dir / "Wzory" / sign.category / (code + ".dxf")).string();
        return (dir / "Wzory" / (code + ".dxf")).string();
    }

    fs::path dir;
    std::unique_ptr<host::Database> db;
    std::unique_ptr<host::ScriptSource> source;
    std::ostringstream out;
    std::unique_ptr<host::HeadlessHost> hostPtr;
};

}  // namespace wendu::signs_test
