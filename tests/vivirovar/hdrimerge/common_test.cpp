/*
 * Checks the HDRi merge helpers against hand-worked results: photographic_to_precise snapping
 * printed shutter and aperture values to stop fractions, clone and crop of float bitmaps and the
 * metadata they carry, copy_meta's handling of format blocks and own tags, and writing a float
 * bitmap to a file. The numbered helper gives clone, crop and copy_meta one source whose sample i
 * holds i, so every expected sample follows from its index. Refused crops are matched by the exact
 * assertion text of _brxerror_logic.
 */
#include "vivirovar/hdrimerge/common.h"

#include <cmath>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "vivirovar/init.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/meta/meta_adapter_int.h"
#include "vivirovar/meta/meta_adapter_string.h"
#include "vivirovar/io/format_drivers.h"
#include "vivirovar/zorerror.h"
#include "support/temp_folder.h"

namespace {

using vov::hdri::photographic_to_precise;
using vov::image::_bitmap_image_common;
using vov::image::_bitmap_image_meta;

struct StopCase {
    const char* what;
    float printed;
    float exact;
};

// The exact values are powers of two at whole, half or third stops: 0.0078125 is 2^-7, 4 is 2^2,
// 5.656854 is 2^2.5 and 11.313708 is 2^3.5.
const StopCase kStops[] = {
    {"1/125 s snaps to a whole stop", 0.008f, 0.0078125f},
    {"1/60 s, one sixth off, snaps", 1.f / 60, 0.015625f},
    {"1/160 s keeps its third", 1.f / 160, 0.0062007952f},  // 2^(-22/3)
    {"f/3.5 snaps up", 3.5f, 4.f},
    {"f/5.6 keeps its half", 5.6f, 5.656854f},
    {"f/7.1 snaps up", 7.1f, 8.f},
    {"f/11 keeps its half", 11.f, 11.313708f},
    {"1 s is a whole stop", 1.f, 1.f},
};

TEST(PhotographicToPrecise, SnapsPrintedValuesToStopFractions) {
    for (const auto& c : kStops) {
        SCOPED_TRACE(c.what);
        // The tolerance scales with the expected value, so f/11 may be off by about 1.1e-4 but
        // 1/160 s only by about 6e-8.
        EXPECT_NEAR(photographic_to_precise(c.printed), c.exact, c.exact * 1e-5f);
    }
    // Zero, infinity and NaN have no finite stop and must come back as they are.
    EXPECT_EQ(photographic_to_precise(0.f), 0.f);
    EXPECT_EQ(photographic_to_precise(INFINITY), INFINITY);
    EXPECT_TRUE(std::isnan(photographic_to_precise(NAN)));
}

// A w x h float bitmap whose sample i is i, with a B0 tag, another own tag
// and an EXIF block.
std::unique_ptr<_bitmap_image_common<float>> numbered(int w, int h) {
    // The tags put below are written through this pointer after the image is built, and the tests
    // read them back from the image's metadata.
    auto* meta = new _bitmap_image_meta(w, h, vov::color::_colorspace_sRGB::create(false));
    auto img = std::make_unique<_bitmap_image_common<float>>(meta);
    // Three samples per pixel in row-major order, so pixel (x, y) channel c holds (y * w + x) * 3
    // + c.
    for (int i = 0; i < w * h * 3; ++i) img->get_raster()[i] = float(i);
    meta->put_tag(vov::image::get_meta_B0(), vov::image::_meta_tag_write_float::create_tag(0.5f));
    meta->put_tag("DPI", vov::image::_meta_tag_write_float::create_tag(300.f));
    meta->get_format_blocks()["EXIF"].put_tag(
        "Make", vov::image::_meta_tag_write_string::create_tag(L"Acme"));
    return img;
}

TEST(CloneBitmapFloat, CopiesSamplesB0AndBlocksOnly) {
    const auto img = numbered(4, 3);
    std::unique_ptr<_bitmap_image_common<float>> copy(vov::hdri::clone_bitmap_image_float(*img));
    ASSERT_EQ(copy->get_meta().get_width(), 4);
    ASSERT_EQ(copy->get_meta().get_height(), 3);
    for (int i = 0; i < 36; ++i) EXPECT_EQ(copy->get_raster()[i], float(i));
    EXPECT_EQ(vov::image::_meta_tag_read_float::get(copy->get_meta().get_tag("ZUZ::B0")), 0.5f);
    // DPI is an own tag other than B0 and must not survive the clone.
    EXPECT_EQ(copy->get_meta().count("DPI"), 0u);
    EXPECT_EQ(copy->get_meta().get_format("EXIF").count("Make"), 1u);
    EXPECT_EQ(copy->get_meta().get_colorspace().datacount(), 3);
}

TEST(CropBitmapFloat, TakesTheHalfOpenRectangle) {
    const auto img = numbered(5, 4);
    std::unique_ptr<_bitmap_image_common<float>> part(
        vov::hdri::crop_bitmap_image_float(*img, 2, 1, 5, 4));
    // Right and bottom are exclusive: columns 2 to 4 and rows 1 to 3 of the 5 x 4 source give 3 x
    // 3.
    ASSERT_EQ(part->get_meta().get_width(), 3);
    ASSERT_EQ(part->get_meta().get_height(), 3);
    // A source row is 5 * 3 = 15 samples and crop column 0 is source column 2, so crop row r
    // starts at (r + 1) * 15 + 6; for r = 0 that is sample 21.
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 9; ++k)
            EXPECT_EQ(part->get_raster()[r * 9 + k], float((r + 1) * 15 + 6 + k)) << r << "," << k;
    EXPECT_EQ(part->get_meta().get_format("EXIF").count("Make"), 1u);
    EXPECT_EQ(vov::image::_meta_tag_read_float::get(part->get_meta().get_tag("ZUZ::B0")), 0.5f);
}

