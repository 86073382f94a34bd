#include "host/render/plot_layout.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "host/render/drawing_values.h"

namespace wendu::host {

namespace {

constexpr double kPointsPerMm = 72 / 25.4;

}  // namespace

std::optional<Paper> paperOf(const std::string& text, bool portrait) {
    // ISO 216: A0 is 841 x 1189 mm, each next size half of it.
    static const struct {
        const char* name;
        double shortSide, longSide;
    } sizes[] = {
        {"A0", 841, 1189}, {"A1", 594, 841}, {"A2", 420, 594}, {"A3", 297, 420}, {"A4", 210, 297}};
    const std::string capitals = render::upper(text);
    for (const auto& s : sizes)
        if (capitals == s.name)
            return portrait ? Paper{s.shortSide, s.longSide} : Paper{s.longSide, s.shortSide};
    auto x = capitals.find('X');
    if (x == std::string::npos) return std::nullopt;
    const std::string w = text.substr(0, x), h = text.substr(x + 1);
    char *endW = nullptr, *endH = nullptr;
    double width = std::strtod(w.c_str(), &endW), height = std::strtod(h.c_str(), &endH);
    if (w.empty() || h.empty() || *endW || *endH || !std::isfinite(width) ||
        !std::isfinite(height) || width < 10 || height < 10 || width > 10000 || height > 10000)
        return std::nullopt;
    return Paper{width, height};
}

std::optional<double> scaleOf(const std::string& text) {
    std::string number = text;
    if (auto colon = text.find(':'); colon != std::string::npos) {
        if (text.substr(0, colon) != "1") return std::nullopt;
        number = text.substr(colon + 1);
    }
    char* end = nullptr;
    double n = std::strtod(number.c_str(), &end);
    if (number.empty() || *end || !std::isfinite(n) || !(n > 0) || n > 1e9) return std::nullopt;
    return n;
}

double metresPerUnit(const Database& db) {
    const HeaderVar* v = db.headerVar("$INSUNITS");
    if (!v || v->tags.empty()) return 1;
    switch (std::atoi(v->tags[0].value.c_str())) {
        case 1:
            return 0.0254;  // inches
        case 2:
            return 0.3048;  // feet
        case 3:
            return 1609.344;  // miles
        case 4:
            return 0.001;  // millimetres
        case 5:
            return 0.01;  // centimetres
        case 7:
            return 1000;  // kilometres
        case 8:
            return 0.0254e-6;  // microinches
        case 9:
            return 0.0254e-3;  // mils
        case 10:
            return 0.9144;  // yards
        case 14:
            return 0.1;  // decimetres
        case 15:
            return 10;  // decametres
        case 16:
            return 100;  // hectometres
        default:
            return 1;  // metres, or no unit: a road drawing is in metres
    }
}

Extents scaledWindow(const Paper& paper, double scale, double perUnit, const Vec3& centre) {
    // Paper millimetres times the scale are millimetres on the ground.
    const double w = paper.widthMm / 1000 * scale / perUnit;
    const double h = paper.heightMm / 1000 * scale / perUnit;
    return Extents{{centre.x - w / 2, centre.y - h / 2, 0},
                   {centre.x + w / 2, centre.y + h / 2, 0}};
}

void setPaper(RenderOptions& options, const Paper& paper, PlotFormat format, double dpi,
              bool exact) {
    const double perMm = format == PlotFormat::Png ? dpi / 25.4 : kPointsPerMm;
    options.pageWidth = paper.widthMm * perMm;
    options.pageHeight = paper.heightMm * perMm;
    options.width = static_cast<int>(std::lround(options.pageWidth));
    options.height = static_cast<int>(std::lround(options.pageHeight));
    options.pixelsPerMm = perMm;
    if (exact) options.margin = 0;
}

}  // namespace wendu::host
