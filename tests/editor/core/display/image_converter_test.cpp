// The display converter: profile checks and switches, the exposure, and
// what the display shows, judged against lcms2.

#include "core/display/image_converter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QSettings>
#include <gtest/gtest.h>
// Qt's `emit` keyword, defined by headers included before this one, clashes
// with a member of oneTBB's.
#pragma push_macro("emit")
#undef emit
#include <tbb/task_arena.h>
#pragma pop_macro("emit")

#include "editor/support/display_profile_double.h"
#include "support/debian_profiles.h"
#include "support/files.h"
#include "srgb_image.h"
#include "support/temp_folder.h"
#include "core/display/bitmap_image_rgb32.h"
#include "helpers/image/ccol.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/init.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/utils/autobuf_pool.h"
#include "support/lcms.h"  // after the library's headers: lcms2 defines macros

namespace {

using vov::image::_bitmap_image_common;
using vov::image::_bitmap_image_meta;
using vov::image::_internal_image;
using vov_test::kColordAdobeRGB;
using vov_test::kColordSRGB;

// Reads a profile file's raw bytes, for comparison with what a colour space holds.
std::string profile_bytes(const QString& path) { return vov_test::read_file(path.toStdString()); }

// The bytes of the ICC profile the display converter renders into.
std::string display_profile(_image_converter& converter) {
    // Yields an empty string when the display side is not an ICC space, so comparisons fail
    // instead of dereferencing null.
    const auto* icc =
        dynamic_cast<const vov::color::_colorspace_ICC*>(&converter.getConverter().get_to());
    return icc ? icc->get_profile() : std::string();
}

// The display double is a member built before each test, so every converter made here starts on
// colord's sRGB; the stored choice is removed before and after.
class ImageConverter : public testing::Test {
protected:
    static void SetUpTestSuite() { vov::init(); }
    void SetUp() override { QSettings().remove("Settings/ICC Profile"); }
    void TearDown() override { QSettings().remove("Settings/ICC Profile"); }

    QString file(const std::string& name, const std::string& bytes) const {
        const auto path = std::filesystem::path(m_folder.path()) / name;
        vov_test::write_bytes(path, bytes);
        return QString::fromStdString(path.string());
    }

