// The shipped installation folder: the marking line types, the description labels, the sign
// mountings and the sign catalogue, read as the plug-in reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/database/database.h"
#include "host/database/palette.h"
#include "host/dxf/dxf_reader.h"
#include "host/session/lin_file.h"
#include "host/text/text_metrics.h"
#include "markings/arrow_catalogue.h"
#include "markings/line_catalogue.h"

namespace wendu {
namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(WENDU_SOURCE_DIR) / "data";

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

host::LinParseResult lineTypes() {
    return host::parseLinFile(readText(kData / "Wendu.lin"));
}

// The definition spelt exactly so (the plug-in asks for the catalogue's spelling).
const host::LinDefinition* definition(const host::LinParseResult& lin, const std::string& name) {
    for (const auto& d : lin.definitions)
        if (d.name == name) return &d;
    return nullptr;
}

// Dash length over pattern length; 1 for "Continuous".
std::optional<double> paintedFraction(const host::LinParseResult& lin, const std::string& name) {
    if (name == "Continuous") return 1.0;
    const auto* d = definition(lin, name);
    if (!d) return std::nullopt;
    double painted = 0, total = 0;
    for (const auto& e : d->elements) {
        if (e.isText || e.isShape) continue;
        painted += std::max(e.length, 0.0);
        total += std::fabs(e.length);
    }
    if (total <= 0) return std::nullopt;
    return painted / total;
}

// The line-marking catalogue: code, painted area per metre, first line type and width, second
// line type and width.
struct Marking {
    const char* code;
    double area;
    const char* first;
    double firstWidth;
    const char* second;
    double secondWidth;
};
const Marking kCatalogue[] = {
    {"P-1A", 0.04, "P-1A", 0.12, "Continuous", 0},
    {"P-1B", 0.04, "P-1B", 0.12, "Continuous", 0},
    {"P-1C", 0.12, "P-1C", 0.24, "Continuous", 0},
    {"P-1D", 0.06, "P-1D", 0.12, "Continuous", 0},
    {"P-1E", 0.12, "P-1E", 0.24, "Continuous", 0},
    {"P-2A", 0.12, "Continuous", 0.12, "Continuous", 0},
    {"P-2B", 0.24, "Continuous", 0.24, "Continuous", 0},
    {"P-3A", 0.2, "Continuous", 0.12, "P-6", 0.12},
    {"P-3B", 0.18, "Continuous", 0.12, "P-1D", 0.12},
    {"P-4", 0.24, "Continuous", 0.12, "Continuous", 0.12},
    {"P-5", 0.16, "P-6", 0.12, "P-6", 0.12},
    {"P-6", 0.08, "P-6", 0.12, "Continuous", 0},
    {"P-6a", 0.12 * 16 / 36, "P-6a", 0.12, "Continuous", 0},
    {"P-7A", 0.12, "P-7A", 0.24, "Continuous", 0},
    {"P-7B", 0.24, "P-7B", 0.24, "Continuous", 0},
    {"P-7C", 0.06, "P-7C", 0.12, "Continuous", 0},
    {"P-7D", 0.12, "P-7D", 0.12, "Continuous", 0},
    {"P-12", 0.5, "P-12", 0.5, "Continuous", 0},
    {"P-13", 0.2625, "P-13", 0, "Continuous", 0},
    {"P-14", 0.375, "P-14", 0.5, "Continuous", 0},
    {"P-19", 0.12, "P-19", 0.24, "Continuous", 0},
    {"P-25", 0.232, "P-25", 0, "Continuous", 0},
};

TEST(LineTypeFile, ParsesCleanlyAndDefinesEveryLineTypeTheMarkingsAskFor) {
    auto lin = lineTypes();
    EXPECT_TRUE(lin.errors.empty()) << lin.errors.front();
    std::set<std::string> wanted = {"P-13_", "P-25_"};
    for (const auto& m : kCatalogue)
        for (const char* name : {m.first, m.second})
            if (std::string(name) != "Continuous") wanted.insert(name);
    for (const auto& name : wanted) EXPECT_NE(definition(lin, name), nullptr) << name;
    std::set<std::string> names;
    for (const auto& d : lin.definitions) EXPECT_TRUE(names.insert(d.name).second) << d.name;
}

TEST(LineTypeFile, EachLinePaintsItsWidthTimesItsPaintedFractionPerMetre) {
    auto lin = lineTypes();
    // P-13 and P-25 are marks, not a painted width: their areas are those of their triangles.
    const std::set<std::string> marks = {"P-13", "P-25"};
    for (const auto& m : kCatalogue) {
        if (marks.count(m.code)) continue;
        auto first = paintedFraction(lin, m.first);
        auto second = paintedFraction(lin, m.second);
        ASSERT_TRUE(first && second) << m.code;
        double painted = m.firstWidth * *first + (m.secondWidth > 0 ? m.secondWidth * *second : 0);
        EXPECT_NEAR(painted, m.area, 1e-9) << m.code;
    }
    // The stop line is continuous; the warning lines have dashes longer than their gaps, and
    // the leading one leaves every third dash's place to a guide arrow.
    EXPECT_EQ(paintedFraction(lin, "P-12"), 1.0);
    EXPECT_NEAR(*paintedFraction(lin, "P-6"), 8.0 / 12, 1e-12);
    const auto* lead = definition(lin, "P-6a");
    ASSERT_TRUE(lead);
    std::vector<double> pattern;
    for (const auto& e : lead->elements) pattern.push_back(e.length);
    EXPECT_EQ(pattern, (std::vector<double>{8, -4, 8, -4 - 8 - 4}));
}

TEST(LineTypeFile, MarksLieOnTheRightAndTheUnderscoreTypesMirrorThemToTheLeft) {
    auto lin = lineTypes();
    auto patternLength = [](const host::LinDefinition& d) {
        double length = 0;
        for (const auto& e : d.elements) length += std::fabs(e.length);
        return length;
    };
    auto textOf = [](const host::LinDefinition& d) {
        std::vector<host::LinElement> texts;
        for (const auto& e : d.elements)
            if (e.isText) texts.push_back(e);
        return texts;
    };
    for (std::string code : {"P-13", "P-25"}) {
        const auto* right = definition(lin, code);
        const auto* left = definition(lin, code + "_");
        ASSERT_TRUE(right && left) << code;
        // The line itself is not painted: only dots and gaps besides the mark.
        for (const auto* d : {right, left})
            for (const auto& e : d->elements) EXPECT_LE(e.length, 0) << d->name;
        auto r = textOf(*right), l = textOf(*left);
        ASSERT_EQ(r.size(), 1u) << code;
        ASSERT_EQ(l.size(), 1u) << code;
        EXPECT_EQ(r[0].style, "Drogowy");
        EXPECT_GT(r[0].scale, 0.5) << code;
        EXPECT_EQ(r[0].rotation, 0) << code;
        EXPECT_LT(r[0].y, 0) << code;  // below the line: right of the drawing direction
        // Turned half a turn about the middle of the pattern: the same triangle on the other
        // side.
        const double length = patternLength(*right);
        EXPECT_EQ(l[0].text, r[0].text);
        EXPECT_EQ(l[0].style, r[0].style);
        EXPECT_EQ(l[0].scale, r[0].scale);
        EXPECT_EQ(l[0].rotation, 180) << code;
        EXPECT_NEAR(l[0].x, length - r[0].x, 1e-12) << code;
        EXPECT_EQ(l[0].y, -r[0].y) << code;
        EXPECT_EQ(patternLength(*left), length) << code;
        // Each triangle (1.047 text heights wide, its left edge at the glyph's origin) stands
        // inside its own pattern length, in its middle: none reaches before the line's start.
        const double width = 1.047 * r[0].scale;
        EXPECT_GT(r[0].x, 0) << code;
        EXPECT_LT(r[0].x + width, length) << code;
        EXPECT_NEAR(r[0].x + width / 2, length / 2, 0.01) << code;
    }
}

// ---- drawings ------------------------------------------------------------------------------

struct Box {
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
    void add(double x, double y) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    bool contains(double x, double y) const {
        return x >= minX && x <= maxX && y >= minY && y <= maxY;
    }
};

// Reads a drawing as the block library does; the reader must not have had to repair it.
void readClean(const fs::path& file, host::Database& db) {
    auto result = host::readDxfFile(file.string(), db);
    ASSERT_TRUE(result.ok) << file << ": " << result.error;
    EXPECT_TRUE(result.repairs.empty()) << file << ": " << result.repairs.front();
}

std::vector<const Entity*> modelSpace(const host::Database& db) {
    std::vector<const Entity*> out;
    for (Handle h : db.getAs<BlockRecord>(db.modelSpace())->entities)
        if (auto* e = db.getAs<Entity>(h)) out.push_back(e);
    return out;
}

// The box of the lines, circles and polylines.
Box outline(const std::vector<const Entity*>& entities) {
    Box box;
    for (const Entity* e : entities) {
        if (auto* l = dynamic_cast<const Line*>(e)) {
            box.add(l->start.x, l->start.y);
            box.add(l->end.x, l->end.y);
        } else if (auto* c = dynamic_cast<const Circle*>(e)) {
            box.add(c->center.x - c->radius, c->center.y - c->radius);
            box.add(c->center.x + c->radius, c->center.y + c->radius);
        } else if (auto* p = dynamic_cast<const LwPolyline*>(e)) {
            for (const auto& v : p->vertices) box.add(v.x, v.y);
        }
    }
    return box;
}

// The palette index a reader that knows no true colours draws: the nearest by the sum of the
// channel differences, never 7 (black on white paper), the lowest on ties.
int nearestIndex(std::int32_t rgb) {
    int best = 0, bestDistance = 1 << 30;
    for (int i = 1; i <= 255; ++i) {
        if (i == 7) continue;
        const std::uint32_t p = host::paletteColor(i);
        int distance = 0;
        for (int shift : {16, 8, 0})
            distance += std::abs(static_cast<int>((p >> shift) & 0xFF) - ((rgb >> shift) & 0xFF));
        if (distance < bestDistance) best = i, bestDistance = distance;
    }
    return best;
}

TEST(Drawings, EveryTrueColourCarriesTheNearestPaletteColour) {
    for (const auto& entry : fs::recursive_directory_iterator(kData)) {
        if (entry.path().extension() != ".dxf") continue;
        SCOPED_TRACE(entry.path().string());
        host::Database db;
        readClean(entry.path(), db);
        for (const auto& [handle, object] : db.objects())
            if (auto* e = dynamic_cast<const Entity*>(object.get()); e && e->trueColor >= 0) {
                EXPECT_EQ(e->color, nearestIndex(e->trueColor)) << std::hex << e->trueColor;
            }
    }
}

TEST(DescriptionBlocks, EachLabelHoldsTheTagsItsUsersFillInRowsInsideItsFrame) {
    const struct {
        const char* block;
        std::vector<std::string> tags;
    } labels[] = {
        {"P_Description_Vertical", {"Symbol", "State", "Size", "Irradiation", "Additional"}},
        {"P_Description_Horizontal",
         {"Additional", "Symbol", "Length", "Area", "State", "Area_of_rm"}},
        {"P_Description_Light",
         {"Sygnalizator", "State", "Sygnalization_group", "Attended_group", "Light_type",
          "Lens_diameter", "Light_source"}},
    };
    for (const auto& label : labels) {
        SCOPED_TRACE(label.block);
        host::Database db;
        readClean(kData / "Templates" / "Description" / (std::string(label.block) + ".dxf"), db);
        auto entities = modelSpace(db);
        Box frame = outline(entities);
        ASSERT_LT(frame.minX, frame.maxX);
        // Inserted by the middle of its left side.
        EXPECT_NEAR(frame.minX, 0, 1e-9);
        EXPECT_NEAR(frame.minY, -frame.maxY, 1e-9);
        std::vector<std::string> tags;
        std::set<double> rows;
        for (const Entity* e : entities) {
            auto* a = dynamic_cast<const AttDef*>(e);
            if (!a) continue;
            tags.push_back(a->tag);
            EXPECT_EQ(a->flags & 3, 0) << a->tag;  // neither invisible nor constant
            EXPECT_GT(a->height, 0) << a->tag;
            EXPECT_TRUE(frame.contains(a->position.x, a->position.y)) << a->tag;
            EXPECT_TRUE(frame.contains(a->position.x, a->position.y + a->height)) << a->tag;
            EXPECT_TRUE(rows.insert(a->position.y).second) << a->tag << " shares a row";
        }
        std::sort(tags.begin(), tags.end());
        auto expected = label.tags;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(tags, expected);
    }
}

TEST(Mountings, ThePostAndTheOthersArePlanViewsInMillimetresAroundTheirInsertionPoint) {
    fs::path folder = kData / "Templates" / "Mounting";
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".dxf") files.push_back(entry.path());
    EXPECT_GE(files.size(), 3u);
    EXPECT_TRUE(fs::exists(folder / "Słupek.dxf"));
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        host::Database db;
        readClean(file, db);
        Box box = outline(modelSpace(db));
        ASSERT_LT(box.minX, box.maxX);
        // Posts and brackets: centimetres to a metre or so, never drawn in metres.
        double size = std::max(box.maxX - box.minX, box.maxY - box.minY);
        EXPECT_GT(size, 50);
        EXPECT_LT(size, 1500);
        EXPECT_TRUE(box.contains(0, 0));
    }
    host::Database post;
    readClean(folder / "Słupek.dxf", post);
    Box box = outline(modelSpace(post));
    EXPECT_NEAR(box.minX, -box.maxX, 1e-9);  // the post's axis is the insertion point
    EXPECT_NEAR(box.minY, -box.maxY, 1e-9);
}

