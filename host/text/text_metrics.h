// Text metrics of the headless host: the font of a text style found and loaded, lines shaped
// from the font's glyphs, texts and multi-line texts laid out as a CAD program measures them.
// The extents of a text and what the renderer draws come from the same layout.
//
// A style's font file is looked for in the font folders given (the installation folder), then
// among the system's fonts (fontconfig), else the texts are drawn in the fallback font, DejaVu
// Sans. The text height is the capital height: the font is scaled so that "H" is as tall as
// the text's height.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/database/database.h"

namespace wendu::host {

// x' = a x + c y + e, y' = b x + d y + f.
struct TextAffine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    void apply(double x, double y, double& ox, double& oy) const {
        ox = a * x + c * y + e;
        oy = b * x + d * y + f;
    }
    TextAffine operator*(const TextAffine& o) const {  // this after o
        return {a * o.a + c * o.b, b * o.a + d * o.b,     a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.e + c * o.f + e, b * o.e + d * o.f + f};
    }
};

// One glyph's outline in font units (y up): contours of moves, lines and cubic curves.
struct GlyphOutline {
    enum Op : std::uint8_t { kMove, kLine, kCubic, kClose };  // a cubic takes three points
    std::vector<std::uint8_t> ops;
    std::vector<double> xy;                         // the points, x and y in turn
    bool inked = false;                             // false for spaces
    double minX = 0, minY = 0, maxX = 0, maxY = 0;  // the exact box of the ink
};

struct PlacedGlyph {
    std::shared_ptr<const GlyphOutline> outline;
    TextAffine place;     // font units to the baseline frame
    int colorIndex = -1;  // a colour of its own (multi-line text \C): 1..255; -1 none
    int trueColor = -1;   // \c: 0xRRGGBB; -1 none
};

struct TextBox {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool empty = true;
    void add(double x, double y);
};

// One column of a laid-out multi-line text, in the baseline frame: its top left corner, its
// width, its height as set (0: none; the last column the text may use takes all that is left
// whatever its height), and `box`, the part of the text's box its lines cover (empty when it
// has no line to show). A text without columns has one.
struct TextColumn {
    double left = 0, top = 0, width = 0, height = 0;
    TextBox box;
};

// A laid-out text. The baseline frame has x along the (first) baseline and y up, in drawing
// units, its origin at the insertion point; `toPlane` maps it to the text's plane, and the
// plane lies in the world at `origin` with unit axes `xAxis`, `yAxis`.
struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    // The ink of the glyphs, stretched in y to cover each line from its baseline to its
    // capital height; a line without ink gives its advance instead. Empty: nothing to show.
    TextBox box;
    std::vector<TextColumn> columns;  // of a multi-line text, in the order the text flows
    TextAffine toPlane;
    Vec3 origin, xAxis{1, 0, 0}, yAxis{0, 1, 0};

    bool empty() const { return box.empty; }
    Vec3 toWorld(double x, double y) const;  // a point of the baseline frame
    TextAffine toWorldXY() const;            // the baseline frame to world x and y
    std::array<Vec3, 4> corners() const;     // of `box`, in the world, counter-clockwise
};

class TextMetrics {
  public:
    // `fontFolders`: searched for a style's font file before the system's fonts.
    explicit TextMetrics(std::vector<std::string> fontFolders = {});
    ~TextMetrics();
    TextMetrics(const TextMetrics&) = delete;
    TextMetrics& operator=(const TextMetrics&) = delete;

    // A single-line text (TEXT, ATTRIB, ATTDEF) showing `shown` (its text, or a definition's
    // tag), with its %% codes replaced; %%u, %%o and %%k draw under-, over- and
    // strike-through lines.
    // With `boxOnly` the layout has its box but no glyphs (what measuring needs).
    TextLayout layoutText(const Database& db, const Text& text, const std::string& shown,
                          bool boxOnly = false);
    // A multi-line text: paragraphs, format codes, line spacing, its width and attachment, and
    // its columns (read from its kept tags): the lines flow into the next column at a column
    // break \N or when a column is full at its height; the box covers all columns.
    TextLayout layoutMText(const Database& db, const MText& text);

    // The file of the font a style's texts are drawn in; empty when no font could be loaded
    // (texts are then measured by an estimate and not drawn).
    std::string fontPath(const Database& db, const std::string& style);
    // The folders given: metrics for another thread are made from them.
    const std::vector<std::string>& fontFolders() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A single-line text with its %% codes replaced: %%d degree, %%p plus-minus, %%c diameter,
// %%nnn the character of that number, %%% a percent sign; %%u, %%o and %%k (under-, over- and
// strike-through toggles) dropped.
std::string replacePercentCodes(const std::string& text);

// The folders the installation folder gives for fonts: itself and its "Fonts" subfolder.
std::vector<std::string> fontFoldersOf(const std::string& installDir);

}  // namespace wendu::host
