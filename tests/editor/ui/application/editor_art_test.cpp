#include <QBitmap>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

#include "ui/application/editor_art.h"

// The pictures the editor's windows load by name.

namespace {

const char* const kToolbarBases[] = {
    "rotate_ccw", "rotate_cw",  "free_rotate", "crop",         "resize",            "veiling_glare",
    "brightness_contrast", "shadow_highlight", "sharpness", "white_balance", "color_tuning",
    "saturation", "tint",       "noise_elimination", "recipe", "undo",              "redo"};

struct EditorArt : ::testing::Test {
    EditorArt() { initEditorArt(); }
};

// Opaque pixels a drawing puts into its square; a blank or wrongly rendered
// file has few or none.
int opaquePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 128;
    return count;
}

}  // namespace

TEST_F(EditorArt, ToolbarIconsExistAtBothSizesInBothForms) {
    for (const char* base : kToolbarBases) {
        for (int size : {24, 32}) {
            for (const char* form : {"", "_disabled"}) {
                const QString path = QString(":/toolbar/res/%1%2%3.png").arg(base).arg(size).arg(form);
                SCOPED_TRACE(path.toStdString());
                const QImage image(path);
                ASSERT_FALSE(image.isNull());
                EXPECT_EQ(image.size(), QSize(size, size));
                EXPECT_GT(opaquePixels(image), size * size / 2);
            }
        }
    }
}

TEST_F(EditorArt, NamedPicturesHaveTheirSizes) {
    struct Case { const char* path; QSize size; };
    const Case cases[] = {
        {":images/res/editor.png", {256, 256}},  // the window icon's spelling
        {":/images/res/splash.png", {520, 300}},
        {":/toolbar/res/merge_button.png", {100, 100}},
        {":/toolbar/res/open_button.png", {100, 100}},
        {":/toolbar/res/batch_button.png", {100, 100}},
        {":/icons/res/popup_menu/undo.png", {16, 16}},
        {":/icons/res/popup_menu/redo.png", {16, 16}},
        {":/images/res/statusbar.bmp", {256, 16}},
        {":/images/res/pipette.bmp", {96, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QImage image(c.path);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), c.size);
    }
}

// Each 16-pixel cell of a strip holds a drawing on the key colour, with no
// pixel blended into the key (it would show as a pink fringe once the key
// is masked out).
TEST_F(EditorArt, StripCellsAreDrawingsOnTheExactKeyColour) {
    const QRgb key = qRgb(255, 0, 220);
    for (const char* path : {":/images/res/statusbar.bmp", ":/images/res/pipette.bmp"}) {
        SCOPED_TRACE(path);
        const QImage strip = QImage(path).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(strip.isNull());
        for (int cell = 0; cell < strip.width() / 16; ++cell) {
            int keyed = 0, drawn = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = cell * 16; x < cell * 16 + 16; ++x) {
                    const QRgb p = strip.pixel(x, y) | 0xff000000;
                    if (p == key) {
                        ++keyed;
                        continue;
                    }
                    ++drawn;
                    EXPECT_FALSE(qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) > 160)
                        << "cell " << cell << " pixel " << x << "," << y;
                }
            EXPECT_GT(keyed, 16) << "cell " << cell;
            EXPECT_GT(drawn, 16) << "cell " << cell;
        }
        // The mask made from the key leaves the drawing.
        const QPixmap pixmap = QPixmap::fromImage(strip);
        EXPECT_FALSE(pixmap.createMaskFromColor(QColor(key)).isNull());
    }
}
