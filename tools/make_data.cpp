// Writes the drawings of the installation folder that are made rather than drawn by hand: the
// description labels (Templates/Description) and the sign mountings (Templates/Mounting).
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
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "host/database.h"
#include "host/dxf_tag.h"
#include "host/dxf_writer.h"

namespace {

using namespace wendu;
using wendu::host::Database;

// A new drawing and the box of what has been drawn in it.
class Sheet {
  public:
    explicit Sheet(int insertUnits) : db_(Database::makeNew()) {
        db_.setHeaderVar("$INSUNITS", {{70, std::to_string(insertUnits)}});
    }

    void line(double x1, double y1, double x2, double y2) {
        auto l = std::make_unique<Line>();
        l->start = {x1, y1, 0};
        l->end = {x2, y2, 0};
        grow(x1, y1);
        grow(x2, y2);
        db_.appendToModelSpace(std::move(l));
    }

    void rectangle(double x1, double y1, double x2, double y2) {
        auto p = std::make_unique<LwPolyline>();
        const double corners[4][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
        for (const auto& c : corners) {
            p->vertices.push_back({c[0], c[1]});
            grow(c[0], c[1]);
        }
        p->closed = true;
        db_.appendToModelSpace(std::move(p));
    }

    void circle(double cx, double cy, double r) {
        auto c = std::make_unique<Circle>();
        c->center = {cx, cy, 0};
        c->radius = r;
        grow(cx - r, cy - r);
        grow(cx + r, cy + r);
        db_.appendToModelSpace(std::move(c));
    }

    // A solid fill of a closed outline given by its vertices (bulge per vertex).
    void fill(const std::vector<LwVertex>& outline, Vec3 seed) {
        auto h = std::make_unique<Hatch>();
        HatchPath path;
        path.flags = 1 | 2;  // external, polyline
        path.vertices = outline;
        h->paths.push_back(path);
        h->seeds.push_back(seed);
        db_.appendToModelSpace(std::move(h));
    }
    void filledDisc(double cx, double cy, double r) {
        circle(cx, cy, r);
        fill({{cx - r, cy, 0, 0, 1}, {cx + r, cy, 0, 0, 1}}, {cx, cy, 0});
    }
    void filledRectangle(double x1, double y1, double x2, double y2) {
        rectangle(x1, y1, x2, y2);
        fill({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}, {(x1 + x2) / 2, (y1 + y2) / 2, 0});
    }

    void text(const std::string& s, double x, double y, double height) {
        auto t = std::make_unique<Text>();
        t->text = s;
        t->position = {x, y, 0};
        t->height = height;
        db_.appendToModelSpace(std::move(t));
    }

    void attribute(const std::string& tag, const std::string& prompt, double x, double y,
                   double height) {
        auto a = std::make_unique<AttDef>();
        a->tag = tag;
        a->prompt = prompt;
        a->position = {x, y, 0};
        a->height = height;
        db_.appendToModelSpace(std::move(a));
    }

    bool save(const std::filesystem::path& file) {
        using host::formatDouble;
        double pad = (maxX_ - minX_ + maxY_ - minY_) * 0.05;
        db_.setHeaderVar(
            "$EXTMIN",
            {{10, formatDouble(minX_ - pad)}, {20, formatDouble(minY_ - pad)}, {30, "0.0"}});
        db_.setHeaderVar(
            "$EXTMAX",
            {{10, formatDouble(maxX_ + pad)}, {20, formatDouble(maxY_ + pad)}, {30, "0.0"}});
        auto result = host::writeDxfFile(db_, file.string());
        if (!result.ok) std::fprintf(stderr, "%s: %s\n", file.c_str(), result.error.c_str());
        return result.ok;
    }

  private:
    void grow(double x, double y) {
        minX_ = std::min(minX_, x), maxX_ = std::max(maxX_, x);
        minY_ = std::min(minY_, y), maxY_ = std::max(maxY_, y);
    }

    Database db_;
    double minX_ = std::numeric_limits<double>::max(), minY_ = minX_;
    double maxX_ = std::numeric_limits<double>::lowest(), maxY_ = maxX_;
};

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
    return ok ? 0 : 1;
}
