// The editor's real program under Xvfb, started with a photograph the way a
// user starts it: once the image is open it saves a picture of its whole
// window into the build folder, for a person to look at, and quits. The
// picture must show the photograph in the view, the right way up:
// program_24mp.png (a 24-megapixel JPEG) and program_portrait.png (a
// camera's portrait JPEG, stored sideways with its EXIF Orientation).

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>

#include "editor/gl/program_shot.h"
#include "support/command.h"
#include "support/temp_folder.h"

namespace {

// The photograph is all saturated hues.
constexpr int kSpread = 80;

bool colourful(QRgb p) { return editor_test::colourful(p, kSpread); }

}  // namespace

TEST(ProgramScreenshot, OpensA24MegapixelJpegGivenOnTheCommandLine) {
    ASSERT_TRUE(vov_test::have_tool(vov_test::convert_tool())) << "ImageMagick makes the test photograph";
    vov_test::TempFolder dir;
    // 6000 x 4000: orange at the top to blue at the bottom, every row
    // saturated; a non-ASCII name, as photographs often have.
    const QString jpeg = QString::fromStdString(dir.path()) + "/закат 24mp.jpg";
    const auto made = vov_test::run_command(vov_test::convert_tool() +
                                            " -size 6000x4000 'gradient:#ff6000-#0040ff' -quality 90 '" +
                                            jpeg.toStdString() + "'");
    ASSERT_EQ(made.status, 0);

    const auto shot = editor_test::runEditorForShot({jpeg}, "program_24mp.png", 240000);
    ASSERT_EQ(shot.run.exitCode, 0) << shot.run.errors.toStdString();

    ASSERT_FALSE(shot.picture.isNull()) << shot.path.toStdString();
    const QImage picture = shot.picture.convertToFormat(QImage::Format_RGB32);
    EXPECT_GE(picture.width(), 400);
    EXPECT_GE(picture.height(), 300);

    const double share = editor_test::colouredShare(picture, kSpread);
    EXPECT_GT(share, 0.2) << "the view shows no image: " << share * 100 << "% coloured pixels in "
                          << shot.path.toStdString();

    // The right way up: orange at the top of the image, blue at the bottom.
    const int x = picture.width() / 2;
    int top = 0, bottom = picture.height() - 1;
    while (top < bottom && !colourful(picture.pixel(x, top))) ++top;
    while (bottom > top && !colourful(picture.pixel(x, bottom))) --bottom;
    ASSERT_LT(top, bottom);
    EXPECT_GT(qRed(picture.pixel(x, top + 2)), qBlue(picture.pixel(x, top + 2)));
    EXPECT_GT(qBlue(picture.pixel(x, bottom - 2)), qRed(picture.pixel(x, bottom - 2)));
}

TEST(ProgramScreenshot, OpensAPortraitCameraJpegUpright) {
    ASSERT_TRUE(vov_test::have_tool(vov_test::convert_tool())) << "ImageMagick makes the test photograph";
    ASSERT_TRUE(vov_test::have_tool("exiftool")) << "exiftool records how the camera was held";
    vov_test::TempFolder dir;
    // Upright the picture is 800 x 1200, orange at the top to blue at the
    // bottom; the camera stored it turned a quarter anticlockwise (orange on
    // the left) and recorded Orientation 6 for the viewer to turn it back.
    const std::string jpeg = dir.path() + "/portrait.jpg";
    const auto made = vov_test::run_command(vov_test::convert_tool() +
                                            " -size 800x1200 'gradient:#ff6000-#0040ff' -rotate -90 -quality 90 " +
                                            vov_test::quoted(jpeg));
    ASSERT_EQ(made.status, 0);
    const auto tagged = vov_test::run_command("exiftool -q -overwrite_original -n -Orientation=6 -Make=Acme "
                                              "'-Model=Portrait 1' " + vov_test::quoted(jpeg));
    ASSERT_EQ(tagged.status, 0);

    const auto shot = editor_test::runEditorForShot({QString::fromStdString(jpeg)}, "program_portrait.png", 240000);
    ASSERT_EQ(shot.run.exitCode, 0) << shot.run.errors.toStdString();
    ASSERT_FALSE(shot.picture.isNull()) << shot.path.toStdString();
    const QImage picture = shot.picture.convertToFormat(QImage::Format_RGB32);

    // The photograph in the view (the middle of the window, where the
    // tool bar's coloured icons are not) is taller than wide ...
    const int x = picture.width() / 2;
    int top = 0, bottom = picture.height() - 1;
    while (top < bottom && !colourful(picture.pixel(x, top))) ++top;
    while (bottom > top && !colourful(picture.pixel(x, bottom))) --bottom;
    ASSERT_LT(top, bottom) << "the view shows no image: " << shot.path.toStdString();
    const int row = top + 3;  // orange all across
    int left = x, right = x;
    while (left > 0 && colourful(picture.pixel(left - 1, row))) --left;
    while (right + 1 < picture.width() && colourful(picture.pixel(right + 1, row))) ++right;
    EXPECT_GT(bottom - top, (right - left) * 5 / 4) << "not upright: " << shot.path.toStdString();
    // ... with orange at the top and blue at the bottom, the same all across.
    EXPECT_GT(qRed(picture.pixel(x, top + 2)), qBlue(picture.pixel(x, top + 2)));
    EXPECT_GT(qBlue(picture.pixel(x, bottom - 2)), qRed(picture.pixel(x, bottom - 2)));
    EXPECT_LT(std::abs(qRed(picture.pixel(left + 2, row)) - qRed(picture.pixel(right - 2, row))), 40)
        << "the colours run across the picture, not down it";
}
