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
#include "host/database/database.h"
#include "host/dxf/dxf_reader.h"
#include "host/dxf/dxf_writer.h"
#include "host/session/headless_host.h"
#include "records/dialog_memory.h"
#include "records/drawing_settings.h"
#include "tests/support/headless_session.h"
#include "tests/support/installation_drawings.h"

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

using test_support::writeDrawingFile;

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
        writeDrawingFile(drawing, dir / "Wzory" / sign.category / (sign.code + ".dxf"));
    }
    writeDrawingFile(test_support::descriptionDrawing(kDescriptionTags),
                     dir / "Templates" / "Description" / (std::string(kDescriptionBlock) + ".dxf"));
    for (const char* mounting : {kPost, "Wysięgnik"}) {
        host::Database post = host::Database::makeNew();
        addRectangle(post, -0.5, 0, 0.5, 10, 8);
        writeDrawingFile(post, dir / "Templates" / "Mounting" / (std::string(mounting) + ".dxf"));
    }
}

// The drawing as saved and read again.
struct Saved : test_support::SavedDrawing {
    // The sign references: every reference but the description's and the posts'.
    std::vector<const Insert*> signs() const {
        std::vector<const Insert*> out;
        for (const Insert* insert : all<Insert>())
            if (insert->block != kDescriptionBlock && insert->block != kPost &&
                insert->block != "Wysięgnik")
                out.push_back(insert);
        return out;
    }
};

class SignsFixture : public ::testing::Test, protected test_support::HeadlessSession<> {
  protected:
    SignsFixture() : HeadlessSession("wendu_signs_") { writeInstallation(dir); }

    // A new drawing with the script as the host's input; the plug-in talks to this host from
    // now on. The registry file lives in the test's folder, so it outlasts a new drawing.
    void start(const std::string& script) {
        host::HostOptions options;
        options.installDir = dir.string();
        options.registryFile = (dir / "registry.ini").string();
        startSession(script, options);
    }

    // Runs the script as typed at the command prompt, with the command table's "Znaki".
    // `prepare` runs against the new drawing first. False when the script was refused.
    bool runScript(const std::string& script, const std::function<void()>& prepare = {}) {
        start(script);
        if (!CurrentDialogMemory()) ReplaceDialogMemory(std::make_unique<DialogMemory>());
        if (!addCommands({"Znaki"})) return false;
        if (prepare) prepare();
        return host->runCommands();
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

    Saved saved() { return test_support::savedCopy<Saved>(*db); }

    std::string signPath(const std::string& code) const {
        for (const TestSign& sign : testSigns())
            if (sign.code == code)
                return (dir / "Wzory" / sign.category / (code + ".dxf")).string();
        return (dir / "Wzory" / (code + ".dxf")).string();
    }
};

}  // namespace wendu::signs_test