// ---- sign catalogue ------------------------------------------------------------------------

// The points of a polyline with its arcs cut into chords of at most 1.5 degrees.
std::vector<std::pair<double, double>> flatten(const LwPolyline& p) {
    std::vector<std::pair<double, double>> out;
    const std::size_t n = p.vertices.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto& a = p.vertices[i];
        out.emplace_back(a.x, a.y);
        if (a.bulge == 0 || (!p.closed && i + 1 == n)) continue;
        const auto& b = p.vertices[(i + 1) % n];
        // Centre from the chord and the bulge.
        double k = (1 - a.bulge * a.bulge) / (4 * a.bulge);
        double cx = (a.x + b.x) / 2 - (b.y - a.y) * k, cy = (a.y + b.y) / 2 + (b.x - a.x) * k;
        double r = std::hypot(a.x - cx, a.y - cy);
        double start = std::atan2(a.y - cy, a.x - cx), sweep = 4 * std::atan(a.bulge);
        int steps = static_cast<int>(std::ceil(std::fabs(sweep) / (1.5 * M_PI / 180)));
        for (int j = 1; j < steps; ++j) {
            double angle = start + sweep * j / steps;
            out.emplace_back(cx + r * std::cos(angle), cy + r * std::sin(angle));
        }
    }
    return out;
}

