#include "host/text/text_metrics.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>

#include "host/database/text_encoding.h"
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
#include <set>
#include <tuple>
#include <unordered_map>

#include "host/database/ocs.h"
#include "host/text/mtext_columns.h"

namespace wendu::host {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The fallback font: DejaVu Sans of fonts-dejavu-core, where Debian puts it.
constexpr char kFallbackPath[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr char kFallbackFile[] = "dejavusans.ttf";
constexpr double kLineSpacing = 5.0 / 3.0;  // baseline to baseline, in text heights
constexpr double kEstimateAdvance = 0.6;    // per character, without a font

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A family name compared without case, spaces, dashes and underscores.
std::string squeezed(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '-' && c != '_')
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string baseName(const std::string& path) {
    auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vec3 scaled(const Vec3& v, double k) {
    return {v.x * k, v.y * k, v.z * k};
}

double norm(const Vec3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Valid UTF-8: invalid bytes become '?', control characters other than line feeds spaces.
std::string validUtf8(const std::string& s) {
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

std::size_t codepoints(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// ---- fonts ----------------------------------------------------------------------------------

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

struct Decomposer {
    GlyphOutline* g;
    double x = 0, y = 0;  // the current point
    bool open = false;
    void point(const FT_Vector* v) {
        g->xy.push_back(static_cast<double>(v->x));
        g->xy.push_back(static_cast<double>(v->y));
    }
};

int moveTo(const FT_Vector* to, void* user) {
    auto* d = static_cast<Decomposer*>(user);
    if (d->open) d->g->ops.push_back(GlyphOutline::kClose);
    d->g->ops.push_back(GlyphOutline::kMove);
    d->point(to);
    d->x = static_cast<double>(to->x), d->y = static_cast<double>(to->y);
    d->open = true;
    return 0;
}

int lineTo(const FT_Vector* to, void* user) {
    auto* d = static_cast<Decomposer*>(user);
    d->g->ops.push_back(GlyphOutline::kLine);
    d->point(to);
    d->x = static_cast<double>(to->x), d->y = static_cast<double>(to->y);
    return 0;
}

int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* d = static_cast<Decomposer*>(user);
    d->g->ops.push_back(GlyphOutline::kCubic);
    d->point(c1);
    d->point(c2);
    d->point(to);
    d->x = static_cast<double>(to->x), d->y = static_cast<double>(to->y);
    return 0;
}

int conicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
    auto* d = static_cast<Decomposer*>(user);
    // The quadratic as a cubic: control points two thirds of the way to the conic's one.
    d->g->ops.push_back(GlyphOutline::kCubic);
    double cx = static_cast<double>(c->x), cy = static_cast<double>(c->y);
    double tx = static_cast<double>(to->x), ty = static_cast<double>(to->y);
    for (double v : {d->x + 2.0 / 3.0 * (cx - d->x), d->y + 2.0 / 3.0 * (cy - d->y),
                     tx + 2.0 / 3.0 * (cx - tx), ty + 2.0 / 3.0 * (cy - ty), tx, ty})
        d->g->xy.push_back(v);
    d->x = tx, d->y = ty;
    return 0;
}

std::shared_ptr<const GlyphOutline> loadOutline(Font& font, unsigned gid) {
    auto found = font.glyphs.find(gid);
    if (found != font.glyphs.end()) return found->second;
    auto g = std::make_shared<GlyphOutline>();
    if (FT_Load_Glyph(font.face, gid, FT_LOAD_NO_SCALE) == 0 &&
        font.face->glyph->format == FT_GLYPH_FORMAT_OUTLINE &&
        font.face->glyph->outline.n_points > 0) {
        FT_Outline& outline = font.face->glyph->outline;
        Decomposer d{g.get()};
        FT_Outline_Funcs funcs{};
        funcs.move_to = moveTo;
        funcs.line_to = lineTo;
        funcs.conic_to = conicTo;
        funcs.cubic_to = cubicTo;
        FT_BBox bbox;
        if (FT_Outline_Decompose(&outline, &funcs, &d) == 0 &&
            FT_Outline_Get_BBox(&outline, &bbox) == 0) {
            if (d.open) g->ops.push_back(GlyphOutline::kClose);
            g->inked = bbox.xMax > bbox.xMin || bbox.yMax > bbox.yMin;
            g->minX = static_cast<double>(bbox.xMin), g->maxX = static_cast<double>(bbox.xMax);
            g->minY = static_cast<double>(bbox.yMin), g->maxY = static_cast<double>(bbox.yMax);
        } else {
            *g = GlyphOutline{};
        }
    }
    font.glyphs.emplace(gid, g);
    return g;
}

// A font file loaded for outlines (FreeType) and shaping (HarfBuzz); none when either cannot
// read it.
std::unique_ptr<Font> openFont(FT_Library lib, const std::string& path) {
    if (!lib) return nullptr;
    auto f = std::make_unique<Font>();
    f->path = path;
    if (FT_New_Face(lib, path.c_str(), 0, &f->face) != 0) {
        f->face = nullptr;
        return nullptr;
    }
    if (!FT_IS_SCALABLE(f->face) || f->face->units_per_EM == 0 || f->face->num_glyphs <= 0)
        return nullptr;
    f->blob = hb_blob_create_from_file_or_fail(path.c_str());
    if (!f->blob) return nullptr;
    f->hbFace = hb_face_create(f->blob, 0);
    if (hb_face_get_glyph_count(f->hbFace) == 0) return nullptr;
    f->hbFont = hb_font_create(f->hbFace);
    int upem = static_cast<int>(f->face->units_per_EM);
    hb_font_set_scale(f->hbFont, upem, upem);
    // The capital height: the ink of "H", else what the font says, else an estimate.
    if (FT_UInt h = FT_Get_Char_Index(f->face, 'H'); h != 0) {
        auto g = loadOutline(*f, h);
        if (g->inked && g->maxY > 0) f->capHeight = g->maxY;
    }
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f->face, FT_SFNT_OS2));
    if (!(f->capHeight > 0) && os2 && os2->version >= 2 && os2->sCapHeight > 0)
        f->capHeight = os2->sCapHeight;
    if (!(f->capHeight > 0)) f->capHeight = 0.7 * upem;
    f->descender = f->face->descender < 0 ? -static_cast<double>(f->face->descender) : 0.2 * upem;
    return f;
}

struct SystemFont {
    std::string file, family;  // one entry for each family name of the file
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    bool operator<(const SystemFont& o) const {
        return std::tie(file, family) < std::tie(o.file, o.family);
    }
};

std::vector<SystemFont> listSystemFonts() {
    std::vector<SystemFont> fonts;
    if (!FcInit()) return fonts;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_FAMILY, FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet* set = pattern && objects ? FcFontList(nullptr, pattern, objects) : nullptr;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* p = set->fonts[i];
        FcChar8* file = nullptr;
        if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
        SystemFont f;
        f.file = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(p, FC_WEIGHT, 0, &f.weight);
        FcPatternGetInteger(p, FC_SLANT, 0, &f.slant);
        FcChar8* family = nullptr;
        for (int k = 0; FcPatternGetString(p, FC_FAMILY, k, &family) == FcResultMatch; ++k) {
            f.family = reinterpret_cast<const char*>(family);
            fonts.push_back(f);
        }
        if (!family) fonts.push_back(f);
    }
    if (set) FcFontSetDestroy(set);
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    std::sort(fonts.begin(), fonts.end());  // the same choice whatever order fontconfig lists
    return fonts;
}

// ---- shaped runs ----------------------------------------------------------------------------

// The look of a piece of text.
struct RunStyle {
    Font* font = nullptr;  // none: no font could be loaded, the run is estimated
    double height = 1, widthFactor = 1, oblique = 0, tracking = 1;
    int colorIndex = -1, trueColor = -1;
    bool underline = false, overline = false, strike = false;
};

// Where the bars of under-, over- and strike-through lines lie, in text heights.
constexpr double kBarThickness = 0.06, kUnderline = -0.2, kOverline = 1.15, kStrike = 0.5;

// The unit square, filled to draw those bars.
std::shared_ptr<const GlyphOutline> unitSquare() {
    auto g = std::make_shared<GlyphOutline>();
    g->ops = {GlyphOutline::kMove, GlyphOutline::kLine, GlyphOutline::kLine, GlyphOutline::kLine,
              GlyphOutline::kClose};
    g->xy = {0, 0, 1, 0, 1, 1, 0, 1};
    g->inked = true;
    g->maxX = g->maxY = 1;
    return g;
}

// A shaped piece of one line, its origin on the baseline at its start.
struct Run {
    std::vector<PlacedGlyph> glyphs;
    TextBox ink;
    double advance = 0;
};

TextAffine translated(double dx, double dy, const TextAffine& m) {
    TextAffine t = m;
    t.e += dx;
    t.f += dy;
    return t;
}

void addBox(TextBox& box, const TextBox& other, double dx = 0, double dy = 0) {
    if (other.empty) return;
    box.add(other.minX + dx, other.minY + dy);
    box.add(other.maxX + dx, other.maxY + dy);
}

}  // namespace

