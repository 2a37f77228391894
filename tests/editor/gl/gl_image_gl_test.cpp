#include <GL/gl.h>

#include "editor/gl/view_fixture.h"
#include "ui/gl_image.h"

using namespace editor_test;

namespace {

class GlImageUpload : public ViewFixture {
protected:
    void SetUp() override { show({400, 300}); }

    QSize textureSize(const cTexture* tile) {
        scene->makeCurrent();
        GLint w = 0, h = 0;
        glBindTexture(GL_TEXTURE_2D, tile->texID());
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        scene->doneCurrent();
        return {w, h};
    }
    static QRect place(const cTexture* tile) {
        return {tile->x(), tile->y(), tile->width(), tile->height()};
    }
};

}  // namespace

TEST_F(GlImageUpload, EdgeTilesArePaddedToPowersOfTwo) {
    struct Tile { QRect place; QSize texture; float hor, ver; };
    struct Case { int w, h; std::vector<Tile> tiles; };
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

TEST_F(GlImageUpload, CloseImageDeletesTheTextures) {
    const auto image = makeDisplayImage(300, 100, codedPixel);
    open(*image, 1.0f);
    const unsigned name = scene->getImage().tiles().front()->texID();
    scene->closeImage();
    EXPECT_TRUE(scene->getImage().isEmpty());
    EXPECT_TRUE(scene->getImage().tiles().isEmpty());
    scene->makeCurrent();
    EXPECT_EQ(glIsTexture(name), GL_FALSE);
    scene->doneCurrent();
    const QImage shot = grab();
    EXPECT_EQ(at(shot, 200, 150), (rgb{0, 0, 0}));
}

TEST_F(GlImageUpload, EmptyBitmapGivesNoTiles) {
    const auto image = makeDisplayImage(0, 0, codedPixel);
    scene->setImage(*image);
    EXPECT_TRUE(scene->getImage().isEmpty());
    EXPECT_TRUE(scene->getImage().tiles().isEmpty());
}
