// Drawings the command tests put into their installation folder: saving one where the plug-in
// looks for it, and the description blocks, which are attribute definitions one under another.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/database/database.h"
#include "host/dxf/dxf_writer.h"

namespace wendu::test_support {

// Saves the drawing as the file, making its folder first; a failure when it cannot.
inline void writeDrawingFile(const host::Database& drawing, const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    auto written = host::writeDxfFile(drawing, file.string());
    ASSERT_TRUE(written.ok) << written.error;
}

// A drawing of attribute definitions of the tags, the first 0.3 below the origin and each
// further one 0.3 lower, 0.25 high, with the default text "-".
inline host::Database descriptionDrawing(const std::vector<std::string>& tags) {
    host::Database drawing = host::Database::makeNew();
    double y = 0;
    for (const std::string& tag : tags) {
        auto attdef = std::make_unique<AttDef>();
        attdef->tag = tag;
        attdef->text = "-";
        attdef->position = {0, y -= 0.3, 0};
        attdef->height = 0.25;
        drawing.appendToModelSpace(std::move(attdef));
    }
    return drawing;
}

}  // namespace wendu::test_support
