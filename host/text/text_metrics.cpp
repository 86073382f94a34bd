// Text metrics: fonts of a drawing's styles, and single-line texts laid out.
#include "host/text/text_metrics.h"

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
#include "host/text/text_shaping.h"

namespace wendu::host {

using namespace shaping;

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

TextMetrics::TextMetrics(std::vector<std::string> fontFolders) : impl_(std::make_unique<Impl>()) {
    impl_->folders = std::move(fontFolders);
}

TextMetrics::~TextMetrics() = default;

const std::vector<std::string>& TextMetrics::fontFolders() const {
    return impl_->folders;
}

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

TextLayout TextMetrics::layoutText(const Database& db, const Text& t, const std::string& shown,
                                   bool boxOnly) {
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
    st.keepGlyphs = !boxOnly;
    auto shapeAll = [&] {
        Run all;
        for (const auto& [text, bars] : pieces) {
            RunStyle piece = st;
            piece.underline = bars & 1, piece.overline = bars & 2, piece.strike = bars & 4;
            Run r = impl_->shape(text, piece);
            if (pieces.size() == 1) return r;  // no copy of a long text's glyphs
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

}  // namespace wendu::host
