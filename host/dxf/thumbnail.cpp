#include "host/dxf/thumbnail.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace wendu::host {

namespace {

// Thumbnails are small; anything beyond this is a header that lies.
constexpr std::int64_t kMaxSide = 8192;
constexpr std::int64_t kMaxPixels = 16 * 1024 * 1024;

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Little-endian fields of the image; the caller checks the bounds first.
std::uint32_t u16(const std::vector<std::uint8_t>& d, std::size_t at) {
    return d[at] | (d[at + 1] << 8);
}
std::uint32_t u32(const std::vector<std::uint8_t>& d, std::size_t at) {
    return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) |
           (static_cast<std::uint32_t>(d[at + 3]) << 24);
}
std::int32_t s32(const std::vector<std::uint8_t>& d, std::size_t at) {
    return static_cast<std::int32_t>(u32(d, at));
}

bool fail(std::string& error, std::string why) {
    error = std::move(why);
    return false;
}

}  // namespace

std::vector<std::uint8_t> thumbnailBytes(const Database& db) {
    for (const RawSection& section : db.otherSections) {
        if (section.name != "THUMBNAILIMAGE") continue;
        long announced = -1;
        std::vector<std::uint8_t> bytes;
        for (const Tag& t : section.tags) {
            if (t.code == 90) {
                char* end = nullptr;
                announced = std::strtol(t.value.c_str(), &end, 10);
                if (end == t.value.c_str()) return {};
            } else if (t.code == 310) {
                std::size_t n = t.value.size();
                while (n > 0 && (t.value[n - 1] == ' ' || t.value[n - 1] == '\r')) --n;
                if (n % 2) return {};
                for (std::size_t i = 0; i < n; i += 2) {
                    int hi = hexDigit(t.value[i]), lo = hexDigit(t.value[i + 1]);
                    if (hi < 0 || lo < 0) return {};
                    bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
                }
            }
        }
        if (announced >= 0) {
            if (bytes.size() < static_cast<std::size_t>(announced)) return {};
            bytes.resize(static_cast<std::size_t>(announced));
        }
        return bytes;
    }
    return {};
}

