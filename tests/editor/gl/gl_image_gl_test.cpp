/*
 * Tests how the view turns a display bitmap into GL texture tiles. Edge tiles get power-of-two
 * textures, and their coefficients give the share of the texture the picture fills. Setting a
 * picture of the same size reuses the texture names, while a new size builds tiles again. Closing
 * deletes the textures, and an empty bitmap gives no tiles. Each test starts with the view shown
 * at 400×300.
 */
#include <GL/gl.h>

#include <cstdint>
#include <vector>

#include "editor/gl/view_fixture.h"
#include "ui/view/gl_image.h"

using namespace editor_test;

namespace {

class GlImageUpload : public ViewFixture {
protected:
    void SetUp() override { show({400, 300}); }

    // Reads the level-0 size that GL allocated for the tile's texture. The scene's context must be
    // current for the GL queries, so it is made current around them.
    QSize textureSize(const cTexture* tile) {
        scene->makeCurrent();
        GLint w = 0, h = 0;
        glBindTexture(GL_TEXTURE_2D, tile->texID());
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        scene->doneCurrent();
        return {w, h};
    }
    // Where the tile sits in the picture, in picture pixels.
    static QRect place(const cTexture* tile) {
        return {tile->x(), tile->y(), tile->width(), tile->height()};
    }
};

}  // namespace

TEST_F(GlImageUpload, EdgeTilesArePaddedToPowersOfTwo) {
    struct Tile { QRect place; QSize texture; float hor, ver; };
    struct Case { int w, h; std::vector<Tile> tiles; };
    // Worked case: 300×100 splits at x = 256 into a 256-wide tile and a 44-wide tile. 44 pads to a
    // 64-wide texture, so hor = 44/64 = 0.6875, and height 100 pads to 128, so ver = 100/128.
    const Case cases[] = {
        {256, 256, {{{0, 0, 256, 256}, {256, 256}, 1.0f, 1.0f}}},
        {300, 100,
         {{{0, 0, 256, 100}, {256, 128}, 1.0f, 100.0f / 128},
          {{256, 0, 44, 100}, {64, 128}, 44.0f / 64, 100.0f / 128}}},
        {512, 512,
         {{{0, 0, 256, 256}, {256, 256}, 1.0f, 1.0f},
          {{256, 0, 256, 256}, {256, 256}, 1.0f, 1.0f},
          {{0, 256, 256, 256}, {256, 256}, 1.0f, 1.0f},
          {{256, 256, 256, 256}, {256, 256}, 1.0f, 1.0f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const auto image = makeDisplayImage(c.w, c.h, codedPixel);
        scene->setImage(*image);
        const glImage& gl = scene->getImage();
        EXPECT_EQ(gl.width(), c.w);
        EXPECT_EQ(gl.height(), c.h);
        ASSERT_EQ(gl.tiles().size(), qsizetype(c.tiles.size()));
        for (std::size_t i = 0; i < c.tiles.size(); ++i) {
            const cTexture* tile = gl.tiles()[qsizetype(i)];
            EXPECT_EQ(place(tile), c.tiles[i].place) << i;
            EXPECT_EQ(textureSize(tile), c.tiles[i].texture) << i;
            EXPECT_FLOAT_EQ(tile->horKoef(), c.tiles[i].hor) << i;
            EXPECT_FLOAT_EQ(tile->verKoef(), c.tiles[i].ver) << i;
            EXPECT_NE(tile->texID(), 0u);
        }
    }
}

// A picture of the size on show goes into the textures it has, and is what
// the view draws, edge tiles included; another size makes tiles anew.
TEST_F(GlImageUpload, APictureOfTheSameSizeReusesTheTexturesAndShowsItsOwnPixels) {
    // Same pattern with every channel flipped, so any stale pixels left in a reused texture would
    // show up in the shot.
    const auto inverted = [](int x, int y) {
        const rgb c = codedPixel(x, y);
        return rgb{std::uint8_t(255 - c[0]), std::uint8_t(255 - c[1]), std::uint8_t(255 - c[2])};
    };
    open(*makeDisplayImage(300, 100, codedPixel), 1.0f);
    std::vector<unsigned> names;
    for (const cTexture* tile : scene->getImage().tiles()) names.push_back(tile->texID());

    open(*makeDisplayImage(300, 100, inverted), 1.0f);
    std::vector<unsigned> reused;
    for (const cTexture* tile : scene->getImage().tiles()) reused.push_back(tile->texID());
    EXPECT_EQ(reused, names);
    // The view centres the picture: its pixel (x, y) is at (50 + x, 100 + y).
    const QImage shot = grab();
    // Corners of both tiles, including the seam at x = 255/256, plus one middle point.
    for (const QPoint p : {QPoint(0, 0), QPoint(255, 99), QPoint(256, 0), QPoint(299, 99), QPoint(150, 50)})
        EXPECT_EQ(at(shot, 50 + p.x(), 100 + p.y()), inverted(p.x(), p.y())) << p.x() << "," << p.y();

    // A new width: the second tile is 4 pixels wide, which is already a power of two. The centred
    // picture now starts at x = (400 − 260) / 2 = 70.
    open(*makeDisplayImage(260, 100, codedPixel), 1.0f);
    const glImage& gl = scene->getImage();
    ASSERT_EQ(gl.tiles().size(), 2);
    EXPECT_EQ(place(gl.tiles()[1]), QRect(256, 0, 4, 100));
    EXPECT_EQ(textureSize(gl.tiles()[1]), QSize(4, 128));
    EXPECT_EQ(at(grab(), 70 + 259, 100 + 99), codedPixel(259, 99));
}

TEST_F(GlImageUpload, CloseImageDeletesTheTextures) {
    const auto image = makeDisplayImage(300, 100, codedPixel);
    open(*image, 1.0f);
    const unsigned name = scene->getImage().tiles().front()->texID();
    scene->closeImage();
    EXPECT_TRUE(scene->getImage().isEmpty());
    EXPECT_TRUE(scene->getImage().tiles().isEmpty());
    scene->makeCurrent();
    // Needs the context current; a deleted name is no longer a texture.
    EXPECT_EQ(glIsTexture(name), GL_FALSE);
    scene->doneCurrent();
    const QImage shot = grab();
    // With no picture, the middle of the view is black.
    EXPECT_EQ(at(shot, 200, 150), (rgb{0, 0, 0}));
}

TEST_F(GlImageUpload, EmptyBitmapGivesNoTiles) {
    const auto image = makeDisplayImage(0, 0, codedPixel);
    scene->setImage(*image);
    EXPECT_TRUE(scene->getImage().isEmpty());
    EXPECT_TRUE(scene->getImage().tiles().isEmpty());
}
