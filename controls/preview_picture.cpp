#include "controls/preview_picture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace wendu {

namespace {

// One destination pixel: the area-weighted mean of the source pixels under
// [x0, x1) x [y0, y1), in source pixels.
std::uint32_t meanColour(const Picture& source, double x0, double x1, double y0, double y1) {
    double sum[3] = {0, 0, 0};
    double area = 0;
    const int xFirst = static_cast<int>(std::floor(x0));
    const int yFirst = static_cast<int>(std::floor(y0));
    const int xEnd = std::min(source.width, static_cast<int>(std::ceil(x1)));
    const int yEnd = std::min(source.height, static_cast<int>(std::ceil(y1)));
    for (int y = yFirst; y < yEnd; ++y) {
        const double wy = std::min<double>(y + 1, y1) - std::max<double>(y, y0);
        if (wy <= 0) continue;
        for (int x = xFirst; x < xEnd; ++x) {
            const double wx = std::min<double>(x + 1, x1) - std::max<double>(x, x0);
            if (wx <= 0) continue;
            const double w = wx * wy;
            const std::uint32_t p =
                source.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(source.width) +
                              static_cast<std::size_t>(x)];
            sum[0] += w * ((p >> 16) & 0xFF);
            sum[1] += w * ((p >> 8) & 0xFF);
            sum[2] += w * (p & 0xFF);
            area += w;
        }
    }
    if (area <= 0) return kPictureWhite;
    std::uint32_t out = 0;
    for (double channel : sum) {
        const long v = std::lround(channel / area);
        out = (out << 8) | static_cast<std::uint32_t>(std::clamp(v, 0L, 255L));
    }
    return out;
}

}  // namespace

Picture FitPicture(const Picture& source) {
    Picture out;
    if (source.width <= 0 || source.height <= 0) return out;
    const std::size_t w = static_cast<std::size_t>(source.width);
    const std::size_t h = static_cast<std::size_t>(source.height);
    if (source.pixels.size() != w * h) return out;

    const double f = std::min(static_cast<double>(kPictureSize) / source.width,
                              static_cast<double>(kPictureSize) / source.height);
    // The scaled size in whole pixels: at least one, at most the picture.
    const int dw = std::clamp(static_cast<int>(std::lround(source.width * f)), 1, kPictureSize);
    const int dh = std::clamp(static_cast<int>(std::lround(source.height * f)), 1, kPictureSize);
    const int left = (kPictureSize - dw) / 2;
    const int top = (kPictureSize - dh) / 2;

    out.width = kPictureSize;
    out.height = kPictureSize;
    out.pixels.assign(static_cast<std::size_t>(kPictureSize) * kPictureSize, kPictureWhite);
    const double sx = static_cast<double>(source.width) / dw;
    const double sy = static_cast<double>(source.height) / dh;
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x)
            out.pixels[static_cast<std::size_t>(top + y) * kPictureSize +
                       static_cast<std::size_t>(left + x)] =
                meanColour(source, x * sx, (x + 1) * sx, y * sy, (y + 1) * sy);
    return out;
}

Picture DrawingPreview(const std::string& drawingPath) {
    Picture stored;
    if (drawingPath.empty() || !currentHost().drawingPreview(drawingPath, stored)) return {};
    return FitPicture(stored);
}

const Picture& FolderPicture() {
    // A closed folder: a tab on the upper left and the body below it, outlined, on white.
    static const Picture picture = [] {
        constexpr std::uint32_t kBody = 0xF2C94C;
        constexpr std::uint32_t kTab = 0xE0B034;
        constexpr std::uint32_t kOutline = 0x8A6A10;
        Picture p;
        p.width = kPictureSize;
        p.height = kPictureSize;
        p.pixels.assign(static_cast<std::size_t>(kPictureSize) * kPictureSize, kPictureWhite);
        auto fill = [&p](int x0, int y0, int x1, int y1, std::uint32_t colour) {
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    p.pixels[static_cast<std::size_t>(y) * kPictureSize +
                             static_cast<std::size_t>(x)] = colour;
        };
        fill(6, 12, 30, 20, kOutline);
        fill(7, 13, 29, 20, kTab);
        fill(4, 18, 60, 54, kOutline);
        fill(5, 19, 59, 53, kBody);
        return p;
    }();
    return picture;
}

}  // namespace wendu