void TextBox::add(double x, double y) {
    if (empty) {
        minX = maxX = x;
        minY = maxY = y;
        empty = false;
        return;
    }
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
}

Vec3 TextLayout::toWorld(double x, double y) const {
    double px, py;
    toPlane.apply(x, y, px, py);
    return {origin.x + px * xAxis.x + py * yAxis.x, origin.y + px * xAxis.y + py * yAxis.y,
            origin.z + px * xAxis.z + py * yAxis.z};
}

TextAffine TextLayout::toWorldXY() const {
    return TextAffine{xAxis.x, xAxis.y, yAxis.x, yAxis.y, origin.x, origin.y} * toPlane;
}

std::array<Vec3, 4> TextLayout::corners() const {
    return {toWorld(box.minX, box.minY), toWorld(box.maxX, box.minY), toWorld(box.maxX, box.maxY),
            toWorld(box.minX, box.maxY)};
}

std::string replacePercentCodes(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "%%") != 0 || i + 2 >= text.size()) {
            out += text[i];
            continue;
        }
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 2])));
        if (c == 'c') {
            appendUtf8(out, 0x2300);
        } else if (c == 'd') {
            appendUtf8(out, 0xB0);
        } else if (c == 'p') {
            appendUtf8(out, 0xB1);
        } else if (c == '%') {
            out += '%';
        } else if (c == 'u' || c == 'o' || c == 'k') {
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            std::size_t j = i + 2;
            unsigned code = 0;
            while (j < text.size() && j < i + 5 &&
                   std::isdigit(static_cast<unsigned char>(text[j])))
                code = code * 10 + (text[j++] - '0');
            appendUtf8(out, code);
            i = j - 1;
            continue;
        } else {
            out += "%%";
            i += 1;
            continue;
        }
        i += 2;
    }
    return out;
}