// Whether (x, y) lies inside the closed outline (any shape, by the crossings of a ray) or
// within `tolerance` of one of its sides.
bool insideOutline(const std::vector<std::pair<double, double>>& outline, double x, double y,
                   double tolerance) {
    bool inside = false;
    const std::size_t n = outline.size();
    for (std::size_t i = 0; i < n; ++i) {
        auto [ax, ay] = outline[i];
        auto [bx, by] = outline[(i + 1) % n];
        if ((ay > y) != (by > y) && x < ax + (y - ay) * (bx - ax) / (by - ay)) inside = !inside;
        const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
        const double t = l2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / l2, 0.0, 1.0) : 0;
        if (std::hypot(ax + t * dx - x, ay + t * dy - y) <= tolerance) return true;
    }
    return inside;
}

struct CatalogueEntry {
    std::string folder, code;
    fs::path file;
};

std::vector<CatalogueEntry> catalogue() {
    std::vector<CatalogueEntry> out;
    for (const auto& entry : fs::recursive_directory_iterator(kData / "Wzory"))
        if (entry.is_regular_file() && entry.path().extension() == ".dxf")
            out.push_back({entry.path().parent_path().filename().string(),
                           entry.path().stem().string(), entry.path()});
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.code < b.code; });
    return out;
}

