/*
 * Checks glImage's static tiling helpers: tileLayout, which cuts an image into tiles at most 256
 * pixels wide and tall in row-major order, and pot, which rounds up to a power of two. It also
 * checks that a glImage without an OpenGL context still reports the size of each image it is
 * given. The last test runs only on Qt's offscreen platform.
 */
#include <cstdint>
#include <vector>

#include <QGuiApplication>

#include <gtest/gtest.h>

#include "editor/support/display_image_fixture.h"
#include "ui/view/gl_image.h"

using tile = glImage::tileRect;

TEST(GlImageTiles, CutsIntoTilesOfAtMost256RowByRow) {
    struct Case { std::size_t w, h; std::vector<tile> tiles; };
    // Tiles go left to right, then top to bottom. The last column or row holds the remainder: for
    // 300 wide that is 300 - 256 = 44. A zero width gives no tiles even when the height is
    // non-zero.
    const Case cases[] = {
        {256, 256, {{0, 0, 256, 256}}},
        {300, 100, {{0, 0, 256, 100}, {256, 0, 44, 100}}},
        {512, 512, {{0, 0, 256, 256}, {256, 0, 256, 256}, {0, 256, 256, 256}, {256, 256, 256, 256}}},
        {1, 513, {{0, 0, 1, 256}, {0, 256, 1, 256}, {0, 512, 1, 1}}},
        {0, 0, {}},
        {0, 10, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        EXPECT_EQ(glImage::tileLayout(c.w, c.h), c.tiles);
    }
}

TEST(GlImageTiles, OffsetsOfLargeImagesDoNotWrap) {
    // 70,000 by 40,000 pixels: the last tile's offsets and the byte offset of
    // its first pixel lie beyond the range of int.
    const std::size_t w = 70000, h = 40000;
    const auto tiles = glImage::tileLayout(w, h);
    // 70000 / 256 = 273.4 gives 274 columns, and 40000 / 256 = 156.25 gives 157 rows.
    ASSERT_EQ(tiles.size(), std::size_t(274) * 157);
    const tile& last = tiles.back();
    EXPECT_EQ(last, (tile{273 * 256, 156 * 256, 70000 - 273 * 256, 40000 - 156 * 256}));
    // (70000 * 39936 + 69888) * 4 = 11,182,359,552 bytes, over five times INT32_MAX. The size_t
    // arithmetic here shows the offset tileLayout's tiles must allow.
    const std::size_t firstByte = (w * last.y + last.x) * 4;
    EXPECT_GT(firstByte, std::size_t(INT32_MAX));
}

TEST(GlImageTiles, PowerOfTwoAtLeastN) {
    struct Case { int n, pot; };
    // pot never returns less than 1, so 0 maps to 1. Exact powers such as 256 map to themselves.
    const Case cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {44, 64}, {100, 128}, {200, 256}, {256, 256}};
    for (const auto& c : cases) EXPECT_EQ(glImage::pot(c.n), c.pot) << c.n;
}

TEST(GlImageWithoutOpenGL, TakesTheSizeOfEachImageItCannotDraw) {
    if (QGuiApplication::platformName() != "offscreen")
        GTEST_SKIP() << "needs Qt's offscreen platform, which has no OpenGL";
    // The view's zoom and scroll bars read the size even where nothing is drawn.
    glImage gl;
    for (const QSize size : {QSize(300, 100), QSize(20, 10)}) {
        gl.setImage(*editor_test::makeDisplayImage(size.width(), size.height(), editor_test::codedPixel));
        EXPECT_EQ(QSize(gl.width(), gl.height()), size);
        // No tiles are built without OpenGL, yet width() and height() follow each new image,
        // including a smaller one.
        EXPECT_TRUE(gl.tiles().isEmpty());
    }
    gl.release();
    EXPECT_TRUE(gl.isEmpty());
}
