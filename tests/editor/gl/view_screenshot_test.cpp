// Screenshots of the view for a person to look at, written into the build
// folder: a colour test image at zoom 1 and at fit, and the crop tool over
// it. Each shot also has to agree with the view's own mouse mapping.

#include <algorithm>
#include <cmath>
#include <set>

#include "editor/gl/view_fixture.h"
#include "editor/gl/quad_fixture.h"
#include "ui/view/tools/tool_crop.h"

using namespace editor_test;

namespace {

// Hue across, lightness down, eight full-colour bars along the top, a
// one-pixel checkerboard in the lower right corner and a white frame.
rgb testCard(int x, int y) {
    const int w = 1600, h = 1000;
    if (x < 4 || y < 4 || x >= w - 4 || y >= h - 4) return {255, 255, 255};
    if (y < 120) {
        const int bar = x * 8 / w;
        return {std::uint8_t(bar & 1 ? 255 : 0), std::uint8_t(bar & 2 ? 255 : 0),
                std::uint8_t(bar & 4 ? 255 : 0)};
    }
    if (x >= 1300 && y >= 760) return (x + y) & 1 ? rgb{255, 255, 255} : rgb{0, 0, 0};
    const float hue = float(x) / float(w) * 6.0f;
    const float light = 1.0f - float(y - 120) / float(h - 120);
    const float f = hue - std::floor(hue);
    const float table[6][3] = {{1, f, 0}, {1 - f, 1, 0}, {0, 1, f}, {0, 1 - f, 1}, {f, 0, 1}, {1, 0, 1 - f}};
    const float* c = table[std::min(5, int(hue))];
    return {std::uint8_t(c[0] * light * 255), std::uint8_t(c[1] * light * 255),
            std::uint8_t(c[2] * light * 255)};
}

class ViewScreenshot : public ViewFixture {
protected:
    void SetUp() override {
        image = makeDisplayImage(1600, 1000, testCard);
        show({800, 600});
    }
    QImage shoot(const char* name) {
        const QImage shot = grab();
        const QString path = QString(VOV_TEST_BUILD_DIR) + "/" + name;
        EXPECT_TRUE(shot.save(path)) << path.toStdString();
        return shot;
    }
    // Points across the view show the image pixel that the mouse mapping
    // gives there, or a neighbour: a scrolled image keeps a one-pixel margin
    // that the mapping leaves out, and below zoom 1 nearest-pixel sampling
    // may pick either pixel at an exact boundary.
    void expectMapped(const QImage& shot) {
        for (int Y = 30; Y < shot.height(); Y += 97) {
            for (int X = 30; X < shot.width(); X += 89) {
                const QPoint px = scene->getPixelCoord({X, Y});
                if (px.x() < 1 || px.y() < 1 || px.x() >= 1599 || px.y() >= 999) continue;
                const rgb seen = at(shot, X, Y);
                bool match = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        match = match || seen == testCard(px.x() + dx, px.y() + dy);
                EXPECT_TRUE(match) << "view " << X << "," << Y << " image " << px.x() << ","
                                   << px.y();
            }
        }
    }
    static std::size_t colours(const QImage& shot) {
        std::set<QRgb> seen;
        for (int y = 0; y < shot.height(); y += 3)
            for (int x = 0; x < shot.width(); x += 3) seen.insert(shot.pixel(x, y));
        return seen.size();
    }

    std::unique_ptr<_bitmap_image_rgb32> image;
};

}  // namespace

TEST_F(ViewScreenshot, ColourImageAtZoomOneAndAtFit) {
    open(*image, 1.0f);
    const QImage actual = shoot("view-zoom-1.png");
    EXPECT_GT(colours(actual), 500u);
    expectMapped(actual);

    const float fit = scene->getZoomToFitValue();
    EXPECT_FLOAT_EQ(fit, 0.5f);
    scene->setScale(fit);
    EXPECT_FALSE(scene->horizontalScrollBarVisible());
    EXPECT_FALSE(scene->verticalScrollBarVisible());
    const QImage fitted = shoot("view-fit.png");
    EXPECT_GT(colours(fitted), 500u);
    expectMapped(fitted);
    // the whole image shows: white frame at the four edges, black beyond
    EXPECT_EQ(at(fitted, 0, 300), (rgb{255, 255, 255}));
    EXPECT_EQ(at(fitted, 799, 300), (rgb{255, 255, 255}));
    EXPECT_EQ(at(fitted, 400, 50), (rgb{255, 255, 255}));
    EXPECT_EQ(at(fitted, 400, 549), (rgb{255, 255, 255}));
    EXPECT_EQ(at(fitted, 400, 20), (rgb{0, 0, 0}));
    EXPECT_EQ(at(fitted, 400, 580), (rgb{0, 0, 0}));
}

TEST_F(ViewScreenshot, CropToolWithHandlesAndThirds) {
    open(*image, 0.5f);
    scene->setTool(toolCropRectangle);
    toolCrop* crop = scene->getCropTool();
    crop->setQuadAnchor(true);
    crop->setQuadNet(true);
    crop->setCropArea(makeQuad(300, 200, 900, 600));
    const QImage shot = shoot("view-crop.png");
    // a handle is yellow over the image
    const rgb handle = at(shot, 150, 50 + 100);  // the selection's top-left corner
    EXPECT_GT(handle[0], 200);
    EXPECT_GT(handle[1], 200);
    EXPECT_LT(handle[2], 120);
}

TEST_F(ViewScreenshot, NoiseSquareAndFreeRotateLine) {
    open(*image, 0.5f);  // the image fills (0, 50) to (800, 550) of the view
    scene->setTool(toolNoiseSquare);
    const QImage noise = shoot("view-noise.png");
    // the square (750, 450, 100, 100) stays bright, the image around it is shaded
    EXPECT_EQ(at(noise, 400, 300), testCard(800, 500));
    const rgb outside = at(noise, 200, 300), plain = testCard(400, 500);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(outside[k], plain[k] * 0.65, 1.5) << k;

    scene->setTool(toolFreeRotateLine);  // from (400, 500) to (1200, 500)
    const QImage line = shoot("view-free-rotate.png");
    // half-transparent yellow over the image along the middle row
    const rgb on = at(line, 400, 300), under = testCard(800, 500);
    EXPECT_NEAR(on[0], (255 + under[0]) / 2.0, 2.0);
    EXPECT_NEAR(on[1], (255 + under[1]) / 2.0, 2.0);
    EXPECT_NEAR(on[2], under[2] / 2.0, 2.0);
}
