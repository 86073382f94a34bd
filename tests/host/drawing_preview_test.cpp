#include "host/render/drawing_preview.h"

#include <gtest/gtest.h>

namespace wendu::host {
namespace {

bool dark(std::uint32_t rgb) {
    return ((rgb >> 16) & 255) < 160 && ((rgb >> 8) & 255) < 160 && (rgb & 255) < 160;
}

TEST(DrawingPreview, ModelSpaceFittedOnWhite) {
    Database db = Database::makeNew();
    Host::Bitmap picture;
    EXPECT_FALSE(renderPreview(db, 64, picture)) << "an empty drawing has no preview";

    // A wide rectangle far from the origin: its long side spans the picture, centred.
    auto frame = std::make_unique<LwPolyline>();
    frame->vertices = {{5e6, 7e6}, {5e6 + 100, 7e6}, {5e6 + 100, 7e6 + 20}, {5e6, 7e6 + 20}};
    frame->closed = true;
    db.appendToModelSpace(std::move(frame));
    ASSERT_TRUE(renderPreview(db, 64, picture));
    ASSERT_EQ(picture.pixels.size(), 64u * 64u);
    auto at = [&](int x, int y) { return picture.pixels[static_cast<std::size_t>(y) * 64 + x]; };
    auto darkNear = [&](int x, int y) { return dark(at(x, y)) || dark(at(x - 1, y)); };
    EXPECT_TRUE(darkNear(2, 32)) << "the left side near the margin";
    EXPECT_TRUE(darkNear(62, 32)) << "the right side near the margin";
    EXPECT_EQ(at(32, 4), 0xFFFFFFu) << "above the rectangle stays white: aspect kept";
    EXPECT_EQ(at(32, 32), 0xFFFFFFu) << "the inside is not filled";
    int inked = 0;
    for (auto p : picture.pixels) inked += dark(p);
    EXPECT_GT(inked, 100);
}

}  // namespace
}  // namespace wendu::host
