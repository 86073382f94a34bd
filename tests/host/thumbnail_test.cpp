// Stored thumbnails: the BMP images of the THUMBNAILIMAGE section decoded in every depth we
// accept, damaged images refused without harm, and the preview taking the thumbnail when it can.
#include "host/dxf/thumbnail.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "host/render/drawing_preview.h"
#include "host/dxf/dxf_reader.h"
#include "host/dxf/dxf_writer.h"

namespace wendu::host {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = v & 255;
    b[at + 1] = (v >> 8) & 255;
}
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 255;
}

// The picture every image below holds, 3 × 2, top row first: red green blue / white black red.
const std::uint32_t kPicture[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0xFF0000};

// A BMP of kPicture in `bits` a pixel (a palette for 8 bits and less), rows bottom-up and
// padded to four bytes, optionally behind a 14-byte file header.
Bytes bmp(int bits, bool fileHeader = false) {
    std::vector<std::uint32_t> palette;
    if (bits <= 8) palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    if (bits == 1) palette = {0x000000, 0xFFFFFF};
    auto index = [&](std::uint32_t rgb) {
        for (std::size_t i = 0; i < palette.size(); ++i)
            if (palette[i] == rgb) return static_cast<unsigned>(i);
        return rgb == 0x000000 ? 0u : 1u;  // one bit: anything bright is white
    };
    int rowBytes = (3 * bits + 31) / 32 * 4;
    std::size_t head = fileHeader ? 14 : 0;
    Bytes b(head + 40 + palette.size() * 4 + rowBytes * 2, 0);
    if (fileHeader) {
        b[0] = 'B', b[1] = 'M';
        put32(b, 2, static_cast<std::uint32_t>(b.size()));
        put32(b, 10, static_cast<std::uint32_t>(head + 40 + palette.size() * 4));
    }
    put32(b, head, 40);
    put32(b, head + 4, 3);
    put32(b, head + 8, 2);
    put16(b, head + 12, 1);
    put16(b, head + 14, bits);
    put32(b, head + 32, static_cast<std::uint32_t>(palette.size()));
    std::size_t at = head + 40;
    for (std::uint32_t c : palette) put32(b, at, c), at += 4;
    for (int row = 1; row >= 0; --row, at += rowBytes)
        for (int x = 0; x < 3; ++x) {
            std::uint32_t rgb = kPicture[row * 3 + x];
            if (bits >= 24) {
                b[at + x * bits / 8] = rgb & 255;
                b[at + x * bits / 8 + 1] = (rgb >> 8) & 255;
                b[at + x * bits / 8 + 2] = (rgb >> 16) & 255;
            } else {
                int bit = x * bits;
                b[at + bit / 8] |= static_cast<std::uint8_t>(index(rgb) << (8 - bits - bit % 8));
            }
        }
    return b;
}

TEST(Bmp, DecodesEveryAcceptedDepth) {
    for (int bits : {1, 4, 8, 24, 32})
        for (bool fileHeader : {false, true}) {
            SCOPED_TRACE(std::to_string(bits) + (fileHeader ? " with file header" : ""));
            Host::Bitmap image;
            std::string error;
            ASSERT_TRUE(decodeBmp(bmp(bits, fileHeader), image, error)) << error;
            ASSERT_EQ(image.width, 3);
            ASSERT_EQ(image.height, 2);
            for (int i = 0; i < 6; ++i) {
                std::uint32_t want = kPicture[i];
                if (bits == 1) want = want == 0 ? 0 : 0xFFFFFF;
                EXPECT_EQ(image.pixels[i], want) << "pixel " << i;
            }
        }
}

TEST(Bmp, TopDownRowsWhenTheHeightIsNegative) {
    Bytes b = bmp(24);
    put32(b, 8, static_cast<std::uint32_t>(-2));
    Host::Bitmap image;
    std::string error;
    ASSERT_TRUE(decodeBmp(b, image, error)) << error;
    EXPECT_EQ(image.pixels[0], kPicture[3]);  // the first stored row is now the top one
    EXPECT_EQ(image.pixels[3], kPicture[0]);
}

