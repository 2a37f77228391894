// The editor's real program under Xvfb, started with a 24-megapixel JPEG
// the way a user starts it: once the image is open it saves a picture of its
// whole window (program_24mp.png in the build folder, for a person to look
// at) and quits. The picture must show the photograph in the view.

#include <QImage>
#include <gtest/gtest.h>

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