struct CropRefusal {
    int left, top, right, bottom;
    const char* what;
};

// Each rectangle breaks exactly one bound of the 5 x 4 image, so the message names that single
// check; left equal to right, or top equal to bottom, counts as empty.
const CropRefusal kRefusals[] = {
    {-1, 0, 2, 2, "Assertion '0 <= left'"},
    {2, 0, 2, 2, "Assertion 'left < right'"},
    {0, 0, 6, 2, "Assertion 'right <= img.get_width()'"},
    {0, -1, 2, 2, "Assertion '0 <= top'"},
    {0, 3, 2, 3, "Assertion 'top < bottom'"},
    {0, 0, 2, 5, "Assertion 'bottom <= img.get_height()'"},
};

TEST(CropBitmapFloat, RefusesRectanglesOutsideOrEmpty) {
    const auto img = numbered(5, 4);
    for (const auto& c : kRefusals) {
        SCOPED_TRACE(c.what);
        try {
            std::unique_ptr<_bitmap_image_common<float>> part(
                vov::hdri::crop_bitmap_image_float(*img, c.left, c.top, c.right, c.bottom));
            ADD_FAILURE() << "no error";
        } catch (const vov::_brxerror_logic& e) {
            EXPECT_STREQ(e.what(), c.what);
        }
    }
}

TEST(CopyMeta, ReplacesBlocksAndLeavesOwnTags) {
    const auto from = numbered(2, 2);
    auto to = numbered(2, 2);
    to->get_meta().get_format_blocks()["EXIF"].put_tag(
        "Model", vov::image::_meta_tag_write_string::create_tag(L"X"));
    // operator[] creates an empty TIFF block that the source lacks.
    to->get_meta().get_format_blocks()["TIFF"];
    to->get_meta().put_tag("ZUZ::B0", vov::image::_meta_tag_write_float::create_tag(2.f));
    vov::hdri::copy_meta(from->get_meta(), to->get_meta());
    // EXIF comes from the source, so Model, which only the target had, is gone, while TIFF stays
    // and B0 keeps 2.
    EXPECT_EQ(to->get_meta().get_format("EXIF").count("Model"), 0u);
    EXPECT_EQ(to->get_meta().get_format_blocks().count("TIFF"), 1u);
    EXPECT_EQ(vov::image::_meta_tag_read_float::get(to->get_meta().get_tag("ZUZ::B0")), 2.f);
}

TEST(DumpBitmapFloat, SavesThroughTheOutputDriver) {
    vov::init();
    vov::io::init();
    vov_test::TempFolder folder;
    const std::string file = folder.path() + "/dump.tif";
    auto img = numbered(6, 4);
    for (int i = 0; i < 72; ++i) img->get_raster()[i] *= 0.01f;
    vov::hdri::dump_bitmap_float_image(*img, std::wstring(file.begin(), file.end()));
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    // 6 x 4 pixels of three 4-byte floats are 288 bytes; the file must be larger than the bare
    // samples.
    EXPECT_GT(in.tellg(), std::streamoff(6 * 4 * 12));
    EXPECT_EQ(img->get_raster()[71], 0.71f);  // the source stays as it was
}

}  // namespace
