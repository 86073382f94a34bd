// Fonts: opened with FreeType, their glyph outlines, and the system fonts fontconfig lists.
#include "host/text/text_shaping.h"

namespace wendu::host::shaping {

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

std::shared_ptr<const GlyphOutline> unitSquare() {
    auto g = std::make_shared<GlyphOutline>();
    g->ops = {GlyphOutline::kMove, GlyphOutline::kLine, GlyphOutline::kLine, GlyphOutline::kLine,
              GlyphOutline::kClose};
    g->xy = {0, 0, 1, 0, 1, 1, 0, 1};
    g->inked = true;
    g->maxX = g->maxY = 1;
    return g;
}

TextAffine translated(double dx, double dy, const TextAffine& m) {
    TextAffine t = m;
    t.e += dx;
    t.f += dy;
    return t;
}

void addBox(TextBox& box, const TextBox& other, double dx, double dy) {
    if (other.empty) return;
    box.add(other.minX + dx, other.minY + dy);
    box.add(other.maxX + dx, other.maxY + dy);
}

}  // namespace wendu::host::shaping
