// Pasting: clipboard pictures read as rows of floats and turned into
// internal images through the display's own profile.

#include "core/clipboard/bitmap_clibpoard.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include <QSettings>
#include <gtest/gtest.h>

#include "core/display/bitmap_image_rgb32.h"
#include "core/facade/doraravovoz.h"
#include "editor/support/display_profile_double.h"
#include "support/error_text.h"
#include "support/files.h"
#include "support/temp_folder.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/internal_image.h"

namespace {

using vov::image::_bitmap_image_meta;

// Builds a reader whose meta has the picture's own width and height and an sRGB colour space, so
// each row read_scan fills holds image.width() pixels.
_bitmap_clibpoard reader(const QImage& image) {
    return _bitmap_clibpoard(
        new _bitmap_image_meta(image.width(), image.height(), vov::color::_colorspace_sRGB::create(true)),
        image);
}

TEST(BitmapClibpoard, ReadsRowsAsFloatsAndRefusesRowsOutside) {
    QImage image(2, 3, QImage::Format_RGB32);
    image.fill(qRgb(255, 128, 0));
    const auto clip = reader(image);
    // Two pixels of three floats each make six samples.
    vov::utils::_autobuf<float> row(6);
    clip.read_scan(2, row);
    EXPECT_FLOAT_EQ(row[0], 1.f);
    // 128 / 255 is 0.50196..., and exact equality pins the division by 255.
    EXPECT_EQ(row[1], 0.50196081f);
    EXPECT_EQ(row[2], 0.f);
    // Rows -1 and 3 lie just outside 0..2, and both must report the same message.
    for (int r : {-1, 3})
        EXPECT_EQ(vov_test::what_of([&] { clip.read_scan(r, row); }),
                  "in _bitmap_clibpoard::read_scan");
    // The failure is a std::out_of_range, not just any exception with that text.
    EXPECT_THROW(clip.read_scan(3, row), std::out_of_range);
    EXPECT_FALSE(clip.is_hdr());
    // An RGB32 picture reads as three channels and is not HDR, so no fourth sample comes through.
    EXPECT_EQ(clip.get_chn_num(), 3);
}

TEST(BitmapClibpoard, ReadsEveryDepthAsUnpremultipliedRgb) {
    struct Case {
        const char* name;
        QImage image;
        float expected[3];
    };
    // Un-premultiplying 100 and 50 at alpha 128 gives 100 × 255 / 128 ≈ 199.2 and 50 × 255 / 128 ≈
    // 99.6, which is where the expected 199 and 99 come from.
    QImage premultiplied(1, 1, QImage::Format_ARGB32_Premultiplied);
    premultiplied.setPixel(0, 0, qRgba(100, 50, 0, 128));  // red 200/255 at half alpha
    QImage rgb888(1, 1, QImage::Format_RGB888);
    rgb888.setPixel(0, 0, qRgb(10, 20, 30));
    QImage indexed(1, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 255, 51)});
    // Index 0 points to the only table entry, so the pixel is (0, 255, 51).
    indexed.setPixel(0, 0, 0);
    const Case cases[] = {
        {"premultiplied alpha", premultiplied, {199.f / 255, 99.f / 255, 0.f}},
        {"24-bit", rgb888, {10.f / 255, 20.f / 255, 30.f / 255}},
        {"indexed", indexed, {0.f, 1.f, 51.f / 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto clip = reader(c.image);
        vov::utils::_autobuf<float> row(3);
        clip.read_scan(0, row);
        // A tolerance of 1.5 / 255 allows one step of rounding either way.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(row[k], c.expected[k], 1.5f / 255) << k;
    }
}

class Paste : public testing::Test {
protected:
    // Removing the stored ICC setting lets the display profile come only from m_display before the
    // library starts.
    void SetUp() override {
        QSettings().remove("Settings/ICC Profile");
        _doraravovoz::instance();  // the editor starts the library first
    }
    void TearDown() override { _doraravovoz::release(); }

    vov_test::FixedDisplayProfile m_display{vov_test::kColordSRGB};
};

// A picture pasted and shown again on the same sRGB display keeps its colours.
TEST_F(Paste, APastedPictureIsShownWithItsOwnColours) {
    // Red climbs by 4 to 252, green falls from 255 to 3, and blue is 0, 60, 120 or 180 by row, so
    // values are spread across each channel.
    QImage image(64, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 64; ++x) image.setPixel(x, y, qRgb(x * 4, 255 - x * 4, y * 60));

    vov_test::TempFolder folder;
    const QString damaged = QString::fromStdString(folder.path() + "/damaged.icc");
    vov_test::write_bytes(damaged.toStdString(), "not a profile");
    // The system's profile, then a damaged one: the built-in sRGB stands in.
    for (const QString& display : {vov_test::kColordSRGB, damaged}) {
        SCOPED_TRACE(display.toStdString());
        // The display is set before create, because the paste converts through the display's
        // profile.
        m_display.set_path(display);
        const std::unique_ptr<vov::image::_internal_image> pasted(_bitmap_clibpoard::create(image));
        ASSERT_EQ(pasted->get_width(), 64);
        ASSERT_EQ(pasted->get_height(), 4);
        // Both pastes are shown on the same sRGB display, so any difference can only come from the
        // paste profile.
        m_display.set_path(vov_test::kColordSRGB);
        const std::unique_ptr<_bitmap_image_rgb32> shown(_bitmap_image_rgb32::create(
            *pasted, _bitmap_image_rgb32::COLOR_BGR, vov::g_task_controller_dummy));
        const QImage back = shown->toQImage();
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 64; ++x) {
                const QRgb a = image.pixel(x, y), b = back.pixel(x, y);
                // The built-in sRGB and colord's profile differ by a step
                // in the darkest values.
                ASSERT_LE(std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))}),
                          2)
                    << x << "," << y;
            }
    }
}

}  // namespace