TEST(SignDrawings, HoldEveryCategoryEachSignFiledUnderItsLetterWithAUniqueCode) {
    auto signs = catalogue();
    EXPECT_GE(signs.size(), 40u);
    std::map<char, std::set<std::string>> folders;  // category letter: folders holding it
    std::set<std::string> codes;
    for (const auto& s : signs) {
        // The file title becomes the block name: two signs of one code would share a block.
        EXPECT_TRUE(codes.insert(s.code).second) << s.code << " twice";
        ASSERT_GE(s.code.size(), 3u);
        EXPECT_EQ(s.code[1], '-') << s.code;
        EXPECT_EQ(s.code[0], s.folder[0]) << s.code << " filed under " << s.folder;
        folders[s.code[0]].insert(s.folder);
    }
    for (char category : std::string("ABCDEFGTU")) {
        EXPECT_EQ(folders[category].size(), 1u) << category;
        EXPECT_GE(std::count_if(signs.begin(), signs.end(),
                                [&](const auto& s) { return s.code[0] == category; }),
                  5)
            << category;
    }
}

TEST(SignDrawings, EachFaceIsFilledColouredAndOutlinedAtTrueSizeStandingOnItsInsertionPoint) {
    // Width of the face by category, in millimetres; 0: boards whose width follows the text
    // (the catalogue's own test measures every sign against the size its table gives).
    const std::map<char, double> widths = {{'A', 900}, {'B', 800}, {'C', 800}, {'D', 0}, {'E', 0},
                                           {'F', 0},   {'G', 0},   {'T', 600}, {'U', 0}};
    host::TextMetrics metrics;
    for (const auto& sign : catalogue()) {
        SCOPED_TRACE(sign.code);
        host::Database db;
        readClean(sign.file, db);
        auto entities = modelSpace(db);
        // The face's edges: its closed polylines (a St Andrew's cross over a half cross has
        // two); the face is the box of them all.
        Box face;
        std::vector<std::vector<std::pair<double, double>>> edges;
        for (const Entity* e : entities)
            if (auto* p = dynamic_cast<const LwPolyline*>(e); p && p->closed) {
                edges.push_back(flatten(*p));
                for (auto [x, y] : edges.back()) face.add(x, y);
            }
        ASSERT_FALSE(edges.empty());
        auto onFace = [&](double x, double y, double tolerance) {
            for (const auto& edge : edges)
                if (insideOutline(edge, x, y, tolerance)) return true;
            return false;
        };
        double width = face.maxX - face.minX, height = face.maxY - face.minY;
        // Millimetres, not metres, and the insertion point in the middle of the bottom.
        EXPECT_GT(width, 100);
        EXPECT_LT(width, 3000);
        EXPECT_GT(height, 200);
        EXPECT_NEAR(face.minY, 0, 1e-6);
        EXPECT_NEAR(face.minX, -face.maxX, 1e-6);
        // The nominal size is that of the sharp shape; rounded corners take a little off it.
        if (double nominal = widths.at(sign.code[0])) {
            EXPECT_LE(width, nominal + 1e-6);
            EXPECT_GE(width, nominal * 0.92);
        }
        // Solid fills of at least two colours, all inside the face; every entity coloured with
        // a palette colour (the grey variant is made from it) and a true colour.
        std::set<std::int32_t> fillColours;
        for (const Entity* e : entities) {
            EXPECT_TRUE(e->color >= 1 && e->color <= 255) << e->type << " colour " << e->color;
            EXPECT_NE(e->trueColor, -1) << e->type;
            if (auto* h = dynamic_cast<const Hatch*>(e)) {
                EXPECT_TRUE(h->solid && h->pattern == "SOLID");
                ASSERT_FALSE(h->paths.empty());
                fillColours.insert(h->trueColor);
                for (const auto& path : h->paths)
                    for (const auto& v : path.vertices)
                        EXPECT_TRUE(onFace(v.x, v.y, 1)) << v.x << ", " << v.y;
            } else if (auto* a = dynamic_cast<const AttDef*>(e)) {
                // A reference takes the definition's position but not its justification: the
                // default value, left aligned on its baseline there, must show on the face.
                EXPECT_EQ(a->style, "Drogowy");
                EXPECT_TRUE(a->halign == 0 && a->valign == 0 && !a->hasAlignPoint) << a->tag;
                const host::TextLayout shown = metrics.layoutText(db, *a, a->text);
                ASSERT_FALSE(shown.empty()) << a->tag;
                for (const Vec3& corner : shown.corners())
                    EXPECT_TRUE(onFace(corner.x, corner.y, 1))
                        << a->tag << " shows " << a->text << " out to " << corner.x << ", "
                        << corner.y;
            } else if (auto* t = dynamic_cast<const Text*>(e)) {
                EXPECT_EQ(t->style, "Drogowy");
                EXPECT_TRUE(onFace(t->alignPoint.x, t->alignPoint.y, 0));
            }
        }
        EXPECT_GE(fillColours.size(), 2u);
        EXPECT_NE(db.findRecord(host::TableId::Style, "Drogowy"), 0u);
    }
}

