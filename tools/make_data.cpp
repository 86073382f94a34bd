// Writes the drawings of the installation folder that are made rather than drawn by hand: the
// description labels (Templates/Description), the sign mountings (Templates/Mounting), the
// sign catalogue (Wzory, one folder per category) and the icons of the marking lists (Ikony,
// painted with the patterns of the shipped line-type file, which is written by hand).
//
//   make_data DATA_FOLDER
//
// Each drawing holds in model space what its block holds when the plug-in reads it as a block;
// the block's insertion point is the drawing's origin.
//
// Description labels are drawn in metres (they are inserted at scale 1 with the default
// settings): a framed table whose rows are a caption and an attribute. The insertion point is
// the middle of the frame's left side, where the sign placement, the leaders and the signal
// heads put it.
//
// Mountings are plan views drawn at true size in millimetres (they are inserted at scale
// 20 x 0.001): +Y is the road's direction, the sign faces -Y, the oncoming traffic. The
// insertion point is where the leader to the sign stack starts: the post's axis, or the middle
// between two posts.
//
// Signs are sign faces drawn at true size in millimetres (they are inserted at scale
// 5 x 0.001); see tools/sign_catalogue.h.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "host/database/database.h"
#include "host/database/dxf_tag.h"
#include "host/dxf/dxf_writer.h"
#include "host/text/text_metrics.h"
#include "tools/data_parts.h"
#include "tools/drawing_kit.h"
#include "tools/sheet.h"
#include "tools/sign_catalogue.h"

namespace {

using namespace wendu;
using wendu::host::Database;
using namespace wendu::data;

constexpr int kMillimetres = 4, kMetres = 6;

// ---- description labels ------------------------------------------------------------------

struct LabelRow {
    const char* caption;  // printed in the left column
    const char* tag;      // attribute in the right column
    const char* prompt;
};

// Row pitch, text heights and margins of every label, in metres.
constexpr double kRow = 0.8, kValueHeight = 0.45, kCaptionHeight = 0.3, kMargin = 0.2;

bool writeLabel(const std::filesystem::path& file, const std::vector<LabelRow>& rows,
                double captionWidth, double valueWidth) {
    Sheet s(kMetres);
    double width = captionWidth + valueWidth;
    double top = rows.size() * kRow / 2;
    s.rectangle(0, -top, width, top);
    s.line(captionWidth, -top, captionWidth, top);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        double bottom = top - (i + 1) * kRow;
        if (i + 1 < rows.size()) s.line(0, bottom, width, bottom);
        s.text(rows[i].caption, kMargin, bottom + (kRow - kCaptionHeight) / 2, kCaptionHeight);
        s.attribute(rows[i].tag, rows[i].prompt, captionWidth + kMargin,
                    bottom + (kRow - kValueHeight) / 2, kValueHeight);
    }
    return s.save(file);
}

bool writeDescriptions(const std::filesystem::path& folder) {
    bool ok = true;
    // Signs and plates: the sign placement fills the first four, the plates the fifth.
    ok &= writeLabel(folder / "P_Description_Vertical.dxf",
                     {{"Symbol", "Symbol", "Sign code"},
                      {"State", "State", "Object state"},
                      {"Size", "Size", "Sign size"},
                      {"Irrad.", "Irradiation", "Irradiation class"},
                      {"Text", "Additional", "Plate text"}},
                     2.0, 5.0);
    // Line and arrow markings.
    ok &= writeLabel(folder / "P_Description_Horizontal.dxf",
                     {{"Symbol", "Symbol", "Marking code"},
                      {"L [m]", "Length", "Length [m]"},
                      {"A [m2]", "Area", "Painted area [m2]"},
                      {"A/L [m2/m]", "Area_of_rm", "Painted area per metre [m2/m]"},
                      {"State", "State", "Object state"},
                      {"Note", "Additional", "Note"}},
                     2.8, 3.2);
    // Traffic signals: the head's name is filled in, the rest by the designer.
    ok &= writeLabel(folder / "P_Description_Light.dxf",
                     {{"Signal", "Sygnalizator", "Signal head"},
                      {"State", "State", "Object state"},
                      {"Group", "Sygnalization_group", "Signal group"},
                      {"Attended", "Attended_group", "Attended group"},
                      {"Type", "Light_type", "Light type"},
                      {"Lens", "Lens_diameter", "Lens diameter [mm]"},
                      {"Source", "Light_source", "Light source"}},
                     2.4, 4.0);
    return ok;
}

// ---- mountings ---------------------------------------------------------------------------

// Sign posts: steel tube 60.3 mm.
constexpr double kPostRadius = 60.3 / 2;

bool writeMountings(const std::filesystem::path& folder) {
    bool ok = true;
    {
        // One post.
        Sheet s(kMillimetres);
        s.filledDisc(0, 0, kPostRadius);
        ok &= s.save(folder / "Słupek.dxf");
    }
    {
        // Two posts 800 mm apart under one wide sign, joined by the sign's plane.
        Sheet s(kMillimetres);
        constexpr double half = 400;
        s.filledDisc(-half, 0, kPostRadius);
        s.filledDisc(half, 0, kPostRadius);
        s.line(-half + kPostRadius, 0, half - kPostRadius, 0);
        ok &= s.save(folder / "Słupek_podwójny.dxf");
    }
    {
        // A band bracket on an existing column (a lighting column of 139.7 mm): the column in
        // outline, the band round it and the arm with the sign's mounting rail in front.
        Sheet s(kMillimetres);
        constexpr double column = 139.7 / 2, band = column + 6, arm = 80, rail = 12;
        s.circle(0, 0, column);
        s.circle(0, 0, band);
        s.filledRectangle(-15, -band - arm, 15, -band);
        s.filledRectangle(-110, -band - arm - rail, 110, -band - arm);
        ok &= s.save(folder / "Uchwyt_na_słupie.dxf");
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_data DATA_FOLDER\n");
        return 2;
    }
    namespace fs = std::filesystem;
    fs::path data = argv[1];
    fs::path descriptions = data / "Templates" / "Description";
    fs::path mountings = data / "Templates" / "Mounting";
    std::error_code error;
    fs::create_directories(descriptions, error);
    fs::create_directories(mountings, error);
    bool ok = writeDescriptions(descriptions);
    ok &= writeMountings(mountings);
    ok &= wendu::data::writeSignCatalogue(data / "Wzory");
    ok &= wendu::data::writeSignalHeads(data / "Swiatla");
    ok &= wendu::data::writeElevationMarkers(data / "Templates" / "Elevation");
    ok &= wendu::data::writeSlopeSymbol(data / "Templates" / "Slope");
    ok &= wendu::data::writeMarkingIcons(data / "Ikony", WENDU_LINETYPE_FILE);
    return ok ? 0 : 1;
}