std::vector<std::string> fontFoldersOf(const std::string& installDir) {
    if (installDir.empty()) return {};
    return {installDir, installDir + "/Fonts"};
}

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

    Run shapeGlyphs(const std::string& utf8, const RunStyle& st) {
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
                run.glyphs.push_back(std::move(g));
            }
            run.advance += pos[i].x_advance * k * wf * st.tracking;
        }
        return run;
    }
};

TextMetrics::TextMetrics(std::vector<std::string> fontFolders) : impl_(std::make_unique<Impl>()) {
    impl_->folders = std::move(fontFolders);
}

TextMetrics::~TextMetrics() = default;

std::string TextMetrics::fontPath(const Database& db, const std::string& style) {
    Font* f = impl_->forStyle(db, style);
    return f ? f->path : std::string();
}

// ---- single-line texts ----------------------------------------------------------------------

namespace {

// A single-line text cut at its %%u, %%o and %%k toggles: pieces with the bars they get
// (1 under, 2 over, 4 through), their other codes replaced.
std::vector<std::pair<std::string, int>> toggledPieces(const std::string& text) {
    std::vector<std::pair<std::string, int>> pieces;
    std::string piece;
    int bars = 0;
    auto flush = [&] {
        std::string s = validUtf8(replacePercentCodes(piece));
        std::replace(s.begin(), s.end(), '\n', ' ');
        if (!s.empty()) pieces.emplace_back(s, bars);
        piece.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "%%") == 0 && i + 2 < text.size()) {
            char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 2])));
            int bar = c == 'u' ? 1 : c == 'o' ? 2 : c == 'k' ? 4 : 0;
            if (bar || c == '%') {
                if (bar) {
                    flush();
                    bars ^= bar;
                } else {
                    piece += "%%%";
                }
                i += 2;
                continue;
            }
        }
        piece += text[i];
    }
    flush();
    return pieces;
}

}  // namespace