TEST(SignDrawings, SignsWithVariableContentAskForItAndTheOthersAskForNothing) {
    // The placement asks for every non-constant attribute by its tag and reads one word.
    const std::set<std::string> place = {"PLACE"}, town = {"TOWN"}, road = {"ROAD"},
                                speed = {"SPEED"}, name = {"NAME"}, distance = {"DISTANCE"},
                                length = {"LENGTH"};
    const std::map<std::string, std::set<std::string>> variable = {
        {"B-15", {"WIDTH"}},
        {"B-16", {"HEIGHT"}},
        {"B-17", length},
        {"B-18", {"MASS"}},
        {"B-19", {"AXLE"}},
        {"B-33", speed},
        {"B-34", speed},
        {"B-43", speed},
        {"B-44", speed},
        {"C-14", speed},
        {"C-15", speed},
        {"D-42", town},
        {"D-43", town},
        {"E-1", {"TOWN_AHEAD", "KM_AHEAD", "TOWN_RIGHT", "KM_RIGHT"}},
        {"E-1a", {"TOWN_AHEAD", "TOWN_EXIT", "DISTANCE"}},
        {"E-1b", {"TOWN_MOTORWAY", "TOWN_RIGHT"}},
        {"E-2a", {"TOWN_LEFT", "TOWN_AHEAD"}},
        {"E-2b", {"TOWN_AHEAD"}},
        {"E-2c", {"TOWN_LEFT", "TOWN_AHEAD"}},
        {"E-2d", {"TOWN_AHEAD"}},
        {"E-2e", {"TOWN_LEFT", "TOWN_AHEAD"}},
        {"E-2f", {"TOWN_AHEAD", "TOWN_MOTORWAY"}},
        {"E-3", {"ROAD", "PLACE"}},
        {"E-4", {"PLACE", "KM"}},
        {"E-5", place},
        {"E-5a", place},
        {"E-6", place},
        {"E-6a", place},
        {"E-6b", place},
        {"E-6c", place},
        {"E-7", place},
        {"E-8", place},
        {"E-8a", place},
        {"E-9", place},
        {"E-10", place},
        {"E-10a", place},
        {"E-10b", place},
        {"E-11", place},
        {"E-11a", place},
        {"E-11b", place},
        {"E-11c", place},
        {"E-12", place},
        {"E-12a", place},
        {"E-13", town},
        {"E-14", {"ROAD", "TOWN_1", "TOWN_2"}},
        {"E-15a", road},
        {"E-15b", road},
        {"E-15c", road},
        {"E-15d", road},
        {"E-16", road},
        {"E-17a", town},
        {"E-18a", town},
        {"E-20", {"JUNCTION"}},
        {"E-21", {"DISTRICT"}},
        {"F-3", name},
        {"F-3a", name},
        {"F-3b", name},
        {"F-3c", name},
        {"F-4", name},
        {"F-5", {"SPEED", "DISTANCE"}},
        {"F-22", speed},
        {"T-1", distance},
        {"T-1a", distance},
        {"T-1b", length},
        {"T-2", length},
        {"T-4", {"BENDS"}},
        {"T-9", {"GRADIENT"}},
        {"T-20", length},
        {"T-21", distance},
        {"T-31", {"CATEGORY"}},
        {"T-32", distance},
    };
    std::set<std::string> seen;
    for (const auto& sign : catalogue()) {
        SCOPED_TRACE(sign.code);
        host::Database db;
        readClean(sign.file, db);
        std::set<std::string> tags;
        for (const Entity* e : modelSpace(db)) {
            auto* a = dynamic_cast<const AttDef*>(e);
            if (!a) continue;
            EXPECT_TRUE(tags.insert(a->tag).second) << a->tag << " twice";
            EXPECT_EQ(a->flags & 3, 0) << a->tag;  // shown and asked for
            EXPECT_FALSE(a->prompt.empty()) << a->tag;
            EXPECT_EQ(a->tag.find(' '), std::string::npos) << a->tag;
            EXPECT_FALSE(a->text.empty()) << a->tag;
            EXPECT_EQ(a->text.find(' '), std::string::npos) << a->tag << ": " << a->text;
            EXPECT_GT(a->height, 50) << a->tag;
        }
        auto wanted = variable.find(sign.code);
        EXPECT_EQ(tags, wanted == variable.end() ? std::set<std::string>{} : wanted->second);
        if (wanted != variable.end()) seen.insert(sign.code);
    }
    EXPECT_EQ(seen.size(), variable.size());
}