bool decodeBmp(const std::vector<std::uint8_t>& d, Host::Bitmap& out, std::string& error) {
    std::size_t base = 0;  // where the information header begins
    std::int64_t pixelOffset = -1;
    if (d.size() >= 2 && d[0] == 'B' && d[1] == 'M') {
        if (d.size() < 14) return fail(error, "the image's file header is cut short");
        pixelOffset = u32(d, 10);
        base = 14;
    }
    if (d.size() < base + 4) return fail(error, "the image has no header");
    std::uint32_t headerSize = u32(d, base);
    std::int64_t width = 0, height = 0;
    std::uint32_t bits = 0, compression = 0, colorsUsed = 0;
    std::size_t paletteEntry = 4;
    if (headerSize == 12) {  // the old core header
        if (d.size() < base + 12) return fail(error, "the image's header is cut short");
        width = u16(d, base + 4);
        height = u16(d, base + 6);
        bits = u16(d, base + 10);
        paletteEntry = 3;
    } else if (headerSize >= 40 && headerSize <= 124) {
        if (d.size() < base + headerSize) return fail(error, "the image's header is cut short");
        width = s32(d, base + 4);
        height = s32(d, base + 8);
        bits = u16(d, base + 14);
        compression = u32(d, base + 16);
        colorsUsed = u32(d, base + 32);
    } else {
        return fail(error, "the image's header has an unknown size");
    }
    bool topDown = height < 0;
    height = std::abs(height);
    if (width <= 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
        width * height > kMaxPixels)
        return fail(error, "the image's size is not plausible");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return fail(error, "the image has " + std::to_string(bits) + " bits a pixel");
    std::size_t masksEnd = base + headerSize;
    if (compression == 3 && bits == 32) {
        // bit fields: read only when they are the plain layout of 8 bits blue, green, red
        if (headerSize == 40) masksEnd += 12;
        if (d.size() < base + 40 + 12) return fail(error, "the image's colour masks are cut short");
        if (u32(d, base + 40) != 0xFF0000 || u32(d, base + 44) != 0xFF00 ||
            u32(d, base + 48) != 0xFF)
            return fail(error, "the image's colour masks are not supported");
    } else if (compression != 0) {
        return fail(error, "the image is compressed");
    }
    std::vector<std::uint32_t> palette;
    if (bits <= 8) {
        std::uint32_t most = 1u << bits;
        std::uint32_t count = colorsUsed == 0 ? most : colorsUsed;
        if (count > most) return fail(error, "the image's palette is larger than its depth allows");
        if (d.size() < masksEnd + count * paletteEntry)
            return fail(error, "the image's palette is cut short");
        for (std::uint32_t i = 0; i < count; ++i) {
            std::size_t at = masksEnd + i * paletteEntry;
            palette.push_back((d[at + 2] << 16) | (d[at + 1] << 8) | d[at]);
        }
        masksEnd += count * paletteEntry;
    }
    if (pixelOffset < 0) pixelOffset = static_cast<std::int64_t>(masksEnd);
    std::int64_t rowBytes = (width * bits + 31) / 32 * 4;
    if (pixelOffset < static_cast<std::int64_t>(base) + 12 ||
        pixelOffset + rowBytes * height > static_cast<std::int64_t>(d.size()))
        return fail(error, "the image's pixels are cut short");

    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.pixels.assign(static_cast<std::size_t>(width * height), 0);
    for (std::int64_t row = 0; row < height; ++row) {
        const std::uint8_t* src = d.data() + pixelOffset + row * rowBytes;
        std::int64_t y = topDown ? row : height - 1 - row;
        std::uint32_t* dst = out.pixels.data() + y * width;
        for (std::int64_t x = 0; x < width; ++x) {
            std::uint32_t rgb = 0;
            if (bits == 24 || bits == 32) {
                const std::uint8_t* p = src + x * (bits / 8);
                rgb = (p[2] << 16) | (p[1] << 8) | p[0];
            } else {
                std::int64_t bit = x * bits;
                unsigned index = (src[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                rgb = index < palette.size() ? palette[index] : 0;  // past the palette: black
            }
            dst[x] = rgb;
        }
    }
    return true;
}

bool fitBitmap(const Host::Bitmap& source, int size, Host::Bitmap& out) {
    if (source.width <= 0 || source.height <= 0 || size <= 0 ||
        source.pixels.size() != static_cast<std::size_t>(source.width) * source.height)
        return false;
    double scale = std::min(static_cast<double>(size) / source.width,
                            static_cast<double>(size) / source.height);
    int w = std::clamp(static_cast<int>(std::lround(source.width * scale)), 1, size);
    int h = std::clamp(static_cast<int>(std::lround(source.height * scale)), 1, size);
    int left = (size - w) / 2, top = (size - h) / 2;
    out.width = out.height = size;
    out.pixels.assign(static_cast<std::size_t>(size) * size, 0xFFFFFF);
    double fx = static_cast<double>(source.width) / w, fy = static_cast<double>(source.height) / h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // the mean of the source pixels under this one, weighted by the area covered
            double x0 = x * fx, x1 = (x + 1) * fx, y0 = y * fy, y1 = (y + 1) * fy;
            double sum[3] = {0, 0, 0}, area = 0;
            for (int sy = static_cast<int>(y0);
                 sy < std::min(source.height, static_cast<int>(std::ceil(y1))); ++sy) {
                double wy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
                if (wy <= 0) continue;
                for (int sx = static_cast<int>(x0);
                     sx < std::min(source.width, static_cast<int>(std::ceil(x1))); ++sx) {
                    double wx = std::min<double>(sx + 1, x1) - std::max<double>(sx, x0);
                    if (wx <= 0) continue;
                    std::uint32_t p =
                        source.pixels[static_cast<std::size_t>(sy) * source.width + sx];
                    sum[0] += wx * wy * ((p >> 16) & 255);
                    sum[1] += wx * wy * ((p >> 8) & 255);
                    sum[2] += wx * wy * (p & 255);
                    area += wx * wy;
                }
            }
            if (area <= 0) continue;
            std::uint32_t rgb = 0;
            for (double c : sum)
                rgb = (rgb << 8) |
                      static_cast<std::uint32_t>(std::clamp(std::lround(c / area), 0L, 255L));
            out.pixels[static_cast<std::size_t>(top + y) * size + left + x] = rgb;
        }
    return true;
}

}  // namespace wendu::host
