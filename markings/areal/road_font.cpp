#include "markings/areal/road_font.h"

#include <map>

#include "markings/areal/cell_outline.h"

namespace wendu {

namespace {

constexpr int kColumns = 5;    // a letter's width in cells
constexpr int kRows = 7;       // its height in cells
constexpr int kSpacing = 1;    // cells between letters
constexpr int kWordSpace = 3;  // cells of a space

// A letter's rows from the top: 7 rows, or 9 with an accent above, or 8 with a tail below.
struct Glyph {
    int above = 0;  // rows above the letter's height (the accent)
    CellGrid rows;
};

const std::map<char32_t, Glyph>& glyphs() {
    static const std::map<char32_t, Glyph> table = [] {
        std::map<char32_t, Glyph> g;
        auto plain = [&](char32_t c, CellGrid rows) { g[c] = {0, std::move(rows)}; };
        plain(U'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"});
        plain(U'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."});
        plain(U'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."});
        plain(U'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."});
        plain(U'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"});
        plain(U'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."});
        plain(U'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"});
        plain(U'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"});
        plain(U'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."});
        plain(U'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."});
        plain(U'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"});
        plain(U'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"});
        plain(U'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"});
        plain(U'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"});
        plain(U'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."});
        plain(U'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."});
        plain(U'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"});
        plain(U'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"});
        plain(U'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."});
        plain(U'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."});
        plain(U'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."});
        plain(U'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."});
        plain(U'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."});
        plain(U'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"});
        plain(U'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."});
        plain(U'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"});
        plain(U'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."});
        plain(U'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."});
        plain(U'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"});
        plain(U'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."});
        plain(U'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."});
        plain(U'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."});
        plain(U'6', {".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."});
        plain(U'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."});
        plain(U'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."});
        plain(U'9', {".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."});
        plain(U'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."});
        plain(U'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."});
        plain(U'Ł', {".#...", ".#...", ".#.#.", ".##..", "##...", ".#...", ".####"});
        // Accents above (two rows) and tails below (one row).
        auto accented = [&](char32_t c, char32_t base) {
            Glyph glyph{2, {"..##.", ".##.."}};
            for (const std::string& row : g[base].rows) glyph.rows.push_back(row);
            g[c] = glyph;
        };
        accented(U'Ć', U'C');
        accented(U'Ń', U'N');
        accented(U'Ó', U'O');
        accented(U'Ś', U'S');
        accented(U'Ź', U'Z');
        Glyph dotted{2, {"..#..", "....."}};
        for (const std::string& row : g[U'Z'].rows) dotted.rows.push_back(row);
        g[U'Ż'] = dotted;
        auto tailed = [&](char32_t c, char32_t base) {
            Glyph glyph = g[base];
            glyph.rows.push_back("...##");
            g[c] = glyph;
        };
        tailed(U'Ą', U'A');
        tailed(U'Ę', U'E');
        return g;
    }();
    return table;
}

// The code points of UTF-8 text; a byte that does not start a well-formed sequence is taken
// as the character of that code (Latin-1), so no input is lost.
std::u32string decode(const std::string& text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        char32_t code = length == 1   ? c
                        : length == 2 ? (c & 0x1F)
                        : length == 3 ? (c & 0x0F)
                                      : (c & 0x07);
        bool ok = length > 0 && i + length <= text.size();
        for (int k = 1; ok && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            ok = (next >> 6) == 2;
            code = (code << 6) | (next & 0x3F);
        }
        if (!ok) {
            out.push_back(c);
            ++i;
            continue;
        }
        out.push_back(code);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

char32_t capital(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - U'a' + U'A';
    switch (c) {
        case U'ą':
            return U'Ą';
        case U'ć':
            return U'Ć';
        case U'ę':
            return U'Ę';
        case U'ł':
            return U'Ł';
        case U'ń':
            return U'Ń';
        case U'ó':
            return U'Ó';
        case U'ś':
            return U'Ś';
        case U'ź':
            return U'Ź';
        case U'ż':
            return U'Ż';
        default:
            return c;
    }
}

std::string encode(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

}  // namespace

PaintedText PaintText(const std::string& text, double height, double letterWidth) {
    PaintedText painted;
    const double cellWidth = letterWidth / kColumns, cellHeight = height / kRows;
    // The letters as cell columns from the left; spaces are gaps.
    struct Placed {
        const Glyph* glyph;
        int column;
    };
    std::vector<Placed> letters;
    int column = 0;
    for (char32_t c : decode(text)) {
        if (c == U' ') {
            column += kWordSpace;
            continue;
        }
        auto found = glyphs().find(capital(c));
        if (found == glyphs().end()) {
            painted.missing += encode(c);
            continue;
        }
        if (!letters.empty() || column > 0) column += letters.empty() ? 0 : kSpacing;
        letters.push_back({&found->second, column});
        column += kColumns;
    }
    if (letters.empty()) return painted;
    const int first = letters.front().column;
    const int cells = letters.back().column + kColumns - first;
    painted.width = cells * cellWidth;
    for (const Placed& letter : letters) {
        const Glyph& g = *letter.glyph;
        // The letter's body spans -height/2 to height/2; the accent rows lie above it and a
        // tail row below it.
        const int below = static_cast<int>(g.rows.size()) - g.above - kRows;
        const Point2 origin{(letter.column - first) * cellWidth - painted.width / 2,
                            -height / 2 - below * cellHeight};
        for (PaintOutline& o : TraceCells(g.rows, origin, cellWidth, cellHeight))
            painted.outlines.push_back(std::move(o));
    }
    return painted;
}

}  // namespace wendu
