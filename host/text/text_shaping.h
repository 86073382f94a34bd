// Fonts and shaping behind the text metrics: fonts loaded with FreeType (found in the
// installation folder, by fontconfig, or the fallback), glyph outlines, runs shaped with
// HarfBuzz. Shared by the single-line and the multi-line layout.
#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BBOX_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <harfbuzz/hb.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "host/database/text_encoding.h"
#include "host/text/text_metrics.h"

namespace wendu::host::shaping {

inline constexpr double kPi = 3.14159265358979323846;

inline constexpr char kFallbackPath[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

inline constexpr char kFallbackFile[] = "dejavusans.ttf";

inline constexpr double kLineSpacing = 5.0 / 3.0;

inline constexpr double kEstimateAdvance = 0.6;

inline std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

inline std::string squeezed(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '-' && c != '_')
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

inline std::string baseName(const std::string& path) {
    auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

inline bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline Vec3 scaled(const Vec3& v, double k) {
    return {v.x * k, v.y * k, v.z * k};
}

inline double norm(const Vec3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

inline std::string validUtf8(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        std::size_t len = c < 0x80         ? 1
                          : (c >> 5) == 6  ? 2
                          : (c >> 4) == 14 ? 3
                          : (c >> 3) == 30 ? 4
                                           : 0;
        bool ok = len > 0 && i + len <= s.size();
        for (std::size_t k = 1; ok && k < len; ++k)
            ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        if (!ok) {
            out += '?';
            ++i;
            continue;
        }
        if (len == 1 && c < 0x20 && c != '\n')
            out += ' ';
        else if (len == 1 && c == 0x7F)
            out += ' ';
        else
            out.append(s, i, len);
        i += len;
    }
    return out;
}

inline std::size_t codepoints(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

struct Font {
    std::string path;
    FT_Face face = nullptr;
    hb_blob_t* blob = nullptr;
    hb_face_t* hbFace = nullptr;
    hb_font_t* hbFont = nullptr;
    double capHeight = 0;  // font units
    double descender = 0;  // font units below the baseline, positive
    std::unordered_map<unsigned, std::shared_ptr<const GlyphOutline>> glyphs;

    Font() = default;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font() {
        if (hbFont) hb_font_destroy(hbFont);
        if (hbFace) hb_face_destroy(hbFace);
        if (blob) hb_blob_destroy(blob);
        if (face) FT_Done_Face(face);
    }
};

;

;

struct SystemFont {
    std::string file, family;  // one entry for each family name of the file
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    bool operator<(const SystemFont& o) const {
        return std::tie(file, family) < std::tie(o.file, o.family);
    }
};

;

struct RunStyle {
    Font* font = nullptr;  // none: no font could be loaded, the run is estimated
    double height = 1, widthFactor = 1, oblique = 0, tracking = 1;
    int colorIndex = -1, trueColor = -1;
    bool underline = false, overline = false, strike = false;
    bool keepGlyphs = true;  // false: only the advance and the ink box are wanted
};

;

inline constexpr double kBarThickness = 0.06, kUnderline = -0.2, kOverline = 1.15, kStrike = 0.5;

struct Run {
    std::vector<PlacedGlyph> glyphs;
    TextBox ink;
    double advance = 0;
};

;

// ---- defined in the topic files --------------------------------------------------------

std::shared_ptr<const GlyphOutline> loadOutline(Font& font, unsigned gid);

std::unique_ptr<Font> openFont(FT_Library lib, const std::string& path);

std::vector<SystemFont> listSystemFonts();

std::shared_ptr<const GlyphOutline> unitSquare();

TextAffine translated(double dx, double dy, const TextAffine& m);

void addBox(TextBox& box, const TextBox& other, double dx = 0, double dy = 0);

}  // namespace wendu::host::shaping

namespace wendu::host {

// The text files of this folder use the shaping helpers unqualified.
using namespace shaping;

struct TextMetrics::Impl {
    std::vector<std::string> folders;
    FT_Library lib = nullptr;
    bool libTried = false;
    std::map<std::string, std::unique_ptr<Font>> byPath;  // null: unreadable
    std::map<std::string, Font*> byFile;                  // a style's font file name
    std::map<std::string, Font*> byFamily;                // a family with bold and italic
    std::vector<SystemFont> system;
    bool listed = false;
    Font* fallback = nullptr;
    bool fallbackTried = false;
    hb_buffer_t* buffer = nullptr;
    std::shared_ptr<const GlyphOutline> square = unitSquare();

    ~Impl() {
        byPath.clear();
        if (buffer) hb_buffer_destroy(buffer);
        if (lib) FT_Done_FreeType(lib);
    }

    FT_Library library() {
        if (!libTried) {
            libTried = true;
            if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
        }
        return lib;
    }

    const std::vector<SystemFont>& systemFonts() {
        if (!listed) {
            listed = true;
            system = listSystemFonts();
        }
        return system;
    }

    Font* load(const std::string& path) {
        auto found = byPath.find(path);
        if (found != byPath.end()) return found->second.get();
        std::error_code ec;
        std::unique_ptr<Font> font;
        if (std::filesystem::is_regular_file(path, ec)) font = openFont(library(), path);
        return byPath.emplace(path, std::move(font)).first->second.get();
    }

    Font* fallbackFont() {
        if (!fallbackTried) {
            fallbackTried = true;
            fallback = load(kFallbackPath);
            for (const SystemFont& f : systemFonts()) {
                if (fallback) break;
                if (lower(baseName(f.file)) == kFallbackFile) fallback = load(f.file);
            }
        }
        return fallback;
    }

    // A font file by name: in the font folders, then among the system's fonts by file name,
    // then by family name; none when not found or unreadable.
    Font* findFile(const std::string& file) {
        std::string base = lower(baseName(file));
        auto dot = base.rfind('.');
        std::string stem = dot == std::string::npos ? base : base.substr(0, dot);
        std::string ext = dot == std::string::npos ? "" : base.substr(dot);
        if (stem.empty() || ext == ".shx") return nullptr;  // shape fonts are not outlines
        std::set<std::string> names;
        if (ext.empty())
            names = {stem + ".ttf", stem + ".otf", stem + ".ttc"};
        else
            names = {base};
        for (const std::string& folder : folders) {
            std::error_code ec;
            std::vector<std::string> hits;
            for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
                 it.increment(ec))
                if (names.count(lower(it->path().filename().string())))
                    hits.push_back(it->path().string());
            std::sort(hits.begin(), hits.end());
            for (const std::string& hit : hits)
                if (Font* f = load(hit)) return f;
        }
        for (const SystemFont& f : systemFonts())
            if (names.count(lower(baseName(f.file))))
                if (Font* font = load(f.file)) return font;
        return findFamily(stem, false, false);
    }

    // A system font of a family, the closest in weight and slant.
    Font* findFamily(const std::string& family, bool bold, bool italic) {
        std::string key = squeezed(family) + (bold ? "|b" : "|") + (italic ? "i" : "");
        auto found = byFamily.find(key);
        if (found != byFamily.end()) return found->second;
        std::string want = squeezed(family);
        std::vector<std::pair<int, std::string>> candidates;
        for (const SystemFont& f : systemFonts()) {
            if (want.empty() || squeezed(f.family) != want) continue;
            int weight = bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
            int score =
                std::abs(f.weight - weight) + ((f.slant != FC_SLANT_ROMAN) != italic) * 1000;
            candidates.emplace_back(score, f.file);
        }
        std::sort(candidates.begin(), candidates.end());
        Font* font = nullptr;
        for (const auto& c : candidates)
            if ((font = load(c.second))) break;
        byFamily[key] = font;
        return font;
    }

    Font* forFile(const std::string& file) {
        std::string key = lower(file);
        auto found = byFile.find(key);
        if (found != byFile.end()) return found->second;
        Font* f = findFile(file);
        if (!f) f = fallbackFont();
        byFile[key] = f;
        return f;
    }

    Font* forStyle(const Database& db, const std::string& style) {
        const auto* record = db.record<TextStyle>(TableId::Style, style);
        return forFile(record ? record->font : std::string());
    }

    // One piece of a line shaped in a style, with its bars.
    Run shape(const std::string& utf8, const RunStyle& st) {
        Run run = shapeGlyphs(utf8, st);
        double t = kBarThickness * st.height;
        for (auto [on, at] : {std::pair{st.underline, kUnderline},
                              {st.overline, kOverline},
                              {st.strike, kStrike}}) {
            if (!on || !(run.advance > 0)) continue;
            double y = at * st.height - t / 2;
            run.glyphs.push_back(
                {square, {run.advance, 0, 0, t, 0, y}, st.colorIndex, st.trueColor});
            run.ink.add(0, y);
            run.ink.add(run.advance, y + t);
        }
        return run;
    }

    // Long texts are shaped a piece at a time (cut after a space where there is one), so
    // that the shaping buffer stays small whatever the length of the text.
    Run shapeGlyphs(const std::string& utf8, const RunStyle& st) {
        constexpr std::size_t kPiece = 16 * 1024;
        if (utf8.size() <= kPiece || !st.font) return shapePiece(utf8, st);
        Run run;
        if (st.keepGlyphs) run.glyphs.reserve(codepoints(utf8));
        for (std::size_t at = 0; at < utf8.size();) {
            std::size_t end = std::min(utf8.size(), at + kPiece);
            if (end < utf8.size()) {
                std::size_t space = utf8.rfind(' ', end);
                if (space != std::string::npos && space > at) end = space + 1;
                while (end > at + 1 && end < utf8.size() &&
                       (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
                    --end;  // not inside a letter
            }
            Run piece = shapePiece(utf8.substr(at, end - at), st);
            for (PlacedGlyph& g : piece.glyphs) {
                g.place = translated(run.advance, 0, g.place);
                run.glyphs.push_back(std::move(g));
            }
            addBox(run.ink, piece.ink, run.advance, 0);
            run.advance += piece.advance;
            at = end;
        }
        if (buffer) {
            // Its storage grew with the pieces; it is given back.
            hb_buffer_destroy(buffer);
            buffer = nullptr;
        }
        return run;
    }

    Run shapePiece(const std::string& utf8, const RunStyle& st) {
        Run run;
        double wf = st.widthFactor, sh = std::tan(st.oblique * kPi / 180);
        if (!st.font) {
            for (std::size_t i = 0, n = codepoints(utf8); i < n; ++i) {
                if (utf8[0] != ' ') {
                    run.ink.add(run.advance, 0);
                    run.ink.add(run.advance + kEstimateAdvance * st.height * wf, st.height);
                }
                run.advance += kEstimateAdvance * st.height * wf * st.tracking;
            }
            return run;
        }
        Font& font = *st.font;
        if (!buffer) buffer = hb_buffer_create();
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf8(buffer, utf8.data(), static_cast<int>(utf8.size()), 0,
                           static_cast<int>(utf8.size()));
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font.hbFont, buffer, nullptr, 0);
        unsigned count = 0;
        hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
        double k = st.height / font.capHeight;
        for (unsigned i = 0; i < count; ++i) {
            auto outline = loadOutline(font, info[i].codepoint);
            double x = run.advance + pos[i].x_offset * k * wf, y = pos[i].y_offset * k;
            PlacedGlyph g{outline, {k * wf, 0, sh * k, k, x, y}, st.colorIndex, st.trueColor};
            if (outline->inked) {
                for (double gx : {outline->minX, outline->maxX})
                    for (double gy : {outline->minY, outline->maxY}) {
                        double px, py;
                        g.place.apply(gx, gy, px, py);
                        run.ink.add(px, py);
                    }
                if (st.keepGlyphs) run.glyphs.push_back(std::move(g));
            }
            run.advance += pos[i].x_advance * k * wf * st.tracking;
        }
        return run;
    }
};

}  // namespace wendu::host
