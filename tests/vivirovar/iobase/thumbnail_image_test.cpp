/*
 * Tests thumbnail sizing and both create_thumbnail overloads. thumbnail::size fits the longer side
 * to 256, keeps the aspect ratio and never enlarges. source_index maps a thumbnail row or column
 * to the source pixel at the top-left of its cell, and both are checked with inputs that overflow
 * 32-bit arithmetic. The bitmap overload is checked on a source whose bytes encode their own
 * coordinates, so each thumbnail pixel can be traced back. The internal-image overload is compared
 * with a full perceptual render sampled at the same indices.
 */
#include "vivirovar/iobase/thumbnail_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "vivirovar/cmss/cms.h"
#include "vivirovar/cmss/icc_fixture.h"
#include "vivirovar/color.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/zorerror.h"

namespace {

using vov::io::thumbnail::_size;
namespace thumbnail = vov::io::thumbnail;

struct SizeCase {
    int width, height;
    _size expected;
};

// The longer side becomes 256 (unless already smaller) and the other is scaled and truncated. For
// 4000x3000 that gives 3000 * 256 / 4000 = 192, for 255x1000 it gives 255 * 256 / 1000 = 65.28, so
// 65, and for 600x2 it gives 2 * 256 / 600 = 0.85, so 0, raised to 1. With a width of 2000000000,
// the product 2000000000 * 256 needs 64 bits.
const SizeCase kSizes[] = {
    {4000, 3000, {256, 192}},
    {3000, 4000, {192, 256}},
    {1000, 1000, {256, 256}},
    {600, 2, {256, 1}},  // the short side comes out 0 and is raised to 1
    {2, 600, {1, 256}},
    {100000, 1, {256, 1}},
    {300, 200, {256, 170}},  // 170.67 truncated
    {200, 100, {200, 100}},  // never enlarged
    {256, 256, {256, 256}},
    {255, 1000, {65, 256}},
    {1, 1, {1, 1}},
    // W * 256 does not fit in 32 bits.
    {2000000000, 1000000000, {256, 128}},
    {1000000000, 2000000000, {128, 256}},
};

TEST(ThumbnailSize, KeepsTheAspectAndNeverEnlarges) {
    for (const auto& c : kSizes) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const _size s = thumbnail::size(c.width, c.height);
        EXPECT_EQ(s.width, c.expected.width);
        EXPECT_EQ(s.height, c.expected.height);
    }
}

TEST(ThumbnailSize, ImageWithoutPixelsHasNone) {
    // Any zero or negative side must throw, including a negative width with a positive height.
    for (const auto& [w, h] : {std::pair{0, 0}, {0, 10}, {10, 0}, {-1, 5}}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        try {
            thumbnail::size(w, h);
            ADD_FAILURE() << "no error";
        } catch (const vov::_brxerror_runtime& e) {
            EXPECT_STREQ(e.what(), "Invalid image in thumbnail computing");
            // The error's location string is checked as well as its message.
            EXPECT_STREQ(e.where(), "zuzivu/vivirovar/iobase/thumbnail_image, 118");
        }
    }
}

// i is the thumbnail index, extent the source size along that axis and reduced the thumbnail size
// along it.
struct SampleCase {
    int i, extent, reduced, expected;
};

// The expected values follow i * extent / reduced, truncated: 255 * 300 / 256 = 298.8 gives 298,
// and 169 * 200 / 170 = 198.8 gives 198. 255 * 2000000000 / 256 = 1992187500 exactly, but the
// product overflows 32 bits.
const SampleCase kSamples[] = {
    {0, 300, 256, 0},
    {255, 300, 256, 298},
    {169, 200, 170, 198},
    {199, 200, 200, 199},                // unchanged size: identity
    {255, 2000000000, 256, 1992187500},  // 255 * W overflows 32 bits
};

TEST(ThumbnailSize, SamplesTheTopLeftPixelOfEachCell) {
    for (const auto& c : kSamples) {
        SCOPED_TRACE(testing::Message() << c.i << " of " << c.extent << " -> " << c.reduced);
        EXPECT_EQ(thumbnail::source_index(c.i, c.extent, c.reduced), c.expected);
    }
}