// ---- the icons of the marking lists ---------------------------------------------------------

// One icon as drawn: the road square and the white pieces of paint on it.
struct IconDrawing {
    Box road;                                  // the grey fill
    std::vector<std::vector<LwVertex>> paint;  // the outer path of each white fill
    std::string geometry;                      // every vertex of the paint, rounded
};

constexpr std::int32_t kRoadGrey = 0x3C3C3C, kWhitePaint = 0xFFFFFF;

IconDrawing readIcon(const fs::path& file) {
    IconDrawing icon;
    host::Database db;
    readClean(file, db);
    for (const Entity* e : modelSpace(db)) {
        auto* hatch = dynamic_cast<const Hatch*>(e);
        if (!hatch || hatch->paths.empty()) continue;
        if (e->trueColor == kRoadGrey)
            for (const LwVertex& v : hatch->paths[0].vertices) icon.road.add(v.x, v.y);
        if (e->trueColor != kWhitePaint) continue;
        icon.paint.push_back(hatch->paths[0].vertices);
        for (const LwVertex& v : hatch->paths[0].vertices) {
            char point[48];
            std::snprintf(point, sizeof point, "%.2f,%.2f;", v.x, v.y);
            icon.geometry += point;
        }
        icon.geometry += "|";
    }
    return icon;
}

