// Texts, multi-line texts and attributes: their fonts found with fontconfig, glyphs drawn with
// cairo at the text's height (the capital height of the font), aligned as stored.
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "host/entity_outline.h"
#include "host/render_scene.h"

namespace wendu::host::render {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr char kFallbackFamily[] = "DejaVu Sans";

std::string squeezed(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '-' && c != '_')
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

void appendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x110000) {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Valid UTF-8 (cairo refuses anything else), invalid bytes and controls as '?'.
std::string validUtf8(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool ok = len > 0 && i + len <= s.size();
        for (int k = 1; ok && k < len; ++k)
            ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        if (!ok) {
            out += '?';
            ++i;
            continue;
        }
        if (len == 1 && c < 0x20 && c != '\n')
            out += ' ';
        else
            out.append(s, i, len);
        i += len;
    }
    return out;
}

}  // namespace

std::string plainText(const std::string& text) {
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

std::string plainMText(const std::string& contents) {
    std::string out;
    const std::string& s = contents;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '{' || c == '}') continue;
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
                std::size_t end = s.find(';', i);
                i = end == std::string::npos ? s.size() : end;
                break;
            }
            default:  // toggles: L l O o K k X
                break;
        }
    }
    return plainText(out);
}

std::string Painter::fontFamily(const std::string& styleName) {
    auto found = families_.find(styleName);
    if (found != families_.end()) return found->second;
    std::string family = kFallbackFamily;
    const auto* style = db_.record<TextStyle>(TableId::Style, styleName);
    std::string file = style ? style->font : std::string();
    std::string stem = file.substr(0, file.rfind('.'));
    std::string ext = file.size() > stem.size() ? squeezed(file.substr(stem.size())) : "";
    if (!stem.empty() && ext != ".shx" && FcInit()) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(stem.c_str()));
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
            FcChar8* name = nullptr;
            FcChar8* path = nullptr;
            FcPatternGetString(match, FC_FAMILY, 0, &name);
            FcPatternGetString(match, FC_FILE, 0, &path);
            std::string matched = name ? reinterpret_cast<char*>(name) : "";
            std::string matchedFile = path ? reinterpret_cast<char*>(path) : "";
            matchedFile = matchedFile.substr(matchedFile.rfind('/') + 1);
            if (!matched.empty() &&
                (squeezed(matched) == squeezed(stem) || squeezed(matchedFile) == squeezed(file)))
                family = matched;
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    families_[styleName] = family;
    return family;
}

double Painter::advance(const std::string& utf8, const std::string& family, double height) {
    auto ratio = capRatio_.find(family);
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_select_font_face(cr_, family.c_str(), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, 100);
    if (ratio == capRatio_.end()) {
        cairo_text_extents_t h;
        cairo_text_extents(cr_, "H", &h);
        double r = h.height > 1 ? h.height / 100 : 0.73;
        ratio = capRatio_.emplace(family, r).first;
    }
    cairo_text_extents_t ext;
    cairo_text_extents(cr_, utf8.c_str(), &ext);
    cairo_restore(cr_);
    return ext.x_advance / 100 * height / ratio->second;
}

void Painter::glyphs(const std::string& utf8, const std::string& family, double height,
                     const Affine& local, const Inherited& in, const Pen& pen) {
    if (utf8.empty() || !(height > 0) || !std::isfinite(height)) return;
    double width = advance(utf8, family, height);
    if (measuring_) {
        for (Pt p :
             {Pt{0, -0.3 * height}, Pt{width, -0.3 * height}, Pt{0, height}, Pt{width, height}})
            cover(in.m.apply(local.apply(p)));
        return;
    }
    double k = height / capRatio_[family] / 100;
    Affine m = view_ * in.m * local * Affine::scale(k, -k);
    double det = m.det();
    if (!std::isfinite(det) || std::fabs(det) < 1e-18) return;
    if (std::sqrt(std::fabs(det)) * 100 < 0.5) return;  // below half a pixel
    cairo_save(cr_);
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.e, m.f);
    cairo_set_matrix(cr_, &cm);
    cairo_select_font_face(cr_, family.c_str(), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, 100);
    setColor(pen.rgb);
    cairo_new_path(cr_);
    cairo_move_to(cr_, 0, 0);
    cairo_show_text(cr_, utf8.c_str());
    cairo_restore(cr_);
}