TextLayout TextMetrics::layoutText(const Database& db, const Text& t, const std::string& shown) {
    TextLayout layout;
    auto pieces = toggledPieces(shown);
    if (pieces.empty() || !finite(t.position) || !std::isfinite(t.height) ||
        !std::isfinite(t.rotation) || (t.hasAlignPoint && !finite(t.alignPoint)))
        return layout;
    const auto* style = db.record<TextStyle>(TableId::Style, t.style);
    RunStyle st;
    st.font = impl_->forStyle(db, t.style);
    st.height = t.height > 0 ? t.height : style && style->fixedHeight > 0 ? style->fixedHeight : 1;
    st.widthFactor = t.widthFactor > 0 && std::isfinite(t.widthFactor) ? t.widthFactor : 1;
    st.oblique = std::isfinite(t.oblique) ? std::clamp(t.oblique, -85.0, 85.0) : 0;
    auto shapeAll = [&] {
        Run all;
        for (const auto& [text, bars] : pieces) {
            RunStyle piece = st;
            piece.underline = bars & 1, piece.overline = bars & 2, piece.strike = bars & 4;
            Run r = impl_->shape(text, piece);
            for (PlacedGlyph& g : r.glyphs) {
                g.place = translated(all.advance, 0, g.place);
                all.glyphs.push_back(std::move(g));
            }
            addBox(all.ink, r.ink, all.advance, 0);
            all.advance += r.advance;
        }
        return all;
    };
    Run run = shapeAll();

    double rot = t.rotation * kPi / 180;
    bool useAlign = (t.halign != 0 || t.valign != 0) && t.hasAlignPoint;
    Vec3 ref = useAlign ? t.alignPoint : t.position;
    double dx = 0, dy = 0;
    if ((t.halign == 3 || t.halign == 5) && t.hasAlignPoint) {
        // aligned: the height follows the length; fit: the width factor does
        double len = std::hypot(t.alignPoint.x - t.position.x, t.alignPoint.y - t.position.y);
        if (len > 1e-12 && run.advance > 0) {
            rot = std::atan2(t.alignPoint.y - t.position.y, t.alignPoint.x - t.position.x);
            if (t.halign == 5)
                st.widthFactor *= len / run.advance;
            else
                st.height *= len / run.advance;
            run = shapeAll();
        }
        ref = t.position;
    } else {
        static const double kShift[] = {0, 0.5, 1, 0, 0.5, 0};
        dx = -run.advance * kShift[std::clamp(t.halign, 0, 5)];
    }
    double h = st.height;
    double descent = st.font ? st.font->descender * h / st.font->capHeight : 0.3 * h;
    if (t.halign == 4 || t.valign == 2)
        dy = -h / 2;
    else if (t.valign == 1)
        dy = descent;
    else if (t.valign == 3)
        dy = -h;

    for (PlacedGlyph& g : run.glyphs) g.place = translated(dx, dy, g.place);
    layout.glyphs = std::move(run.glyphs);
    if (!run.ink.empty) {
        addBox(layout.box, run.ink, dx, dy);
        layout.box.add(layout.box.minX, dy);
        layout.box.add(layout.box.minX, dy + h);
    } else if (run.advance > 0) {
        layout.box.add(dx, dy);
        layout.box.add(dx + run.advance, dy + h);
    }

    double mx = t.generation & 2 ? -1 : 1, my = t.generation & 4 ? -1 : 1;
    double c = std::cos(rot), sn = std::sin(rot);
    layout.toPlane = TextAffine{c * mx, sn * mx, -sn * my, c * my, ref.x, ref.y};
    layout.xAxis = ocsToWcs({1, 0, 0}, t.normal);
    layout.yAxis = ocsToWcs({0, 1, 0}, t.normal);
    layout.origin = ocsToWcs({0, 0, ref.z}, t.normal);
    if (!finite(layout.xAxis) || !finite(layout.yAxis) || !finite(layout.origin) ||
        !std::isfinite(layout.box.minX + layout.box.maxX + layout.box.minY + layout.box.maxY))
        return TextLayout{};
    return layout;
}