    vov_test::FixedDisplayProfile m_display{kColordSRGB};
    vov_test::TempFolder m_folder;
};

// Every case must give an answer rather than throw.
TEST_F(ImageConverter, ChecksProfilesWithoutThrowing) {
    _image_converter converter;
    const auto accented = std::filesystem::path(m_folder.path()) / "Écrans";
    std::filesystem::create_directory(accented);
    vov_test::write_bytes(accented / "sRGB.icc", profile_bytes(kColordSRGB));

    struct Case {
        const char* name;
        QString path;
        bool valid;
    };
    const Case cases[] = {
        {"text file", file("notes.icc", "not a profile at all\n"), false},
        {"missing file", QString::fromStdString(m_folder.path() + "/missing.icc"), false},
        {"colord's sRGB", kColordSRGB, true},
        {"AdobeRGB", kColordAdobeRGB, true},
        {"empty file", file("empty.icc", ""), false},
        {"folder named outside ASCII", QString::fromStdString((accented / "sRGB.icc").string()),
         true},
        // One channel where the display has three.
        {"grey profile", QString::fromStdString(vov_test::debian_profile("Gray.icc")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Preset to the opposite of the expected answer, so a call that never assigned would fail.
        bool valid = !c.valid;
        ASSERT_NO_THROW(valid = converter.checkValidProfile(c.path));
        EXPECT_EQ(valid, c.valid);
    }
}

// A failed switch keeps the very same converter object (same address) and the sRGB display; a
// successful one changes the profile without writing the setting.
TEST_F(ImageConverter, SwitchesOnlyToUsableProfiles) {
    _image_converter converter;
    const vov::cmss::_converter* before = &converter.getConverter();
    EXPECT_FALSE(converter.setCmsProfile(file("bad.icc", "garbage")));
    EXPECT_EQ(&converter.getConverter(), before);
    EXPECT_EQ(display_profile(converter), profile_bytes(kColordSRGB));

    EXPECT_TRUE(converter.setCmsProfile(kColordAdobeRGB));
    EXPECT_EQ(display_profile(converter), profile_bytes(kColordAdobeRGB));
    // Not stored: the settings still have no choice.
    EXPECT_FALSE(QSettings().contains("Settings/ICC Profile"));
}

// The converter starts with highlight 0 and perceptual intent; the setting is written only after
// construction, so it is read only when the converter is rebuilt.
TEST_F(ImageConverter, RebuildsOnlyForANewExposureAndThenReadsTheSettings) {
    _image_converter converter;
    EXPECT_EQ(converter.get_highlight(), 0.f);
    EXPECT_EQ(converter.get_rendering_intent(), vov::cmss::RI_PERCEPTUAL);
    QSettings().setValue("Settings/ICC Profile", kColordAdobeRGB);

    const vov::cmss::_converter* before = &converter.getConverter();
    // Setting the same highlight again rebuilds nothing: the converter keeps its address and still
    // renders to sRGB despite the new setting.
    converter.set_highlight(0.f);
    EXPECT_EQ(&converter.getConverter(), before);
    EXPECT_EQ(display_profile(converter), profile_bytes(kColordSRGB));

    // A different highlight rebuilds, which reads the stored AdobeRGB choice and carries 1.5 into
    // the destination space.
    converter.set_highlight(1.5f);
    EXPECT_EQ(converter.get_highlight(), 1.5f);
    EXPECT_EQ(display_profile(converter), profile_bytes(kColordAdobeRGB));
    EXPECT_EQ(converter.getConverter().get_to().get_highlight(), 1.5f);
}

// A 16 x 16 x 16 grid of sRGB colours, 0 to 255 in steps of 17.
constexpr int kSteps = 16;
// 256 × 16 pixels hold the 4096 colours once each: row r, column g × 16 + b; 15 × 17 = 255 reaches
// the top value.
constexpr int kWidth = kSteps * kSteps;
constexpr int kHeight = kSteps;

std::vector<unsigned char> grid_bytes() {
    std::vector<unsigned char> bytes;
    for (int r = 0; r < kSteps; ++r)
        for (int g = 0; g < kSteps; ++g)
            for (int b = 0; b < kSteps; ++b)
                for (int v : {r, g, b}) bytes.push_back(static_cast<unsigned char>(v * 17));
    return bytes;
}

// The image rendered by the display converter, as floats of the display.
std::vector<float> rendered(_image_converter& converter, const _internal_image& image) {
    // The float destination bitmap is sized like the image and uses a copy of the converter's
    // display colour space, so the floats are display values.
    _bitmap_image_common<float> out(new _bitmap_image_meta(
        image.get_width(), image.get_height(), converter.getConverter().get_to().clone()));
    converter.getConverter().convert_from_internal(image, out, vov::g_task_controller_dummy);
    return std::vector<float>(out.get_raster().begin(), out.get_raster().end());
}

TEST_F(ImageConverter, AnSrgbBitmapComesBackOnAnSrgbDisplayWithinOneStep) {
    const std::vector<unsigned char> bytes = grid_bytes();
    const auto image = vov_test::srgb_image(bytes, kWidth, kHeight);
    _image_converter converter;
    const std::vector<float> shown = rendered(converter, *image);
    ASSERT_EQ(shown.size(), bytes.size());
    int worst = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The display's byte: 255 v truncated and clamped.
        const int byte = int(std::clamp(255.f * shown[i], 0.f, 255.f));
        worst = std::max(worst, std::abs(byte - int(bytes[i])));
        // Stops at the first sample off by more than one step to avoid thousands of messages; the
        // worst difference is still checked below.
        if (std::abs(byte - int(bytes[i])) > 1) {
            ADD_FAILURE() << "sample " << i << ": " << int(bytes[i]) << " shown as " << byte;
            break;
        }
    }
    EXPECT_LE(worst, 1);
}

// +1 EV doubles linear light: lcms2 decodes the grid to XYZ, doubles it and
// encodes it for the same display profile.
TEST_F(ImageConverter, OneStopMoreDoublesLinearLight) {
    const std::vector<unsigned char> bytes = grid_bytes();
    const auto image = vov_test::srgb_image(bytes, kWidth, kHeight);
    _image_converter converter;
    converter.set_highlight(1.f);
    const std::vector<float> shown = rendered(converter, *image);

    const std::string srgb = profile_bytes(kColordSRGB);
    // Builds the reference with lcms2 from the same sRGB file the display double reports.
    const vov_test::LcmsProfile display(srgb);
    const vov_test::LcmsProfile xyz(cmsCreateXYZProfile());
    // Decodes 8-bit display RGB to XYZ doubles; the second transform encodes XYZ back to double
    // RGB for the same display, both relative colorimetric.
    const vov_test::LcmsTransform decode(display.handle, TYPE_RGB_8, xyz.handle, TYPE_XYZ_DBL,
                                         INTENT_RELATIVE_COLORIMETRIC);
    const vov_test::LcmsTransform encode(xyz.handle, TYPE_XYZ_DBL, display.handle, TYPE_RGB_DBL,
                                         INTENT_RELATIVE_COLORIMETRIC);
    ASSERT_TRUE(decode.handle && encode.handle);
    const std::size_t pixels = bytes.size() / 3;
    std::vector<double> light(pixels * 3), expected(pixels * 3);
    cmsDoTransform(decode.handle, bytes.data(), light.data(), cmsUInt32Number(pixels));
    // Doubling every XYZ component doubles linear light, the +1 EV the converter was given.
    for (double& v : light) v *= 2.0;
    cmsDoTransform(encode.handle, light.data(), expected.data(), cmsUInt32Number(pixels));

    int compared = 0;
    for (std::size_t p = 0; p < pixels; ++p) {
        const double* e = &expected[3 * p];
        // Only colours that stay inside the display's range after doubling.
        if (std::max({e[0], e[1], e[2]}) > 0.98 || std::min({e[0], e[1], e[2]}) < 0.0) continue;
        ++compared;
        for (int c = 0; c < 3; ++c)
            ASSERT_NEAR(shown[3 * p + c], e[c], 1.5 / 255) << "pixel " << p << " channel " << c;
    }
    // At least 300 of the 4096 colours must survive the filter, so the test cannot pass by
    // comparing almost nothing.
    EXPECT_GT(compared, 300);
}

}  // namespace

namespace {

// The dialogs' pictures.
class ImageConverterPictures : public testing::Test {
protected:
    static void SetUpTestSuite() { vov::init(); }
    void SetUp() override { QSettings().remove("Settings/ICC Profile"); }

