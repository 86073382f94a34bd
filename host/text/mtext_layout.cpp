// Multi-line texts laid out: paragraphs, inline format codes, wrapping at the reference width,
// line spacing, attachment and columns.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "host/database/ocs.h"
#include "host/text/mtext_columns.h"
#include "host/text/text_metrics.h"
#include "host/text/text_shaping.h"

namespace wendu::host {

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