double areaOf(const std::vector<LwVertex>& path) {
    double twice = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const LwVertex& a = path[i];
        const LwVertex& b = path[(i + 1) % path.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) / 2;
}

// Every icon number of both lists has its drawing in Ikony/ and nothing else is there; each is
// a square of road with white paint inside it that covers enough of it to be seen at 32 pixels
// and not so much that the road is lost, and no two icons are alike.
TEST(MarkingIcons, EachListIconIsItsOwnMarkingPaintedOnASquareOfRoad) {
    std::map<int, std::string> numbers;  // icon number: code
    for (const W_Linetype& row : BuildLineMarkingCatalogue()) numbers[row.icon] = row.code;
    for (const W_Arrow& row : BuildArrowList()) numbers[row.icon] = row.code;
    EXPECT_EQ(numbers.size(), 33u) << "two rows share an icon";
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(kData / "Ikony"))
        files.insert(entry.path().filename().string());
    std::set<std::string> expected;
    for (const auto& [number, code] : numbers) expected.insert(std::to_string(number) + ".dxf");
    EXPECT_EQ(files, expected);

    std::set<std::string> seen;
    for (const auto& [number, code] : numbers) {
        SCOPED_TRACE(code);
        const IconDrawing icon = readIcon(kData / "Ikony" / (std::to_string(number) + ".dxf"));
        EXPECT_NEAR(icon.road.minX, -16, 1e-9);
        EXPECT_NEAR(icon.road.maxX, 16, 1e-9);
        EXPECT_NEAR(icon.road.minY, -16, 1e-9);
        EXPECT_NEAR(icon.road.maxY, 16, 1e-9);
        ASSERT_FALSE(icon.paint.empty());
        double painted = 0;
        for (const auto& piece : icon.paint) {
            painted += areaOf(piece);
            for (const LwVertex& v : piece) {
                EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
                EXPECT_TRUE(icon.road.contains(v.x, v.y)) << v.x << "," << v.y;
            }
        }
        EXPECT_GT(painted, 0.02 * 32 * 32);
        EXPECT_LT(painted, 0.5 * 32 * 32);
        EXPECT_TRUE(seen.insert(icon.geometry).second) << "drawn like another icon";
    }
}