TEST(Bmp, RefusesDamagedAndUnsupportedImages) {
    struct Case {
        const char* what;
        std::size_t at;  // a header field
        int width;       // its size in bytes
        std::uint32_t value;
        int bits;
    } cases[] = {
        {"unknown header size", 0, 4, 64, 24},
        {"width beyond any thumbnail", 4, 4, 0x7FFFFFFF, 24},
        {"negative width", 4, 4, static_cast<std::uint32_t>(-3), 24},
        {"height larger than the data", 8, 4, 400, 24},
        {"zero height", 8, 4, 0, 24},
        {"16 bits a pixel", 14, 2, 16, 24},
        {"run-length compression", 16, 4, 1, 8},
        {"palette larger than the depth", 32, 4, 300, 8},
        {"palette running past the end", 32, 4, 16, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = bmp(c.bits);
        if (c.width == 2)
            put16(b, c.at, c.value);
        else
            put32(b, c.at, c.value);
        Host::Bitmap image;
        std::string error;
        EXPECT_FALSE(decodeBmp(b, image, error));
        EXPECT_FALSE(error.empty());
    }
    // any header byte overwritten: decoded or refused, never read past the data
    for (int bits : {1, 8, 24})
        for (std::size_t at = 0; at < 54; ++at)
            for (std::uint8_t value : {0x00, 0x7F, 0x80, 0xFF}) {
                Bytes b = bmp(bits, true);
                b[at] = value;
                Host::Bitmap image;
                std::string error;
                if (decodeBmp(b, image, error)) {
                    EXPECT_EQ(image.pixels.size(),
                              static_cast<std::size_t>(image.width) * image.height);
                }
            }
    // every truncation of a good image, with and without its file header
    for (bool fileHeader : {false, true}) {
        Bytes whole = bmp(8, fileHeader);
        for (std::size_t n = 0; n < whole.size(); ++n) {
            Bytes cut(whole.begin(), whole.begin() + static_cast<long>(n));
            Host::Bitmap image;
            std::string error;
            EXPECT_FALSE(decodeBmp(cut, image, error)) << n << " bytes";
        }
    }
}

// A drawing with a line across model space and, when given, a thumbnail in 127-byte chunks.
Database drawingWithThumbnail(const Bytes& image, long announced = -1) {
    Database db = Database::makeNew();
    auto l = std::make_unique<Line>();
    l->end = {10, 0, 0};
    db.appendToModelSpace(std::move(l));
    RawSection s{"THUMBNAILIMAGE",
                 {{90, std::to_string(announced < 0 ? image.size() : announced)}}};
    for (std::size_t i = 0; i < image.size(); i += 127) {
        std::string hex;
        for (std::size_t k = i; k < std::min(image.size(), i + 127); ++k) {
            char two[3];
            std::snprintf(two, sizeof two, "%02X", image[k]);
            hex += two;
        }
        s.tags.push_back({310, hex});
    }
    db.otherSections.push_back(s);
    return db;
}

TEST(Thumbnail, SurvivesSavingAndReadingAgain) {
    Bytes image = bmp(24);
    image.resize(300, 0xAB);  // long enough for several chunks
    Database db = drawingWithThumbnail(image);
    std::string text = writeDxf(db);
    Database again;
    ASSERT_TRUE(readDxf(text, again).ok);
    EXPECT_EQ(thumbnailBytes(again), image);
    EXPECT_EQ(writeDxf(again), text);
}

TEST(Thumbnail, BytesAreEmptyWhenTheSectionIsDamaged) {
    Bytes image = bmp(24);
    EXPECT_TRUE(thumbnailBytes(Database::makeNew()).empty());
    EXPECT_TRUE(thumbnailBytes(drawingWithThumbnail(image, 5000)).empty())
        << "fewer than announced";
    EXPECT_EQ(thumbnailBytes(drawingWithThumbnail(image, 10)).size(), 10u);
    Database bad = drawingWithThumbnail(image);
    bad.otherSections.back().tags.back().value[0] = 'G';
    EXPECT_TRUE(thumbnailBytes(bad).empty());
}

TEST(DrawingPreviewOfFile, TakesTheThumbnailElseDrawsModelSpace) {
    Host::Bitmap picture;
    // a 3 × 2 thumbnail fills the width of the preview, centred, on white
    ASSERT_TRUE(drawingPreview(drawingWithThumbnail(bmp(24)), 64, picture));
    ASSERT_EQ(picture.pixels.size(), 64u * 64u);
    auto at = [&](int x, int y) { return picture.pixels[static_cast<std::size_t>(y) * 64 + x]; };
    EXPECT_EQ(at(5, 20), 0xFF0000u);   // top left: red
    EXPECT_EQ(at(58, 40), 0xFF0000u);  // bottom right: red
    EXPECT_EQ(at(32, 40), 0x000000u);  // bottom middle: black
    EXPECT_EQ(at(32, 5), 0xFFFFFFu);   // above the image
    // a damaged thumbnail gives way to a picture of model space: the line across its middle
    Bytes cut = bmp(24);
    cut.resize(50);
    ASSERT_TRUE(drawingPreview(drawingWithThumbnail(cut), 64, picture));
    EXPECT_NE(at(32, 32), 0xFFFFFFu);
    EXPECT_EQ(at(32, 20), 0xFFFFFFu);
}

}  // namespace
}  // namespace wendu::host