// ---- multi-line texts -----------------------------------------------------------------------

namespace {

struct Chunk {
    RunStyle style;
    std::string text;
    bool space = false;  // a run of spaces: where lines may break
};

struct Paragraph {
    std::vector<Chunk> chunks;
    double height = 1;       // of an empty paragraph
    double align = -1;       // 0 left, 0.5 centre, 1 right; -1 by the attachment
    bool newColumn = false;  // it follows a column break
};

// The value of a format code up to its ';' (from just after the code letter).
std::string codeValue(const std::string& s, std::size_t& i) {
    std::size_t end = s.find(';', i + 1);
    if (end == std::string::npos) end = s.size();
    std::string v = s.substr(i + 1, end - i - 1);
    i = end;
    return v;
}

// A number of a format code; "x" after it makes it relative to `current`.
double codeNumber(const std::string& v, double current, double absoluteFallback) {
    char* stop = nullptr;
    double d = std::strtod(v.c_str(), &stop);
    if (stop == v.c_str() || !std::isfinite(d)) return absoluteFallback;
    bool relative = *stop == 'x' || *stop == 'X';
    double r = relative ? current * d : d;
    return r > 0 && std::isfinite(r) ? r : absoluteFallback;
}

}  // namespace

TextLayout TextMetrics::layoutMText(const Database& db, const MText& m) {
    TextLayout layout;
    if (!finite(m.location) || !std::isfinite(m.height) || !std::isfinite(m.rotation) ||
        (m.hasDirection && !finite(m.direction)) || !finite(m.normal))
        return layout;
    const auto* style = db.record<TextStyle>(TableId::Style, m.style);
    RunStyle base;
    base.font = impl_->forStyle(db, m.style);
    base.height = m.height > 0                      ? m.height
                  : style && style->fixedHeight > 0 ? style->fixedHeight
                                                    : 1;
    base.widthFactor = style && style->widthFactor > 0 && std::isfinite(style->widthFactor)
                           ? style->widthFactor
                           : 1;
    base.oblique =
        style && std::isfinite(style->oblique) ? std::clamp(style->oblique, -85.0, 85.0) : 0;
    const double h = base.height;

    // Paragraphs of chunks from the contents and their format codes.
    std::vector<Paragraph> paragraphs(1);
    paragraphs[0].height = h;
    std::vector<RunStyle> stack;
    RunStyle cur = base;
    std::string pending;
    double carriedAlign = -1;
    auto flush = [&] {
        std::string text = replacePercentCodes(pending);
        pending.clear();
        Paragraph& p = paragraphs.back();
        for (std::size_t i = 0; i < text.size();) {
            bool space = text[i] == ' ';
            std::size_t j = i;
            while (j < text.size() && (text[j] == ' ') == space) ++j;
            p.chunks.push_back({cur, text.substr(i, j - i), space});
            i = j;
        }
    };
    auto breakParagraph = [&] {
        flush();
        paragraphs.push_back({});
        paragraphs.back().height = cur.height;
        paragraphs.back().align = carriedAlign;
    };
    std::string s = validUtf8(m.contents);
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\n') {
            breakParagraph();
            continue;
        }
        if (c == '{' || c == '}') {
            flush();
            if (c == '{') {
                stack.push_back(cur);
            } else if (!stack.empty()) {
                cur = stack.back();
                stack.pop_back();
            }
            continue;
        }
        if (c != '\\' || i + 1 >= s.size()) {
            pending += c;
            continue;
        }
        char k = s[++i];
        switch (k) {
            case 'P':
            case 'X':
                breakParagraph();
                break;
            case 'N':  // a column break: the next paragraph starts the next column
                breakParagraph();
                paragraphs.back().newColumn = true;
                break;
            case '~':
                pending += "\u00a0";
                break;
            case '\\':
            case '{':
            case '}':
                pending += k;
                break;
            case 'U':
                if (i + 5 < s.size() && s[i + 1] == '+') {
                    std::string hex = s.substr(i + 2, 4);
                    char* stop = nullptr;
                    unsigned long cp = std::strtoul(hex.c_str(), &stop, 16);
                    if (stop == hex.c_str() + 4) {
                        appendUtf8(pending, static_cast<unsigned>(cp));
                        i += 5;
                    }
                }
                break;
            case 'M':  // a multibyte character of a code page: \M+nXXXX
                if (i + 6 < s.size() && s[i + 1] == '+') {
                    pending += '?';
                    i += 6;
                }
                break;
            case 'S': {  // stacked text: a^b, a/b, a#b shown as a/b
                std::string v = codeValue(s, i);
                for (char& ch : v)
                    if (ch == '^' || ch == '#') ch = '/';
                pending += v;
                break;
            }
            case 'f':
            case 'F': {
                std::string v = codeValue(s, i);
                flush();
                std::string name = v.substr(0, v.find('|'));
                bool bold = v.find("|b1") != std::string::npos;
                bool italic = v.find("|i1") != std::string::npos;
                Font* f = k == 'F' ? impl_->findFile(name) : impl_->findFamily(name, bold, italic);
                if (!f && k == 'f') f = impl_->findFile(name);
                if (f) cur.font = f;
                break;
            }
            case 'H': {
                std::string v = codeValue(s, i);
                flush();
                cur.height = std::clamp(codeNumber(v, cur.height, cur.height), h * 1e-3, h * 1e3);
                break;
            }
            case 'W': {
                std::string v = codeValue(s, i);
                flush();
                cur.widthFactor =
                    std::clamp(codeNumber(v, cur.widthFactor, cur.widthFactor), 1e-3, 1e3);
                break;
            }
            case 'T': {
                std::string v = codeValue(s, i);
                flush();
                cur.tracking = std::clamp(codeNumber(v, cur.tracking, cur.tracking), 0.75, 4.0);
                break;
            }
            case 'Q': {
                std::string v = codeValue(s, i);
                flush();
                char* stop = nullptr;
                double a = std::strtod(v.c_str(), &stop);
                if (stop != v.c_str() && std::isfinite(a)) cur.oblique = std::clamp(a, -85.0, 85.0);
                break;
            }
            case 'C':
            case 'c': {
                std::string v = codeValue(s, i);
                flush();
                char* stop = nullptr;
                long n = std::strtol(v.c_str(), &stop, 10);
                if (stop == v.c_str()) break;
                if (k == 'c') {
                    cur.trueColor = static_cast<int>(n & 0xFFFFFF), cur.colorIndex = -1;
                } else {
                    cur.trueColor = -1;
                    cur.colorIndex = n >= 1 && n <= 255 ? static_cast<int>(n) : -1;
                }
                break;
            }
            case 'p': {  // paragraph: its alignment (q l, c, r; justified is left)
                std::string v = codeValue(s, i);
                auto q = v.find('q');
                if (q != std::string::npos && q + 1 < v.size()) {
                    char a = v[q + 1];
                    carriedAlign = a == 'c' ? 0.5 : a == 'r' ? 1 : a == 'l' || a == 'j' ? 0 : -1;
                    paragraphs.back().align = carriedAlign;
                }
                break;
            }
            case 'A':
                codeValue(s, i);
                break;
            case 'L':
            case 'l':
                flush();
                cur.underline = k == 'L';
                break;
            case 'O':
            case 'o':
                flush();
                cur.overline = k == 'O';
                break;
            case 'K':
            case 'k':
                flush();
                cur.strike = k == 'K';
                break;
            default:  // unknown codes are dropped
                break;
        }
    }
    flush();

    // Lines: the paragraphs, wrapped at spaces within the defined width.
    struct Piece {
        Run run;
        double x = 0;
    };
    struct Line {
        std::vector<Piece> pieces;
        double width = 0, height = 0, align = -1;
        bool newColumn = false;
    };
    std::vector<Line> lines;
    const MTextColumns columns = readMTextColumns(m);
    const double gutter = columns.active() && std::isfinite(columns.gutter) && columns.gutter < 1e12
                              ? columns.gutter
                              : 0;
    double wrapWidth = m.hasWidth ? m.width : 0;
    if (columns.active()) {
        if (columns.width > 0)
            wrapWidth = columns.width;
        else if (columns.type == MTextColumns::kStatic && wrapWidth > 0)
            wrapWidth = (wrapWidth - (columns.count - 1) * gutter) / columns.count;
    }
    const bool wrap = wrapWidth > 0 && std::isfinite(wrapWidth) && wrapWidth < 1e12;
    for (const Paragraph& p : paragraphs) {
        Line line;
        line.align = p.align;
        line.newColumn = p.newColumn;
        double pen = 0, pendingSpace = 0;
        std::vector<Piece> spaces;  // their bars, from the start of the spaces
        auto finish = [&] {
            if (line.height <= 0) line.height = p.height;
            lines.push_back(std::move(line));
            line = Line{};
            line.align = p.align;
            pen = 0;
        };
        for (std::size_t i = 0; i < p.chunks.size();) {
            if (p.chunks[i].space) {
                Run r = impl_->shape(p.chunks[i].text, p.chunks[i].style);
                double at = pendingSpace;
                pendingSpace += r.advance;
                if (!r.glyphs.empty()) spaces.push_back({std::move(r), at});
                ++i;
                continue;
            }
            // a word: the chunks up to the next space
            std::vector<Piece> word;
            double wordWidth = 0, wordHeight = 0;
            for (; i < p.chunks.size() && !p.chunks[i].space; ++i) {
                Piece piece{impl_->shape(p.chunks[i].text, p.chunks[i].style), wordWidth};
                wordWidth += piece.run.advance;
                wordHeight = std::max(wordHeight, p.chunks[i].style.height);
                word.push_back(std::move(piece));
            }
            if (wrap && !line.pieces.empty() &&
                pen + pendingSpace + wordWidth > wrapWidth * 1.000001) {
                finish();
            } else {
                for (Piece& space : spaces) {
                    space.x += pen;
                    line.pieces.push_back(std::move(space));
                }
                pen += pendingSpace;
            }
            pendingSpace = 0;
            spaces.clear();
            for (Piece& piece : word) {
                piece.x += pen;
                line.pieces.push_back(std::move(piece));
            }
            pen += wordWidth;
            line.width = pen;
            line.height = std::max(line.height, wordHeight);
        }
        if (line.pieces.empty() && pendingSpace > 0) line.width = pendingSpace;
        finish();
    }

    // Baselines, columns, the frame and the attachment. A column takes lines until a column
    // break or until the next baseline would fall below the column's height; its first line
    // always stays, and the last column the text may use takes all that is left.
    double factor = m.lineSpacingFactor > 0 && std::isfinite(m.lineSpacingFactor)
                        ? std::clamp(m.lineSpacingFactor, 0.25, 4.0)
                        : 1;
    struct Flow {
        std::size_t first = 0, end = 0;
        double height = 0;  // from the top to the last baseline
        double limit = 0;
    };
    std::vector<Flow> flows(1);
    flows[0].limit = columns.active() ? columns.heightOf(0) : 0;
    std::vector<double> baselines(lines.size());
    double lineWidth = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Flow* flow = &flows.back();
        double y = i == flow->first
                       ? -lines[i].height
                       : baselines[i - 1] -
                             kLineSpacing * factor *
                                 (m.lineSpacingStyle == 2 ? h : std::max(h, lines[i].height));
        if (columns.active() && i > flow->first && !columns.lastColumn(flows.size() - 1)) {
            bool full =
                flow->limit > 0 && std::isfinite(flow->limit) && -y > flow->limit * 1.000001;
            if (lines[i].newColumn || full) {
                flow->end = i;
                Flow next;
                next.first = i;
                next.limit = columns.heightOf(flows.size());
                flows.push_back(next);
                flow = &flows.back();
                y = -lines[i].height;
            }
        }
        baselines[i] = y;
        flow->height = -y;
        lineWidth = std::max(lineWidth, lines[i].width);
    }
    flows.back().end = lines.size();
    const double frameWidth = wrap ? wrapWidth : lineWidth;  // of one column
    std::size_t placed = flows.size();
    if (columns.type == MTextColumns::kStatic)
        placed = std::max(placed, static_cast<std::size_t>(columns.count));
    const double pitch = frameWidth + gutter;
    const double totalWidth = frameWidth * placed + gutter * (placed - 1);
    double frameHeight = 0;
    for (const Flow& f : flows) frameHeight = std::max(frameHeight, f.height);
    int attach = std::clamp(m.attachment, 1, 9) - 1;
    int col = attach % 3, row = attach / 3;
    double sx = -totalWidth * col / 2.0, sy = frameHeight * row / 2.0;
    for (std::size_t k = 0; k < flows.size(); ++k) {
        const Flow& f = flows[k];
        double left = sx + pitch * static_cast<double>(columns.flowReversed ? placed - 1 - k : k);
        TextBox ink, advances;
        for (std::size_t i = f.first; i < f.end; ++i) {
            Line& line = lines[i];
            double align = line.align >= 0 ? line.align : col / 2.0;
            double lx = left + align * (frameWidth - line.width), ly = baselines[i] + sy;
            if (line.width > 0) {
                advances.add(lx, ly);
                advances.add(lx + line.width, ly);
            }
            for (Piece& piece : line.pieces) {
                addBox(ink, piece.run.ink, lx + piece.x, ly);
                for (PlacedGlyph& g : piece.run.glyphs) {
                    g.place = translated(lx + piece.x, ly, g.place);
                    layout.glyphs.push_back(std::move(g));
                }
            }
        }
        TextColumn column;
        column.left = left;
        column.top = sy;
        column.width = frameWidth;
        column.height = f.limit > 0 && std::isfinite(f.limit) ? f.limit : 0;
        column.box = ink.empty ? advances : ink;
        if (!column.box.empty) {
            column.box.add(column.box.minX, sy);
            column.box.add(column.box.minX, sy - f.height);
            addBox(layout.box, column.box);
        }
        layout.columns.push_back(column);
    }

    // The plane: the normal's, its x axis the direction or the rotation.
    Vec3 n = norm(m.normal) > 1e-12 ? scaled(m.normal, 1 / norm(m.normal)) : kNormalZ;
    Vec3 ax = ocsToWcs({1, 0, 0}, n), ay = ocsToWcs({0, 1, 0}, n);
    Vec3 x;
    if (m.hasDirection) {
        Vec3 d = m.direction;
        double along = d.x * n.x + d.y * n.y + d.z * n.z;
        x = {d.x - along * n.x, d.y - along * n.y, d.z - along * n.z};
    }
    if (norm(x) > 1e-12) {
        x = scaled(x, 1 / norm(x));
    } else {
        double r = m.rotation * kPi / 180;
        x = {std::cos(r) * ax.x + std::sin(r) * ay.x, std::cos(r) * ax.y + std::sin(r) * ay.y,
             std::cos(r) * ax.z + std::sin(r) * ay.z};
    }
    layout.origin = m.location;
    layout.xAxis = x;
    layout.yAxis = cross(n, x);
    if (!finite(layout.xAxis) || !finite(layout.yAxis) ||
        !std::isfinite(layout.box.minX + layout.box.maxX + layout.box.minY + layout.box.maxY))
        return TextLayout{};
    return layout;
}

}  // namespace wendu::host
