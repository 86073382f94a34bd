// The survey symbols of the installation folder: the elevation markers (Templates/Elevation)
// and the slope symbol (Templates/Slope/Spadek).
//
// All are drawn in drawing units for insertion at scale 1 (the dialogs' text size and symbol
// size scale them), with their attribute 1 unit high. The insertion point is the drawing's
// origin: the marked point for the elevation markers, the middle of the slope line for the
// slope symbol, whose +X runs along the line towards its right-hand end.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "host/database/database.h"
#include "host/database/dxf_tag.h"
#include "host/dxf/dxf_writer.h"
#include "tools/data_parts.h"
#include "tools/drawing_kit.h"

namespace wendu::data {

namespace {

using host::Database;

constexpr int kUnitless = 0;
constexpr double kTextHeight = 1.0;

// A drawing of one symbol and the box of what it holds.
class Symbol {
  public:
    Symbol() : db_(newDrawing(kUnitless)) {}

    void line(double x1, double y1, double x2, double y2) {
        grow(x1, y1);
        grow(x2, y2);
        add(lineEntity(x1, y1, x2, y2));
    }

    // A closed outline and its solid fill.
    void filled(const std::vector<LwVertex>& corners) {
        auto outline = std::make_unique<LwPolyline>();
        outline->vertices = corners;
        outline->closed = true;
        double sx = 0, sy = 0;
        for (const LwVertex& v : corners) {
            grow(v.x, v.y);
            sx += v.x, sy += v.y;
        }
        add(std::move(outline));
        const double n = static_cast<double>(corners.size());
        add(solidFill({corners}, {sx / n, sy / n, 0}));
    }

    // An attribute definition with its default value, left aligned on the baseline from
    // (x, y): the references made of the block take the definition's position, not its
    // alignment, so the symbols keep to the plain alignment.
    void attribute(const std::string& tag, const std::string& prompt, const std::string& value,
                   double x, double y) {
        auto a = attributeDefinition(tag, prompt, value, x, y, kTextHeight);
        // The box of the default text, roughly: 0.7 of the height per character.
        const double width = 0.7 * kTextHeight * static_cast<double>(value.size());
        grow(x, y);
        grow(x + width, y + kTextHeight);
        add(std::move(a));
    }

    bool save(const std::filesystem::path& file) {
        return saveDrawing(db_, box_, 0.1 * std::max(box_.maxX - box_.minX, box_.maxY - box_.minY),
                           file);
    }

  private:
    void add(std::unique_ptr<Entity> e) { db_.appendToModelSpace(std::move(e)); }
    void grow(double x, double y) { box_.grow(x, y); }

    Database db_;
    DrawingBox box_;
};

constexpr char kLevelTag[] = "Poziom";
constexpr char kSlopeTag[] = "Spadek";

}  // namespace

bool writeElevationMarkers(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    bool ok = true;
    {
        // Kota1, a level in a profile: a filled triangle standing on its tip at the marked
        // point, on the level line, with the height to the right of it above the line.
        Symbol s;
        s.line(-1.0, 0, 6.5, 0);
        s.filled({{-0.45, 0.8}, {0, 0}, {0.45, 0.8}});
        s.attribute(kLevelTag, "Level", "+ 0.00", 0.7, 0.15);
        ok &= s.save(folder / "Kota1.dxf");
    }
    {
        // Kota2, a spot height in a cross-section: a cross on the marked point, the height
        // written above it to the right.
        Symbol s;
        s.line(-0.3, -0.3, 0.3, 0.3);
        s.line(-0.3, 0.3, 0.3, -0.3);
        s.attribute(kLevelTag, "Level", "+ 0.00", 0.3, 0.45);
        ok &= s.save(folder / "Kota2.dxf");
    }
    return ok;
}

bool writeSlopeSymbol(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The symbol always lies turned towards the line's right-hand end, whichever way the line
    // falls, so the arrow has a head at both ends: it marks the stretch the slope text is for.
    Symbol s;
    constexpr double half = 2.5, head = 0.6, wing = 0.2, lift = 0.3;
    s.line(-half + head, lift, half - head, lift);
    s.filled({{half, lift}, {half - head, lift + wing}, {half - head, lift - wing}});
    s.filled({{-half, lift}, {-half + head, lift - wing}, {-half + head, lift + wing}});
    s.attribute(kSlopeTag, "Slope", "2%", -1.0, lift + wing + 0.25);
    return s.save(folder / "Spadek.dxf");
}

}  // namespace wendu::data
