// The editor's real program under Xvfb, started with a 24-megapixel JPEG
// the way a user starts it: once the image is open it saves a picture of its
// whole window (program_24mp.png in the build folder, for a person to look
// at) and quits. The picture must show the photograph in the view.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include "editor/editor_program.h"
#include "support/command.h"
#include "support/temp_folder.h"

namespace {

// Strongly coloured: the photograph is all saturated hues, the window's own
// chrome is grey.
bool colourful(QRgb p) {
    const int hi = std::max({qRed(p), qGreen(p), qBlue(p)});
    const int lo = std::min({qRed(p), qGreen(p), qBlue(p)});
    return hi - lo > 80;
}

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

    const QString shot = QString(VOV_TEST_BUILD_DIR) + "/program_24mp.png";
    QFile::remove(shot);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("AROZEZOR_SCREENSHOT", shot);
    // Mesa's driver is unloaded before the leak check could name it; leaks
    // are the unit tests' business, this one is about the picture.
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
    const auto run = editor_test::runEditor({jpeg}, env, 240000);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();

    QImage picture(shot);
    ASSERT_FALSE(picture.isNull()) << shot.toStdString();
    picture = picture.convertToFormat(QImage::Format_RGB32);
    EXPECT_GE(picture.width(), 400);
    EXPECT_GE(picture.height(), 300);

    qint64 coloured = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) coloured += colourful(row[x]);
    }
    const double share = double(coloured) / (double(picture.width()) * picture.height());
    EXPECT_GT(share, 0.2) << "the view shows no image: " << share * 100 << "% coloured pixels in " << shot.toStdString();

    // The right way up: orange at the top of the image, blue at the bottom.
    const int x = picture.width() / 2;
    int top = 0, bottom = picture.height() - 1;
    while (top < bottom && !colourful(picture.pixel(x, top))) ++top;
    while (bottom > top && !colourful(picture.pixel(x, bottom))) --bottom;
    ASSERT_LT(top, bottom);
    EXPECT_GT(qRed(picture.pixel(x, top + 2)), qBlue(picture.pixel(x, top + 2)));
    EXPECT_GT(qBlue(picture.pixel(x, bottom - 2)), qRed(picture.pixel(x, bottom - 2)));
}
