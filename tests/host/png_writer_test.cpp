// PNG files compressed in pieces on all cores are read back by libpng (through cairo's reader)
// as the pixels written, and hold one valid zlib stream: every chunk's CRC right, the image data
// inflated whole with its checksum, nothing after its end.
#include "host/render/png_writer.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "host/render/renderer.h"
#include "tests/support/test_folder.h"

namespace wendu::host::render {
namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB
    PixelRows rows() const {
        return {reinterpret_cast<const std::uint8_t*>(pixels.data()), width, height, 4 * width};
    }
};

Picture picture(int width, int height, const std::function<std::uint32_t(int, int)>& at) {
    Picture p{width, height, {}};
    p.pixels.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.pixels[static_cast<std::size_t>(y) * width + x] = at(x, y);
    return p;
}

std::uint32_t noise(int x, int y) {
    std::uint32_t h =
        static_cast<std::uint32_t>(x) * 2654435761u ^ static_cast<std::uint32_t>(y) * 40503u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return (h ^ (h >> 15)) & 0xFFFFFF;
}

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t be32(const std::string& s, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3]));
}

// What is wrong with the file's chunks and its image data's zlib stream: "" when nothing.
std::string streamFault(const std::string& file, const Picture& p) {
    if (file.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return "no PNG signature";
    std::string idat;
    std::size_t at = 8;
    bool ended = false;
    while (at + 12 <= file.size()) {
        std::uint32_t length = be32(file, at);
        if (at + 12 + length > file.size()) return "a chunk runs past the end";
        std::string type = file.substr(at + 4, 4);
        auto crc = crc32(0, reinterpret_cast<const Bytef*>(file.data() + at + 4), length + 4);
        if (crc != be32(file, at + 8 + length)) return "the CRC of " + type + " is wrong";
        if (type == "IDAT") idat += file.substr(at + 8, length);
        at += 12 + length;
        if (type == "IEND") {
            ended = true;
            break;
        }
    }
    if (!ended || at != file.size()) return "no IEND at the end";
    std::vector<Bytef> raw(static_cast<std::size_t>(p.height) * (3 * p.width + 1) + 1);
    z_stream z{};
    inflateInit(&z);
    z.next_in = reinterpret_cast<Bytef*>(idat.data());
    z.avail_in = static_cast<uInt>(idat.size());
    z.next_out = raw.data();
    z.avail_out = static_cast<uInt>(raw.size());
    int status = inflate(&z, Z_FINISH);  // checks the stream's checksum at its end
    std::size_t out = raw.size() - z.avail_out, left = z.avail_in;
    inflateEnd(&z);
    if (status != Z_STREAM_END) return "the image data does not inflate: " + std::to_string(status);
    if (out + 1 != raw.size())
        return "the image data inflates to " + std::to_string(out) + " bytes";
    if (left != 0) return std::to_string(left) + " bytes after the image data's stream";
    return "";
}

// Where the file as libpng reads it differs from the picture: "" when it does not.
std::string pixelFault(const std::filesystem::path& path, const Picture& p) {
    cairo_surface_t* read = cairo_image_surface_create_from_png(path.c_str());
    std::string fault;
    if (cairo_surface_status(read) != CAIRO_STATUS_SUCCESS) {
        fault = std::string("not read: ") + cairo_status_to_string(cairo_surface_status(read));
    } else if (cairo_image_surface_get_width(read) != p.width ||
               cairo_image_surface_get_height(read) != p.height) {
        fault = "another size";
    } else {
        const unsigned char* data = cairo_image_surface_get_data(read);
        int stride = cairo_image_surface_get_stride(read);
        int differ = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                std::uint32_t v;
                std::memcpy(&v, data + static_cast<std::size_t>(y) * stride + 4 * x, 4);
                if ((v & 0xFFFFFF) != p.pixels[static_cast<std::size_t>(y) * p.width + x] &&
                    differ++ == 0)
                    fault = "first at (" + std::to_string(x) + "," + std::to_string(y) + ")";
            }
        if (differ) fault = std::to_string(differ) + " pixels differ, " + fault;
    }
    cairo_surface_destroy(read);
    return fault;
}

TEST(PngWriter, PiecesReadBackAsThePixelsInOneValidStream) {
    struct Case {
        const char* name;
        Picture picture;
        int rowsPerPiece;
    };
    auto stripes = [](int x, int y) -> std::uint32_t {
        // Long repeats across the pieces' seams: the dictionaries are used.
        return (x / 7 + y / 3) % 5 == 0 ? 0x203040u : (x * 3 + y) % 11 == 0 ? 0xFF0000u : 0xFFFFFFu;
    };
    auto gradient = [](int x, int y) -> std::uint32_t {
        return static_cast<std::uint32_t>((x & 255) << 16 | (y & 255) << 8 | ((x + y) & 255));
    };
    const Case cases[] = {
        {"one pixel", picture(1, 1, [](int, int) { return 0x123456u; }), 0},
        {"one row", picture(8, 1, gradient), 0},
        {"white, the default pieces", picture(333, 517, [](int, int) { return 0xFFFFFFu; }), 0},
        {"stripes, the default pieces", picture(333, 517, stripes), 0},
        {"noise: stored as it is", picture(200, 150, noise), 16},
        {"a narrow picture, a piece a row: dictionaries reach over many pieces",
         picture(3, 97, stripes), 1},
        {"gradients in pieces of an odd height", picture(640, 200, gradient), 7},
        {"pieces as high as the picture", picture(64, 40, stripes), 40},
    };
    test_support::TestFolder folder("wendu_png_");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = folder.path / "p.png";
        std::string error;
        ASSERT_TRUE(writePng(path.string(), c.picture.rows(), error, c.rowsPerPiece)) << error;
        EXPECT_EQ(streamFault(readAll(path), c.picture), "");
        EXPECT_EQ(pixelFault(path, c.picture), "");
    }
}

TEST(PngWriter, AFileThatCannotBeWrittenIsAnErrorAndLeavesNothing) {
    test_support::TestFolder folder("wendu_png_");
    Picture p = picture(10, 10, noise);
    std::string error;
    auto missing = folder.path / "no such folder" / "p.png";
    EXPECT_FALSE(writePng(missing.string(), p.rows(), error));
    EXPECT_NE(error.find(missing.string()), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(missing));
    // No pixels at all: nothing to write.
    auto path = folder.path / "empty.png";
    EXPECT_FALSE(writePng(path.string(), PixelRows{}, error));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(PngWriter, APlottedFileHoldsThePicturePlottedInMemory) {
    Database db = Database::makeNew();
    for (int i = 0; i < 60; ++i) {
        auto l = std::make_unique<Line>();
        l->start = {i * 1.0, 0, 0};
        l->end = {60.0 - i, 40.0 + i % 7, 0};
        l->color = 1 + i % 7;
        l->lineweight = 20 * (i % 4);
        db.appendToModelSpace(std::move(l));
    }
    RenderOptions o;
    o.width = 421;
    o.height = 303;
    Host::Bitmap memory;
    ASSERT_TRUE(renderToBitmap(db, o, memory).ok);
    test_support::TestFolder folder("wendu_png_");
    auto path = folder.path / "plot.png";
    RenderResult r = renderToFile(db, path.string(), PlotFormat::Png, o);
    ASSERT_TRUE(r.ok) << r.error;
    Picture expected{memory.width, memory.height, memory.pixels};
    EXPECT_EQ(streamFault(readAll(path), expected), "");
    EXPECT_EQ(pixelFault(path, expected), "");
}

}  // namespace
}  // namespace wendu::host::render