void Painter::drawText(const Text& t, const Inherited& in, const Pen& pen) {
    std::string s = validUtf8(plainText(t.text));
    if (s.empty()) return;
    std::string family = fontFamily(t.style);
    double h = t.height;
    if (!(h > 0)) {
        const auto* style = db_.record<TextStyle>(TableId::Style, t.style);
        h = style && style->fixedHeight > 0 ? style->fixedHeight : 1;
    }
    double wf = t.widthFactor > 0 && std::isfinite(t.widthFactor) ? t.widthFactor : 1;
    double w = advance(s, family, h);
    Pt pos = flat(ocsToWcs(t.position, t.normal));
    Pt align = flat(ocsToWcs(t.alignPoint, t.normal));
    double rot = std::isfinite(t.rotation) ? t.rotation * kPi / 180 : 0;
    bool useAlign = (t.halign != 0 || t.valign != 0) && t.hasAlignPoint;
    Pt ref = useAlign ? align : pos;
    double dx = 0, dy = 0;
    if ((t.halign == 3 || t.halign == 5) && t.hasAlignPoint && w > 0) {
        double len = std::hypot(align.x - pos.x, align.y - pos.y);
        if (len > 1e-12) {
            rot = std::atan2(align.y - pos.y, align.x - pos.x);
            if (t.halign == 5)
                wf = len / w;
            else
                h *= len / (w * wf), w = advance(s, family, h);
        }
        ref = pos;
    } else {
        static const double kShift[] = {0, 0.5, 1, 0, 0.5, 0};
        dx = -w * wf * kShift[std::clamp(t.halign, 0, 5)];
    }
    if (t.halign == 4)
        dy = -h / 2;
    else if (t.valign == 1)
        dy = 0.3 * h;
    else if (t.valign == 2)
        dy = -h / 2;
    else if (t.valign == 3)
        dy = -h;
    double shear =
        std::isfinite(t.oblique) ? std::tan(std::clamp(t.oblique, -85.0, 85.0) * kPi / 180) : 0;
    Affine local = Affine::translate(ref.x, ref.y) * Affine::rotate(rot) *
                   Affine::scale(t.generation & 2 ? -1 : 1, t.generation & 4 ? -1 : 1) *
                   Affine{1, 0, shear, 1, 0, 0} * Affine::translate(dx, dy) * Affine::scale(wf, 1);
    glyphs(s, family, h, local, in, pen);
}

void Painter::drawMText(const MText& t, const Inherited& in, const Pen& pen) {
    std::string s = validUtf8(plainMText(t.contents));
    std::string family = fontFamily(t.style);
    double h = t.height > 0 && std::isfinite(t.height) ? t.height : 1;
    std::vector<std::string> lines;
    std::string line;
    std::stringstream all(s);
    while (std::getline(all, line, '\n')) {
        if (t.hasWidth && t.width > 0 && std::isfinite(t.width)) {
            // word wrap within the reference width
            std::string current, word;
            std::stringstream words(line);
            while (words >> word) {
                std::string tried = current.empty() ? word : current + " " + word;
                if (!current.empty() && advance(tried, family, h) > t.width * 1.0001) {
                    lines.push_back(current);
                    current = word;
                } else {
                    current = tried;
                }
            }
            lines.push_back(current);
        } else {
            lines.push_back(line);
        }
    }
    if (lines.empty()) return;
    double rot = t.hasDirection ? std::atan2(t.direction.y, t.direction.x)
                                : (std::isfinite(t.rotation) ? t.rotation * kPi / 180 : 0);
    double factor =
        t.lineSpacingFactor > 0 && std::isfinite(t.lineSpacingFactor) ? t.lineSpacingFactor : 1;
    double spacing = h * 5.0 / 3.0 * factor;
    int attach = std::clamp(t.attachment, 1, 9) - 1;
    int col = attach % 3, row = attach / 3;
    double total = h + (lines.size() - 1) * spacing;
    double y0 = row == 0 ? -h : row == 1 ? -h + total / 2 : -h + total;
    Pt loc = flat(ocsToWcs(t.location, t.normal));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        double w = advance(lines[i], family, h);
        Affine local = Affine::translate(loc.x, loc.y) * Affine::rotate(rot) *
                       Affine::translate(-w * 0.5 * col, y0 - i * spacing);
        glyphs(lines[i], family, h, local, in, pen);
    }
}

}  // namespace wendu::host::render
