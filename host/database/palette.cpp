// The 256-colour palette of drawings: nine named colours, 240 hues in steps of 15 degrees at
// five levels of brightness, full and half saturation, and six greys.
#include "host/database/palette.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace wendu::host {

namespace {

std::uint32_t rgb(double r, double g, double b) {
    auto c = [](double v) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
    };
    return (c(r) << 16) | (c(g) << 8) | c(b);
}

}  // namespace

std::uint32_t paletteColor(int index) {
    static const std::uint32_t named[] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF,
                                          0x0000FF, 0xFF00FF, 0xFFFFFF, 0x808080, 0xC0C0C0};
    if (index >= 0 && index <= 9) return named[index];
    if (index >= 250 && index <= 255) {
        static const std::uint32_t greys[] = {0x333333, 0x5B5B5B, 0x848484,
                                              0xADADAD, 0xD6D6D6, 0xFFFFFF};
        return greys[index - 250];
    }
    if (index < 10 || index > 255) return 0xFFFFFF;
    int hueStep = (index - 10) / 10, shade = (index - 10) % 10;
    static const double brightness[] = {1.0, 0.8, 0.6, 0.5, 0.3};
    double v = brightness[shade / 2];
    double s = shade % 2 == 0 ? 1.0 : 0.5;
    double h = hueStep * 15.0 / 60.0;
    int sector = static_cast<int>(h) % 6;
    double f = h - std::floor(h);
    double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (sector) {
        case 0:
            return rgb(v, t, p);
        case 1:
            return rgb(q, v, p);
        case 2:
            return rgb(p, v, t);
        case 3:
            return rgb(p, q, v);
        case 4:
            return rgb(t, p, v);
        default:
            return rgb(v, p, q);
    }
}

}  // namespace wendu::host
