// The icons of the line-marking and arrow lists (Ikony/): one drawing per icon number of the
// two catalogues, named after the number, which the dialogs show as their rows' 32 × 32
// pictures.
//
// Each icon is a square of dark road surface 32 units wide, one unit a pixel of the list's
// picture, centred on the origin, with the marking painted on it:
//
// - Longitudinal lines run across the square from left to right with the dash pattern of their
//   line type in Wendu.lin and the catalogue's widths (20 units a metre across, so 0.12 m is
//   2.4 units). Along the line a pattern is shown shorter the longer it is (the visible length
//   grows with the square root of the pattern), so that a 12 m pattern shows two dashes and
//   gaps and a 1 m pattern five: the ratio of dash to gap and the count of dashes tell the
//   markings apart. Double lines are two lines 0.24 m either side of the middle; the dashed
//   line of a one-side passing line is the lower one. Edge lines run along the lower edge of
//   the square, beside a strip of verge, as they run beside the road's edge.
// - Stop lines and rows of marks (the lines half a metre wide, and the triangles) keep their
//   shapes: one scale both ways, 12 units a metre, so that three or four rectangles or
//   triangles show.
// - Arrows point up the square, the direction of travel, from the catalogue's outline of their
//   long form, widened across 2.5 times (an arrow 7.5 m long and 0.75 m wide would be a
//   hairline at this size) and scaled to fit the square.
//
// The paint is white: the markings of both lists are white in the road-marking regulation
// (yellow is kept for temporary markings and bus and taxi stops, none of them in these
// lists).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "host/database/palette.h"
#include "host/session/lin_file.h"
#include "markings/arrow_catalogue.h"
#include "markings/line_catalogue.h"
#include "tools/data_parts.h"
#include "tools/sheet.h"

