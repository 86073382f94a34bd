// `wendu plot`: a picture of a drawing's model space in a PNG, SVG or PDF file.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/load_drawing.h"
#include "app/shipped_data.h"
#include "app/subcommand.h"
#include "host/render/plot_layout.h"
#include "host/render/renderer.h"

namespace wendu::app {

namespace {

using namespace wendu::host;

// Numbers separated by `separator`, all finite; empty when the text is not exactly that.
std::vector<double> numbers(const std::string& text, char separator, std::size_t count) {
    std::vector<double> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        std::string part = text.substr(start, end - start);
        char* stop = nullptr;
        double d = std::strtod(part.c_str(), &stop);
        if (part.empty() || *stop != '\0' || !std::isfinite(d)) return {};
        out.push_back(d);
        start = end + 1;
    }
    return out.size() == count ? out : std::vector<double>{};
}

int plot(const Arguments& a) {
    const Subcommand command = plotSubcommand();
    if (a.positional.size() != 1) return argumentError(command, "needs one DRAWING");
    if (!a.has("--out")) return argumentError(command, "needs --out FILE.png|.svg|.pdf");
    const std::string out = a.value("--out");
    auto format = plotFormatOf(out);
    if (!format) {
        std::fprintf(stderr, "wendu: %s: unknown picture format (use .png, .svg or .pdf)\n",
                     out.c_str());
        return kUnusable;
    }
    RenderOptions options;
    if (a.has("--size")) {
        auto wh = numbers(a.value("--size"), 'x', 2);
        if (wh.empty() || wh[0] < 8 || wh[1] < 8 || wh[0] > 20000 || wh[1] > 20000)
            return argumentError(command, "--size needs WxH, 8 to 20000 each (e.g. 1600x1200)");
        options.width = static_cast<int>(wh[0]);
        options.height = static_cast<int>(wh[1]);
    }
    if (a.has("--window")) {
        auto w = numbers(a.value("--window"), ',', 4);
        if (w.empty() || w[0] == w[2] || w[1] == w[3])
            return argumentError(command, "--window needs x1,y1,x2,y2 of a non-empty window");
        options.window = wendu::Extents{{std::min(w[0], w[2]), std::min(w[1], w[3]), 0},
                                        {std::max(w[0], w[2]), std::max(w[1], w[3]), 0}};
    }
    std::optional<Paper> paper;
    if (a.has("--paper")) {
        paper = paperOf(a.value("--paper"), a.has("--portrait"));
        if (!paper)
            return argumentError(command, "--paper needs A4, A3, A2, A1, A0 or WxH in mm, not \"" +
                                              a.value("--paper") + "\"");
        if (a.has("--size")) return argumentError(command, "--size and --paper exclude each other");
    } else if (a.has("--portrait")) {
        return argumentError(command, "--portrait needs --paper");
    }
    std::optional<double> scale;
    if (a.has("--scale")) {
        scale = scaleOf(a.value("--scale"));
        if (!scale)
            return argumentError(
                command, "--scale needs 1:N (e.g. 1:500), not \"" + a.value("--scale") + "\"");
        if (!paper) return argumentError(command, "--scale needs --paper");
    }
    std::optional<Vec3> centre;
    if (a.has("--center")) {
        auto c = numbers(a.value("--center"), ',', 2);
        if (c.empty()) return argumentError(command, "--center needs x,y");
        if (!scale) return argumentError(command, "--center needs --scale");
        if (a.has("--window"))
            return argumentError(command, "--center and --window exclude each other");
        centre = Vec3{c[0], c[1], 0};
    }
    double dpi = 150;
    if (a.has("--dpi")) {
        auto d = numbers(a.value("--dpi"), ',', 1);
        if (d.empty() || d[0] < 10 || d[0] > 2400)
            return argumentError(command, "--dpi needs a number from 10 to 2400");
        dpi = d[0];
    }
    // Texts in the fonts a run measures them with: the installation folder's first.
    std::string fonts = a.value("--install-dir");
    if (const char* env = std::getenv("WENDU_INSTALL_DIR"); fonts.empty() && env && *env)
        fonts = env;
    if (fonts.empty()) fonts = shippedDataDir();
    TextMetrics metrics(fontFoldersOf(fonts));
    options.metrics = &metrics;
    Database db;
    if (!loadDrawing(a.positional[0], db)) return kUnusable;
    if (paper) {
        setPaper(options, *paper, *format, dpi, scale.has_value());
        if (options.width > 20000 || options.height > 20000)
            return argumentError(command, "the picture would be over 20000 pixels: a lower --dpi");
    }
    if (scale) {
        // At a scale the sheet shows exactly what the scale puts on it, without a margin,
        // around the centre given, the window's middle or the drawing's.
        if (!centre) {
            auto box = options.window ? options.window : renderExtents(db, {}, &metrics);
            if (!box) {
                std::fprintf(stderr, "wendu: %s: the drawing is empty: nothing to plot\n",
                             a.positional[0].c_str());
                return kUnusable;
            }
            centre = Vec3{(box->min.x + box->max.x) / 2, (box->min.y + box->max.y) / 2, 0};
        }
        options.window = scaledWindow(*paper, *scale, metresPerUnit(db), *centre);
    }
    RenderResult r = renderToFile(db, out, *format, options);
    if (!r.ok) {
        std::fprintf(stderr, "wendu: %s: %s\n", a.positional[0].c_str(), r.error.c_str());
        std::error_code ec;
        std::filesystem::remove(out, ec);
        return kUnusable;
    }
    if (!r.notice.empty())
        std::fprintf(stderr, "wendu: %s: %s\n", a.positional[0].c_str(), r.notice.c_str());
    std::printf("Plotted %s\n", out.c_str());
    return kDone;
}

}  // namespace

Subcommand plotSubcommand() {
    return {
        "plot",
        "DRAWING --out FILE.png|.svg|.pdf [options]",
        "plot a drawing to a picture",
        "Draws the model space of DRAWING on white paper, fitted to the picture with a\n"
        "margin (or the window given, in drawing units), the aspect kept.\n"
        "On --paper at --scale 1:N the sheet shows the drawing at that scale, without a\n"
        "margin, around --center (or the middle of --window, or of the drawing); drawing\n"
        "units are metres unless the drawing's $INSUNITS says otherwise. PDF and SVG pages\n"
        "are the paper's size; line weights print at their width in millimetres.\n"
        "An unknown picture format, an empty drawing or an unreadable one gives a message\n"
        "and exit status 2.",
        {
            {"--out", "FILE", "the picture: .png, .svg or .pdf by its extension", ""},
            {"--size", "WxH", "pixels for PNG, points for SVG and PDF", "1600x1200"},
            {"--window", "x1,y1,x2,y2", "the part of the drawing shown, drawing units",
             "the drawing's extents"},
            {"--paper", "A4|A3|A2|A1|A0|WxH",
             "a sheet of paper (landscape), or its width and height in mm; instead of --size", ""},
            {"--portrait", "", "the paper upright", "landscape"},
            {"--scale", "1:N", "plot at a scale; needs --paper", "fitted to the sheet"},
            {"--center", "x,y", "the point at the middle of the sheet, with --scale",
             "the middle of --window or of the drawing"},
            {"--dpi", "N", "pixels an inch of a PNG on --paper", "150"},
            {"--install-dir", "DIR", "where text fonts are looked for first",
             "$WENDU_INSTALL_DIR, then the shipped data/"},
        },
        plot};
}

}  // namespace wendu::app