    // Every test in this suite renders to colord's sRGB.
    vov_test::FixedDisplayProfile m_display{kColordSRGB};
};

TEST_F(ImageConverterPictures, ASingleColourIgnoresItsBrightness) {
    _image_converter converter;
    // Only the first component differs between the two colours, so an equal result shows the
    // brightness is ignored.
    const QColor dark = converter.get_color(vov::color::_vav(0.2f, 0.1f, -0.05f), 0.4f);
    const QColor light = converter.get_color(vov::color::_vav(3.f, 0.1f, -0.05f), 0.4f);
    EXPECT_EQ(dark, light);
    EXPECT_EQ(dark.alpha(), 255);
    // Neutral chromaticity is grey.
    const QColor grey = converter.get_color(0.f, 0.f);
    EXPECT_LE(std::abs(grey.red() - grey.green()) + std::abs(grey.green() - grey.blue()), 2);
    // The form without a second argument matches passing 0.25494695 explicitly.
    EXPECT_EQ(converter.get_color(vov::color::_vav(1.f, 0.1f, -0.05f)),
              converter.get_color(vov::color::_vav(1.f, 0.1f, -0.05f), 0.25494695f));
}

TEST_F(ImageConverterPictures, ReversedStripsRunTheOtherWay) {
    _image_converter converter;
    for (bool hue : {true, false}) {
        SCOPED_TRACE(hue ? "hue" : "chroma");
        const auto strip = [&](bool reversed) {
            // Each strip is 33 pixels wide and 2 high; reversed should mirror it.
            return std::unique_ptr<_bitmap_image_rgb32>(
                hue ? converter.get_gradient_hue(33, 2, 0.5f, vov::utils::_gradient::HORIZONTAL,
                                                 reversed)
                    : converter.get_gradient_chroma(33, 2, 1.f, vov::utils::_gradient::HORIZONTAL,
                                                    reversed));
        };
        const auto forward = strip(false), backward = strip(true);
        ASSERT_EQ(forward->width(), 33);
        EXPECT_EQ(forward->get_color_type(), _bitmap_image_rgb32::COLOR_BGR);
        int changes = 0;
        for (int x = 0; x < 33; ++x) {
            unsigned char f[3], b[3], n[3];
            forward->get_rgb(x, 1, f[0], f[1], f[2]);
            // Pixel x going forward is compared with pixel 32 − x going backward, within one step
            // per channel.
            backward->get_rgb(32 - x, 1, b[0], b[1], b[2]);
            // The neighbour is clamped to 32, so the last pixel compares with itself and adds no
            // change.
            forward->get_rgb(std::min(x + 1, 32), 1, n[0], n[1], n[2]);
            for (int c = 0; c < 3; ++c) {
                EXPECT_LE(std::abs(int(f[c]) - int(b[c])), 1) << x;
                changes += f[c] != n[c];
            }
        }
        EXPECT_GT(changes, 10);  // the strip is not one colour
    }
}

TEST_F(ImageConverterPictures, SwatchesAndTheDiscHandTheirInternalImagesOver) {
    _image_converter converter;
    _internal_image* internal = nullptr;
    const std::unique_ptr<_bitmap_image_rgb32> swatch(
        converter.create_bitmap(vov::color::_vav(0.8f, 0.05f, 0.02f), 0.3f, 5, &internal));
    std::unique_ptr<_internal_image> owned(internal);
    ASSERT_NE(internal, nullptr);
    EXPECT_EQ(swatch->width(), 5);
    EXPECT_EQ(internal->get_B0(), 0.3f);
    EXPECT_EQ(internal->channelf().data()[24], 0.02f);

    const std::unique_ptr<_bitmap_image_rgb32> disc(converter.create_locus_ch(17, &internal));
    // Resetting owned with the disc's internal image deletes the swatch's one.
    owned.reset(internal);
    EXPECT_EQ(disc->height(), 17);
    EXPECT_EQ(internal->get_width(), 17);
}

TEST_F(ImageConverterPictures, AllowedDestinationsShowTheSourceAtTheirCentre) {
    _image_converter converter;
    vov::ccol::_c set;
    // Two sources; index 1 below selects the second one.
    set.add_source(vov::ccol::_c::_ch(0.2f, 1.f));
    set.add_source(vov::ccol::_c::_ch(0.6f, 4.f));
    _internal_image* internal = nullptr;
    const std::unique_ptr<_bitmap_image_rgb32> shown(
        converter.create_allowed_destination_image(set, 1, &internal, 0.4f, 401));
    const std::unique_ptr<_internal_image> owned(internal);
    ASSERT_NE(internal, nullptr);
    ASSERT_EQ(shown->width(), 401);
    EXPECT_EQ(shown->get_color_type(), _bitmap_image_rgb32::COLOR_BGR);
    EXPECT_EQ(internal->get_B0(), 0.4f);
    // 200 × 401 + 200 is the centre sample of the 401 × 401 plane, where the first component is
    // exactly 1.
    EXPECT_EQ(internal->channelb().data()[200 * 401 + 200], 1.f);

    const vov::ccol::_c::_ef source(set.get_source(1));
    // The expected centre colour is the selected source's e and f with a first component of 1 and
    // the same 0.4, through the same converter.
    const QColor expected = converter.get_color(vov::color::_vav(1.f, source.e, source.f), 0.4f);
    unsigned char r = 0, g = 0, b = 0;
    shown->get_rgb(200, 200, r, g, b);
    EXPECT_NEAR(r, expected.red(), 1);
    EXPECT_NEAR(g, expected.green(), 1);
    EXPECT_NEAR(b, expected.blue(), 1);
    // Outside the gamut the picture is near black.
    shown->get_rgb(0, 400, r, g, b);
    // The bottom-left corner lies outside the gamut.
    EXPECT_LT(r + g + b, 30);
}

// The picture and its rendering are made in one pass, piece by piece: the
// display holds what rendering the finished picture gives, to the bit, on
// one thread and on eight, and the picture is the one the set draws alone.
TEST_F(ImageConverterPictures, AllowedDestinationsRenderTheirPictureOnAnyNumberOfThreads) {
    _image_converter converter;
    vov::ccol::_c set;
    set.add_source(vov::ccol::_c::_ch(0.5f, 2.5f));
    set.add_source(vov::ccol::_c::_ch(0.6f, -1.f));
    const int n = 401;
    // 401 × 401 × 4 = 643204 bytes, which is also the size of the 4-byte BGR display pixels
    // compared below.
    const std::size_t bytes = sizeof(float) * n * n;
    // The same set draws its picture on its own, with no display rendering, as the reference for
    // the planes.
    const std::unique_ptr<_internal_image> alone(set.create_allowed_destination_image(1, n, 0.4f));
    std::vector<unsigned char> first;
    for (int threads : {1, 8}) {
        SCOPED_TRACE(threads);
        _internal_image* internal = nullptr;
        std::unique_ptr<_bitmap_image_rgb32> shown;
        // The arena caps the work at one thread, then at eight, for the same call.
        tbb::task_arena(threads).execute([&] {
            shown.reset(converter.create_allowed_destination_image(set, 1, &internal, 0.4f, n));
        });
        const std::unique_ptr<_internal_image> owned(internal);
        EXPECT_EQ(std::memcmp(internal->channelb().data(), alone->channelb().data(), bytes), 0);
        EXPECT_EQ(std::memcmp(internal->channele().data(), alone->channele().data(), bytes), 0);
        EXPECT_EQ(std::memcmp(internal->channelf().data(), alone->channelf().data(), bytes), 0);

        // Renders the finished internal image afterwards in a separate pass; the combined pass
        // must match it bit for bit.
        const std::unique_ptr<_bitmap_image_rgb32> separate(_bitmap_image_rgb32::create(
            new _bitmap_image_meta(n, n, converter.getConverter().get_to().clone()),
            _bitmap_image_rgb32::COLOR_BGR));
        converter.getConverter().convert_from_internal(*internal, *separate,
                                                       vov::g_task_controller_dummy);
        const std::vector<unsigned char> pixels(shown->rgba(), shown->rgba() + bytes);
        EXPECT_EQ(std::memcmp(pixels.data(), separate->rgba(), bytes), 0);
        // The first thread count's pixels are kept, so the eight-thread run must equal the
        // one-thread run exactly.
        if (first.empty()) first = pixels;
        EXPECT_EQ(pixels, first);
    }
}

// The picture's planes and its display image take memory earlier buffers
// left in the pool, and write every sample of it: nothing of what was there
// shows through.
TEST_F(ImageConverterPictures, AllowedDestinationsOverwriteReusedMemoryWhole) {
    using vov::utils::_autobuf;
    _image_converter converter;
    vov::ccol::_c set;
    set.add_source(vov::ccol::_c::_ch(0.4f, 1.f));
    const int n = 401;
    const std::size_t count = std::size_t(n) * n;
    const std::uint32_t kLeftOver = 0xFFFFFFFFu;  // a NaN, and no pixel's fourth byte
    auto& pool = vov::utils::_block_pool::instance();
    // Empties the pool first, so the only blocks it keeps are the four written below.
    pool.trim();
    {
        // Four buffers of 160801 words are each filled with the marker; leaving this scope hands
        // their blocks back to the pool.
        std::vector<_autobuf<std::uint32_t>> earlier;
        for (int k = 0; k < 4; ++k) {
            earlier.emplace_back(std::int64_t(count), vov::utils::_overwritten{});
            std::fill_n(earlier.back().data(), count, kLeftOver);
        }
    }
    // 4 × 160801 × 4 = 2572816 bytes must be kept, or no reuse can happen and the check would
    // prove nothing.
    if (pool.kept_bytes() < 4 * count * sizeof(std::uint32_t))
        GTEST_SKIP() << "the system is short of memory: the pool keeps no block for reuse";
    const std::uint64_t reused = pool.reused();
    _internal_image* internal = nullptr;
    const std::unique_ptr<_bitmap_image_rgb32> shown(
        converter.create_allowed_destination_image(set, 0, &internal, 0.4f, n));
    const std::unique_ptr<_internal_image> owned(internal);
    // Exactly four reused blocks: the three planes and the display image.
    EXPECT_EQ(pool.reused(), reused + 4);

    // Copies the memory into words with memcpy, so float planes and pixel bytes can be searched
    // for the marker without reading them through another type.
    const auto left_over = [count, kLeftOver](const void* data) {
        std::vector<std::uint32_t> words(count);
        std::memcpy(words.data(), data, count * sizeof(std::uint32_t));
        return std::count(words.begin(), words.end(), kLeftOver);
    };
    EXPECT_EQ(left_over(internal->channelb().data()), 0);
    EXPECT_EQ(left_over(internal->channele().data()), 0);
    EXPECT_EQ(left_over(internal->channelf().data()), 0);
    EXPECT_EQ(left_over(shown->rgba()), 0);
}

}  // namespace