using vov::image::_bitmap_image_uint8;

// A bitmap whose pixel (x, y) holds the bytes x % 256, y % 256, x / 256 + 16 * (y / 256).
std::unique_ptr<_bitmap_image_uint8> coordinate_bitmap(int w, int h) {
    // The source is XYZ with three bytes per pixel. For every size used here, each pixel's three
    // bytes differ from every other pixel's, so a copied pixel identifies its source.
    auto img = std::make_unique<_bitmap_image_uint8>(
        new vov::image::_bitmap_image_meta(w, h, vov::color::_colorspace_XYZ::create()));
    // The raster is walked as packed rows of 3 * w bytes, with no row padding.
    unsigned char* p = img->get_raster().data();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += 3) {
            p[0] = (unsigned char)(x % 256);
            p[1] = (unsigned char)(y % 256);
            p[2] = (unsigned char)(x / 256 + 16 * (y / 256));
        }
    return img;
}

struct PixelCase {
    int x, y;    // in the thumbnail
    int sx, sy;  // the sampled source pixel
};

struct BitmapCase {
    int width, height;
    _size size;
    std::vector<PixelCase> pixels;
};

TEST(BitmapThumbnail, CopiesTheSampledBytesAsSRGB) {
    // For 300x200, thumbnail pixel (128, 85) samples (128 * 300 / 256, 85 * 200 / 170) = (150,
    // 100). For 600x2, pixel (255, 0) samples 255 * 600 / 256 = 597.6, so 597. The 200x100 source
    // is kept at its own size and sampled one to one.
    const BitmapCase cases[] = {
        {300, 200, {256, 170}, {{0, 0, 0, 0}, {255, 169, 298, 198}, {128, 85, 150, 100}}},
        {200, 100, {200, 100}, {{0, 0, 0, 0}, {199, 99, 199, 99}, {57, 31, 57, 31}}},
        {600, 2, {256, 1}, {{255, 0, 597, 0}, {1, 0, 2, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const auto source = coordinate_bitmap(c.width, c.height);
        const std::unique_ptr<_bitmap_image_uint8> thumb(vov::io::create_thumbnail(*source));
        ASSERT_EQ(thumb->get_meta().get_width(), c.size.width);
        ASSERT_EQ(thumb->get_meta().get_height(), c.size.height);
        for (const auto& p : c.pixels) {
            SCOPED_TRACE(testing::Message() << "thumbnail pixel " << p.x << ", " << p.y);
            // The same packed layout as the source, with 3 * (row * width + column) bytes before
            // each pixel.
            const unsigned char* got = thumb->get_raster().data() + 3 * (p.y * c.size.width + p.x);
            const unsigned char* want = source->get_raster().data() + 3 * (p.sy * c.width + p.sx);
            EXPECT_EQ(std::string(got, got + 3), std::string(want, want + 3));
        }
        // The bytes are copied unconverted from an XYZ source, yet the thumbnail is labelled
        // nonlinear sRGB with its state left unknown.
        const auto& meta = static_cast<const vov::image::_bitmap_image_meta&>(thumb->get_meta());
        const auto* cs = dynamic_cast<const vov::color::_colorspace_sRGB*>(&meta.get_colorspace());
        ASSERT_NE(cs, nullptr);
        EXPECT_TRUE(cs->is_nonlinear());
        EXPECT_EQ(cs->get_state(), vov::color::_colorspace::STATE_UNKNOWN);
    }
}

// A grey bitmap holds one byte per pixel: reading three would run past its
// raster.
TEST(BitmapThumbnail, RefusesABitmapWithoutThreeChannels) {
    // A GRAY ICC profile carrying only a white point tag, enough to give the bitmap one channel.
    icc_fixture::header h;
    h.space = "GRAY";
    const _bitmap_image_uint8 grey(new vov::image::_bitmap_image_meta(
        300, 200,
        vov::color::_colorspace_ICC::create(
            icc_fixture::make_profile({{"wtpt", icc_fixture::d50_wtpt()}}, h))));
    try {
        std::unique_ptr<_bitmap_image_uint8> thumb(vov::io::create_thumbnail(grey));
        ADD_FAILURE() << "no error";
    } catch (const vov::_brxerror_runtime& e) {
        EXPECT_STREQ(e.what(), "Invalid image in thumbnail computing");
    }
}

// A 256 x 256 source already fits, so the thumbnail must equal it byte for byte.
TEST(BitmapThumbnail, UnchangedSizeIsAnExactCopy) {
    const auto source = coordinate_bitmap(256, 256);
    const std::unique_ptr<_bitmap_image_uint8> thumb(vov::io::create_thumbnail(*source));
    ASSERT_EQ(thumb->get_raster().size(), source->get_raster().size());
    EXPECT_TRUE(std::equal(source->get_raster().begin(), source->get_raster().end(),
                           thumb->get_raster().begin()));
}

// A 300 x 200 internal image with brightness and chroma that vary over it.
std::unique_ptr<vov::image::_internal_image> varied_internal_image() {
    // Channel b runs from 0.05 to 1.45 in a 97-step diagonal pattern, while e and f swing between
    // -0.25 and 0.25 with periods of 13 columns and 11 rows.
    auto img = std::make_unique<vov::image::_internal_image>(
        new vov::image::_internal_image_meta(300, 200, 80.f));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            const int i = y * 300 + x;
            img->channelb().data()[i] = 0.05f + 1.4f * float((x * 7 + y * 3) % 97) / 96.f;
            img->channele().data()[i] = 0.25f * float(x % 13 - 6) / 6.f;
            img->channelf().data()[i] = 0.25f * float(y % 11 - 5) / 5.f;
        }
    return img;
}

class InternalThumbnail : public testing::Test {
protected:
    // The colour tables are initialised once for the suite, before any conversion runs.
    static void SetUpTestSuite() { vov::color::color_init(); }
    vov::cmss::_cmss cmss{true};
};

// Every thumbnail pixel must equal, byte for byte, the full 300x200 render at the source pixel
// that source_index picks. The result is a nonlinear sRGB image whose state is device.
TEST_F(InternalThumbnail, EqualsTheFullRenderAtTheSampledPixels) {
    const auto source = varied_internal_image();
    _bitmap_image_uint8 full(
        new vov::image::_bitmap_image_meta(300, 200, vov::color::_colorspace_sRGB::create(true)));
    cmss.convert_from_internal(*source, full, vov::cmss::RI_PERCEPTUAL);

    const std::unique_ptr<_bitmap_image_uint8> thumb(vov::io::create_thumbnail(cmss, *source));
    ASSERT_EQ(thumb->get_meta().get_width(), 256);
    ASSERT_EQ(thumb->get_meta().get_height(), 170);
    for (int y = 0; y < 170; ++y)
        for (int x = 0; x < 256; ++x) {
            const int sx = thumbnail::source_index(x, 300, 256),
                      sy = thumbnail::source_index(y, 200, 170);
            const unsigned char* got = thumb->get_raster().data() + 3 * (y * 256 + x);
            const unsigned char* want = full.get_raster().data() + 3 * (sy * 300 + sx);
            ASSERT_EQ(std::string(got, got + 3), std::string(want, want + 3))
                << "thumbnail pixel " << x << ", " << y;
        }
    const auto& cs = thumb->get_meta().get_colorspace();
    EXPECT_EQ(cs.get_state(), vov::color::_colorspace::STATE_DEVICE);
    ASSERT_NE(dynamic_cast<const vov::color::_colorspace_sRGB*>(&cs), nullptr);
    EXPECT_TRUE(dynamic_cast<const vov::color::_colorspace_sRGB&>(cs).is_nonlinear());
}

// The overload that takes a cmss accepts only internal images and must refuse a bitmap with the
// thumbnail error.
TEST_F(InternalThumbnail, RefusesABitmap) {
    const auto bitmap = coordinate_bitmap(4, 4);
    try {
        std::unique_ptr<_bitmap_image_uint8> thumb(vov::io::create_thumbnail(cmss, *bitmap));
        ADD_FAILURE() << "no error";
    } catch (const vov::_brxerror_runtime& e) {
        EXPECT_STREQ(e.what(), "Invalid image in thumbnail computing");
    }
}

}  // namespace
