// Texts, multi-line texts and attributes: laid out by the text metrics (their styles' fonts,
// shaped, the text height the capital height) and their glyph outlines filled, so that a
// picture shows what the extents of a text measure.
#include <cairo.h>

#include <cmath>
#include <cstdlib>

#include "host/database/palette.h"
#include "host/database/text_encoding.h"
#include "host/render/render_scene.h"

namespace wendu::host::render {

namespace {

// A glyph's own true colour wins over its colour index, and the index over the pen; an index
// outside 1 to 255, such as 0 or 256, falls through to the pen.
std::uint32_t glyphColor(const PlacedGlyph& g, std::uint32_t pen) {
    if (g.trueColor >= 0) return static_cast<std::uint32_t>(g.trueColor) & 0xFFFFFF;
    if (g.colorIndex >= 1 && g.colorIndex <= 255 && g.colorIndex != 7)
        return paletteColor(g.colorIndex) & 0xFFFFFF;
    if (g.colorIndex == 7) return 0x000000;  // black on white paper
    return pen;
}

}  // namespace

std::string plainText(const std::string& text) {
    return replacePercentCodes(text);
}

// One pass over the string: unescaped braces only group and are dropped. Each case must leave i on
// the last character it used, because the loop's ++i steps past it.
std::string plainMText(const std::string& contents) {
    std::string out;
    const std::string& s = contents;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '{' || c == '}') continue;
        // A lone backslash at the very end has no code letter after it and is kept as text.
        if (c != '\\' || i + 1 >= s.size()) {
            out += c;
            continue;
        }
        char k = s[++i];
        switch (k) {
            case 'P':
            case 'N':
                out += '\n';
                break;
            case '~':
                out += ' ';
                break;
            case '\\':
            case '{':
            case '}':
                out += k;
                break;
            case 'U':
                // Needs '+' and four hex digits after the U: "\U+00B0" gives code point 0xB0. If
                // the test fails, only "\U" is dropped and what follows stays as text.
                if (i + 5 < s.size() + 0 && s[i + 1] == '+') {
                    unsigned cp = static_cast<unsigned>(
                        std::strtoul(s.substr(i + 2, 4).c_str(), nullptr, 16));
                    appendUtf8(out, cp);
                    i += 5;
                }
                break;
            case 'S': {  // stacked text: a^b, a/b, a#b
                std::size_t end = s.find(';', i);
                if (end == std::string::npos) end = s.size();
                // "\S1^2;" comes out as "1/2"; without a ';' the stack runs to the end of the
                // string.
                for (std::size_t j = i + 1; j < end; ++j)
                    out += (s[j] == '^' || s[j] == '#') ? '/' : s[j];
                i = end;
                break;
            }
            case 'f':
            case 'F':
            case 'H':
            case 'W':
            case 'Q':
            case 'T':
            case 'A':
            case 'C':
            case 'c':
            case 'p': {
                // These codes carry an argument up to ';', which is dropped with them: "\H2.5;A"
                // leaves "A". Without a ';' the rest of the string is lost.
                std::size_t end = s.find(';', i);
                i = end == std::string::npos ? s.size() : end;
                break;
            }
            default:  // toggles: L l O o K k X
                break;
        }
    }
    // Done last, so percent codes inside stacked text are replaced too.
    return replacePercentCodes(out);
}

void Painter::drawLayout(const TextLayout& layout, const Inherited& in, const Pen& pen) {
    if (layout.empty()) return;
    TextAffine w = layout.toWorldXY();
    Affine toBlock{w.a, w.b, w.c, w.d, w.e, w.f};
    if (measuring_) {
        const TextBox& b = layout.box;
        // All four corners are needed, since under rotation or mirroring any of them can be the
        // outermost.
        for (Pt p :
             {Pt{b.minX, b.minY}, Pt{b.maxX, b.minY}, Pt{b.maxX, b.maxY}, Pt{b.minX, b.maxY}})
            cover(in.m.apply(toBlock.apply(p)));
        return;
    }
    // Applied right to left: text to block, block to world, world to device.
    Affine m = view_ * in.m * toBlock;
    double det = m.det();
    if (!std::isfinite(det) || std::fabs(det) < 1e-300) return;
    cairo_save(cr_);
    // Points are already in device units after d, so only the context's starting matrix, with a
    // tile's shift, may still act on them.
    cairo_set_matrix(cr_, &base_);
    // Overlapping contours that run the same way stay solid, where even-odd would open holes.
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    for (const PlacedGlyph& g : layout.glyphs) {
        const GlyphOutline& o = *g.outline;
        Affine d = m * Affine{g.place.a, g.place.b, g.place.c, g.place.d, g.place.e, g.place.f};
        // Without a picture size tile_ is still all zeros, and culling against it would drop
        // nearly every glyph.
        if (pictureW_ > 0 && o.inked) {
            // Glyphs outside the picture cost nothing.
            Pt lo{1e300, 1e300}, hi{-1e300, -1e300};
            for (Pt c :
                 {Pt{o.minX, o.minY}, Pt{o.maxX, o.minY}, Pt{o.minX, o.maxY}, Pt{o.maxX, o.maxY}}) {
                Pt q = d.apply(c);
                lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
                hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
            }
            if (hi.x < tile_.x0 || hi.y < tile_.y0 || lo.x > tile_.x1 || lo.y > tile_.y1) continue;
        }
        // Leaves the loop, not the function, so the restore below still runs.
        if (!spend(1)) break;
        cairo_new_path(cr_);
        std::size_t k = 0;
        // Takes the next coordinate pair: a move or line uses one, a cubic three, a close none.
        auto next = [&] {
            Pt p = d.apply({o.xy[k], o.xy[k + 1]});
            k += 2;
            return p;
        };
        for (std::uint8_t op : o.ops) {
            if (op == GlyphOutline::kMove) {
                Pt p = next();
                cairo_move_to(cr_, p.x, p.y);
            } else if (op == GlyphOutline::kLine) {
                Pt p = next();
                cairo_line_to(cr_, p.x, p.y);
            } else if (op == GlyphOutline::kCubic) {
                // Separate declarators run left to right; as call arguments the three reads could
                // happen in any order.
                Pt a = next(), b = next(), c = next();
                cairo_curve_to(cr_, a.x, a.y, b.x, b.y, c.x, c.y);
            } else {
                cairo_close_path(cr_);
            }
        }
        setColor(glyphColor(g, pen.rgb));
        cairo_fill(cr_);
    }
    cairo_restore(cr_);
}

void Painter::drawText(const Text& t, const Inherited& in, const Pen& pen) {
    drawLayout(metrics_->layoutText(db_, t, t.text, measuring_), in, pen);
}

void Painter::drawMText(const MText& t, const Inherited& in, const Pen& pen) {
    drawLayout(metrics_->layoutMText(db_, t), in, pen);
}

}  // namespace wendu::host::render