namespace wendu::data {

namespace {

constexpr double kHalf = 16;  // half the square's side

// Colours: asphalt, the white of road paint, and grass beside an edge line.
constexpr std::int32_t kRoad = 0x3C3C3C, kPaint = 0xFFFFFF, kVerge = 0x4E7A3A;

// Longitudinal lines: units a metre across, and the visible length of a 12 m pattern.
constexpr double kAcross = 20, kTwelveMetreView = 24;
// At most this many repeats of a short pattern.
constexpr double kMostRepeats = 5;
// Stop lines and rows of marks: units a metre both ways.
constexpr double kTransverse = 12;
// Edge lines: the middle of the line above the lower edge, and the verge strip below it.
constexpr double kEdgeLine = 7, kVergeStrip = 3;
// Half the offset of a double line's two lines from the picked line, metres.
constexpr double kDoubleOffset = 0.24;
// The box of the triangle glyph of the mark line types, in text heights (Wendu.lin).
constexpr double kGlyphWidth = 1.047, kGlyphHeight = 1.050;
// Arrows: widened across, and the longest side of the fitted outline.
constexpr double kArrowWidening = 2.5, kArrowFit = 28;

// The palette colour a reader without true colours shows: the nearest by the sum of the
// channel differences, never 7 (black on white paper), the lowest on ties.
int nearestIndex(std::int32_t rgb) {
    int best = 1, bestDistance = 1 << 30;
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

class Icon {
  public:
    Icon() : sheet_(0) {
        colour(kRoad);
        sheet_.filledRectangle(-kHalf, -kHalf, kHalf, kHalf);
        colour(kPaint);
    }

    void colour(std::int32_t rgb) { sheet_.pen(nearestIndex(rgb), rgb); }

    // A painted area: its outline filled.
    void paint(const std::vector<P>& corners) {
        if (corners.size() < 3) return;
        double cx = 0, cy = 0;
        for (const P& c : corners) cx += c.x / corners.size(), cy += c.y / corners.size();
        sheet_.outline(polylinePath(corners));
        sheet_.fill(polylinePath(corners), {cx, cy, 0});
    }
    void paintBox(double x1, double y1, double x2, double y2) {
        paint({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
    }

    bool save(const std::filesystem::path& file) { return sheet_.save(file); }

  private:
    Sheet sheet_;
};

// The part of a polygon left of the square's right edge (a line runs on beyond the square).
std::vector<P> clippedToTheRightEdge(const std::vector<P>& polygon) {
    std::vector<P> out;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const P& a = polygon[i];
        const P& b = polygon[(i + 1) % polygon.size()];
        const bool aIn = a.x <= kHalf, bIn = b.x <= kHalf;
        if (aIn) out.push_back(a);
        if (aIn != bIn) out.push_back({kHalf, a.y + (b.y - a.y) * (kHalf - a.x) / (b.x - a.x)});
    }
    return out;
}

// How one line of a marking is painted along the square.
struct LineScale {
    double along = 0;   // units a metre along the line
    double across = 0;  // units a metre across it
};

// The pattern of a line type: its elements, empty for a continuous line (no gap in it).
std::vector<host::LinElement> patternOf(const host::LinParseResult& lin, const std::string& name) {
    for (const host::LinDefinition& d : lin.definitions) {
        if (d.name != name) continue;
        const bool gapped = std::any_of(d.elements.begin(), d.elements.end(),
                                        [](const host::LinElement& e) { return e.length < 0; });
        return gapped ? d.elements : std::vector<host::LinElement>{};
    }
    return {};
}

double patternLength(const std::vector<host::LinElement>& pattern) {
    double total = 0;
    for (const host::LinElement& e : pattern) total += std::fabs(e.length);
    return total;
}

// One line of a marking across the square, its middle at `y`; `width` in metres.
void paintLine(Icon& icon, const std::vector<host::LinElement>& pattern, double width, double y,
               const LineScale& scale) {
    const double half = width * scale.across / 2;
    const double length = patternLength(pattern);
    if (pattern.empty() || length <= 0) {
        if (half > 0) icon.paintBox(-kHalf, y - half, kHalf, y + half);
        return;
    }
    for (double start = 0; - kHalf + start * scale.along < kHalf; start += length) {
        double at = start;
        for (const host::LinElement& e : pattern) {
            const double x = -kHalf + at * scale.along;
            if (e.isText) {
                // A triangle glyph: its base on the line from the element's offset, its apex
                // on the side its offset is on.
                const double base = e.scale * kGlyphWidth * scale.along;
                const double height = e.scale * kGlyphHeight * scale.across;
                const double x0 = x + e.x * scale.along;
                const double side = e.y < 0 ? -1 : 1;
                if (x0 < kHalf)
                    icon.paint(clippedToTheRightEdge(
                        {{x0, y}, {x0 + base, y}, {x0 + base / 2, y + side * height}}));
            } else if (e.length > 0 && half > 0 && x < kHalf) {
                icon.paintBox(x, y - half, std::min(x + e.length * scale.along, kHalf), y + half);
            }
            at += std::fabs(e.length);
        }
    }
}

bool isEdgeLine(const std::string& code) {
    return code.rfind("P-7", 0) == 0;
}

// Stop lines and rows of marks: half a metre wide, or made of triangles.
bool isTransverse(const W_Linetype& row) {
    return row.firstWidth >= 0.5 || HasLimitedSide(row.code);
}

bool writeLineIcon(const W_Linetype& row, const host::LinParseResult& lin,
                   const std::filesystem::path& file) {
    Icon icon;
    const auto first = patternOf(lin, row.firstLinetype);
    const auto second = patternOf(lin, row.secondLinetype);
    if (isTransverse(row)) {
        const LineScale scale{kTransverse, kTransverse};
        // Marks lie on one side of the line: the row of them is centred on the square.
        double y = 0;
        for (const host::LinElement& e : first)
            if (e.isText) y = (e.y < 0 ? 1 : -1) * e.scale * kGlyphHeight * kTransverse / 2;
        paintLine(icon, first, row.firstWidth, y, scale);
        return icon.save(file);
    }
    // The longer the pattern, the more of it fits: the dashed line of a one-side passing line
    // sets the scale.
    const auto& dashed = first.empty() ? second : first;
    const double length = patternLength(dashed);
    double view = kTwelveMetreView;
    if (length > 0)
        view = std::min(kTwelveMetreView * std::sqrt(length / 12), kMostRepeats * length);
    const LineScale scale{2 * kHalf / view, kAcross};
    if (IsDoubleMarking(row.code)) {
        const double offset = kDoubleOffset * kAcross;
        paintLine(icon, first, row.firstWidth, offset, scale);
        paintLine(icon, HasDashedSide(row.code) ? second : first, row.secondWidth, -offset, scale);
    } else if (isEdgeLine(row.code)) {
        icon.colour(kVerge);
        icon.paintBox(-kHalf, -kHalf, kHalf, -kHalf + kVergeStrip);
        icon.colour(kPaint);
        paintLine(icon, first, row.firstWidth, -kHalf + kEdgeLine, scale);
    } else {
        paintLine(icon, first, row.firstWidth, 0, scale);
    }
    return icon.save(file);
}

bool writeArrowIcon(const W_Arrow& row, const std::filesystem::path& file) {
    const auto outline = ArrowOutline(ChooseArrow(row, kLongForm).blockName);
    if (!outline || outline->size() < 3) {
        std::fprintf(stderr, "%s: no outline for %s\n", file.c_str(), row.code.c_str());
        return false;
    }
    // Up the square is the direction of travel, the left of it to the left.
    std::vector<P> shape;
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const Point2& v : *outline) {
        const P p{-v.y * kArrowWidening, v.x};
        shape.push_back(p);
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    const double side = std::max(maxX - minX, maxY - minY);
    if (!(side > 0)) return false;
    const double k = kArrowFit / side, cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    for (P& p : shape) p = {(p.x - cx) * k, (p.y - cy) * k};
    Icon icon;
    icon.paint(shape);
    return icon.save(file);
}

}  // namespace

bool writeMarkingIcons(const std::filesystem::path& folder,
                       const std::filesystem::path& linetypes) {
    std::ifstream in(linetypes, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot be read\n", linetypes.c_str());
        return false;
    }
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    const host::LinParseResult lin = host::parseLinFile(text);
    std::error_code error;
    std::filesystem::create_directories(folder, error);

    bool ok = true;
    std::set<int> written;
    // One drawing per number: two rows sharing a number would show one picture for both.
    auto fileOf = [&](int icon, const std::string& code) {
        if (!written.insert(icon).second) {
            std::fprintf(stderr, "icon %d of %s is another row's\n", icon, code.c_str());
            ok = false;
        }
        return folder / (std::to_string(icon) + ".dxf");
    };
    for (const W_Linetype& row : BuildLineMarkingCatalogue())
        ok &= writeLineIcon(row, lin, fileOf(row.icon, row.code));
    for (const W_Arrow& row : BuildArrowList())
        ok &= writeArrowIcon(row, fileOf(row.icon, row.code));
    return ok;
}

}  // namespace wendu::data