// How some markings read: their pieces of paint (dashes, triangles, rectangles) and where they
// lie across the square.
TEST(MarkingIcons, DashesDoubleLinesEdgeLinesAndArrowsReadAsTheirMarkings) {
    enum Across { Middle, BothSides, LowerHalf, PointsUp };
    const struct {
        const char* code;
        std::size_t pieces;
        Across across;
    } cases[] = {
        {"P-2A", 1, Middle},     // continuous: one line the whole width
        {"P-1A", 2, Middle},     // 4 m dashes, 8 m gaps: two dashes of the 12 m pattern
        {"P-1D", 5, Middle},     // 1 m dashes and gaps: five
        {"P-4", 2, BothSides},   // double continuous
        {"P-5", 4, BothSides},   // double dashed: two warning lines
        {"P-3A", 3, BothSides},  // one continuous, one warning line
        {"P-7D", 1, LowerHalf},  // the edge line along the road's edge
        {"P-12", 1, Middle},     // the stop line
        {"P-13", 4, Middle},     // a row of triangles
        {"P-14", 4, Middle},     // a row of rectangles
        {"P-8A", 1, PointsUp},   // the straight arrow
    };
    std::map<std::string, int> numbers;
    for (const W_Linetype& row : BuildLineMarkingCatalogue()) numbers[row.code] = row.icon;
    for (const W_Arrow& row : BuildArrowList()) numbers[row.code] = row.icon;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(numbers.count(c.code));
        const IconDrawing icon =
            readIcon(kData / "Ikony" / (std::to_string(numbers[c.code]) + ".dxf"));
        EXPECT_EQ(icon.paint.size(), c.pieces);
        Box paint;
        for (const auto& piece : icon.paint)
            for (const LwVertex& v : piece) paint.add(v.x, v.y);
        switch (c.across) {
            case Middle:
                EXPECT_LT(paint.minY, 0);
                EXPECT_GT(paint.maxY, 0);
                EXPECT_NEAR(paint.minY + paint.maxY, 0, 1e-6) << "centred";
                break;
            case BothSides:
                for (const auto& piece : icon.paint) {
                    Box b;
                    for (const LwVertex& v : piece) b.add(v.x, v.y);
                    EXPECT_TRUE(b.minY > 0 || b.maxY < 0) << "each line off the middle";
                }
                EXPECT_NEAR(paint.minY + paint.maxY, 0, 1e-6);
                break;
            case LowerHalf:
                EXPECT_LT(paint.maxY, 0);
                break;
            case PointsUp: {
                // The tip is the one highest vertex, in the middle across.
                const auto& piece = icon.paint.front();
                auto top = std::max_element(piece.begin(), piece.end(),
                                            [](auto& a, auto& b) { return a.y < b.y; });
                EXPECT_NEAR(top->x, 0, 1e-6);
                EXPECT_GT(paint.maxY - paint.minY, paint.maxX - paint.minX) << "longer than wide";
                break;
            }
        }
        if (c.across != PointsUp && c.pieces == 1) {
            EXPECT_NEAR(paint.minX, -16, 1e-6) << "the line runs from edge to edge";
            EXPECT_NEAR(paint.maxX, 16, 1e-6);
        }
    }
}

}  // namespace
}  // namespace wendu

#ifdef WENDU_MANUAL_PATH
// "WenduMan" opens Wendu.pdf of the installation folder: the build makes it from doc/manual.ms,
// and it must be a whole PDF document that names every command of the table.
TEST(UserManual, IsACompletePdfInTheInstallationFolder) {
    std::ifstream in(WENDU_MANUAL_PATH, std::ios::binary);
    ASSERT_TRUE(in) << WENDU_MANUAL_PATH;
    std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    EXPECT_NE(pdf.find("%%EOF", pdf.size() > 64 ? pdf.size() - 64 : 0), std::string::npos);

    std::ifstream source(std::string(WENDU_SOURCE_DIR) + "/doc/manual.ms");
    std::string text((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    for (const char* command :
         {"OWendu",   "WenduMan",      "W_Menu",     "W_Koszowa",    "W_Kilometraz", "W_Likwidacja",
          "W_Wyspy",  "W_Swiatla",     "W_Strzalki", "W_Linie",      "W_InfoTab",    "E4",
          "E5",       "E17a",          "E18a",       "E21",          "Koty",         "Spadek",
          "Skarpa",   "W_Wspolrzedne", "Znaki",      "W_Ustawienia", "SzaryZnak",    "Kierunek",
          "Klotoida", "BonLine"})
        EXPECT_NE(text.find(command), std::string::npos) << command;
}
#endif
