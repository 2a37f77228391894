// Pictures stored sideways open upright: stored rows placed a band at a time
// give the picture the tag's definition shows; JPEG files with an EXIF
// Orientation and TIFF files with an Orientation tag give the picture
// ImageMagick's -auto-orient shows, and every save of it, in every format, is
// upright with Orientation 1 or none (exiftool).

#include "vivirovar/iobase/orientation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/command.h"
#include "support/files.h"
#include "support/orientation_reference.h"
#include "support/temp_folder.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/color_setup.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/config_params.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/io/exif_tables.h"
#include "vivirovar/io/format_drivers.h"
#include "vivirovar/io/jpeg_fixtures.h"
#include "vivirovar/io/tiff_fixtures.h"
#include "vivirovar/iobase/input_driver.h"
#include "vivirovar/iobase/iobase_test_support.h"
#include "vivirovar/iobase/output_driver.h"
#include "vivirovar/iobase/thumbnail_image.h"
#include "vivirovar/meta/meta_adapter_int.h"
#include "vivirovar/meta/meta_adapter_object.h"
#include "vivirovar/task_controller.h"

namespace {

using jpeg_fixture::pnm;
using vov::image::_bitmap_image_uint8;
using vov::image::_internal_image;
using vov_test::quoted;

// The stored picture: wider than high, a ramp in each direction, so that
// every turn and mirror shows.
constexpr int kWidth = 150, kHeight = 100;  // several bands and blocks of the turn

// Bands of any height, pixels of any size: the rows land where the
// orientation shows them, across the edges of the turn's tiles.
TEST(PlaceRows, BandsGiveThePictureEachOrientationShows) {
    constexpr int w = 70, h = 45;  // more than a tile of columns and of rows
    std::uint32_t seed = 12345;
    for (const std::size_t pixel : {1u, 3u, 5u, 12u}) {
        std::vector<unsigned char> stored(std::size_t(w) * h * pixel);
        for (unsigned char& b : stored) b = static_cast<unsigned char>((seed = seed * 1664525u + 1013904223u) >> 24);
        for (unsigned o = 1; o <= 8; ++o) {
            const std::vector<unsigned char> expected = vov_test::turned(stored, w, h, int(pixel), o);
            for (const int band : {1, 7, h}) {
                SCOPED_TRACE(testing::Message() << pixel << " bytes, orientation " << o << ", bands of " << band);
                std::vector<unsigned char> upright(stored.size());
                for (int y = 0; y < h; y += band)
                    vov::io::orientation::place_rows(stored.data() + std::size_t(y) * w * pixel, y,
                                                     std::min(band, h - y), w, h, pixel, upright.data(), o);
                EXPECT_EQ(upright, expected);
            }
        }
    }
}

// Rows that lie outside the picture are refused before anything is written.
TEST(PlaceRows, RefusesRowsOutsideThePicture) {
    constexpr int w = 4, h = 3;
    const std::vector<unsigned char> rows(std::size_t(w) * (h + 1), 7);
    std::vector<unsigned char> upright(std::size_t(w) * h, 0);
    struct Case { const char* what; int first, count; };
    const Case kCases[] = {{"before the first row", -1, 1}, {"past the last row", 1, h}, {"more rows than the picture", 0, h + 1}};
    for (const Case& c : kCases)
        for (unsigned o = 1; o <= 8; ++o) {
            SCOPED_TRACE(testing::Message() << c.what << ", orientation " << o);
            EXPECT_THROW(vov::io::orientation::place_rows(rows.data(), c.first, c.count, w, h, 1, upright.data(), o),
                         vov::_brxerror_logic);
            EXPECT_EQ(upright, std::vector<unsigned char>(upright.size(), 0));
        }
}

std::unique_ptr<_internal_image> open(const std::string& path) {
    vov::configuration::_config_params params;
    params.set_string("file", vov_test::wide(path));
    params.set_string("format", L"auto");
    return std::unique_ptr<_internal_image>(vov::io::_input_driver().create_image(
        vov::g_task_controller_dummy, vov::cmss::_cmss(true), params));
}

// The image as 8-bit sRGB.
pnm srgb8(const vov::image::_generic_image& image) {
    const int w = image.get_meta().get_width(), h = image.get_meta().get_height();
    _bitmap_image_uint8 bitmap(new vov::image::_bitmap_image_meta(w, h, vov::color::_colorspace_sRGB::create(true)));
    vov::cmss::_cmss(true).convert_from_internal(image, bitmap, vov::g_task_controller_dummy,
                                                 vov::cmss::RI_PERCEPTUAL);
    pnm p{w, h, 3, {}};
    p.samples.assign(reinterpret_cast<const char*>(bitmap.get_raster().data()), bitmap.get_raster().size());
    return p;
}

pnm pixels_of(const _bitmap_image_uint8& bitmap) {
    pnm p{bitmap.get_meta().get_width(), bitmap.get_meta().get_height(), 3, {}};
    p.samples.assign(reinterpret_cast<const char*>(bitmap.get_raster().data()), bitmap.get_raster().size());
    return p;
}

// The mean absolute difference of two pictures of the same size.
void expect_close(const pnm& actual, const pnm& expected, double mean_tolerance) {
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    ASSERT_EQ(actual.samples.size(), expected.samples.size());
    double sum = 0;
    for (std::size_t k = 0; k < actual.samples.size(); ++k)
        sum += std::abs(int(static_cast<unsigned char>(actual.samples[k])) -
                        int(static_cast<unsigned char>(expected.samples[k])));
    EXPECT_LT(sum / double(actual.samples.size()), mean_tolerance);
}

// The same picture whatever the brightness a format keeps: the red ramp
// (along the stored rows) and the green one (down the stored columns) run
// the same way in both.
void expect_same_picture(const pnm& actual, const pnm& expected) {
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    ASSERT_EQ(actual.samples.size(), expected.samples.size());
    for (int c = 0; c < 2; ++c) {
        double sa = 0, se = 0, saa = 0, see = 0, sae = 0;
        const std::size_t n = actual.samples.size() / 3;
        for (std::size_t k = 0; k < n; ++k) {
            const double a = static_cast<unsigned char>(actual.samples[3 * k + c]);
            const double e = static_cast<unsigned char>(expected.samples[3 * k + c]);
            sa += a, se += e, saa += a * a, see += e * e, sae += a * e;
        }
        const double cov = sae - sa * se / n, va = saa - sa * sa / n, ve = see - se * se / n;
        EXPECT_GT(cov / std::sqrt(va * ve), 0.95) << (c == 0 ? "red" : "green");
    }
}

// The thumbnail of the upright picture: nearest pixels as the library samples them.
pnm thumbnail_of(const pnm& picture) {
    const auto size = vov::io::thumbnail::size(picture.width, picture.height);
    pnm t{size.width, size.height, 3, {}};
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            const int sx = vov::io::thumbnail::source_index(x, picture.width, size.width);
            const int sy = vov::io::thumbnail::source_index(y, picture.height, size.height);
            t.samples += picture.samples.substr((std::size_t(sy) * picture.width + sx) * 3, 3);
        }
    return t;
}

// What ImageMagick shows of the file, turned upright.
pnm auto_oriented(const std::string& path) {
    const auto r = vov_test::run_command(vov_test::convert_tool() + " " + quoted(path) + " -auto-orient ppm:-");
    EXPECT_EQ(r.status, 0);
    return jpeg_fixture::parse_pnm(r.out);
}

// The Orientation exiftool reads in the file, "" without one.
std::string exif_orientation(const std::string& path) {
    std::string out = vov_test::run_command("exiftool -n -s3 -Orientation " + quoted(path) + " 2>/dev/null").out;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

class UprightOpening : public testing::TestWithParam<unsigned> {
protected:
    void SetUp() override {
        for (const char* tool : {"cjpeg", "exiftool"})
            if (!vov_test::have_tool(tool)) GTEST_SKIP() << tool << " makes and reads the test files";
        if (!vov_test::have_tool(vov_test::convert_tool())) GTEST_SKIP() << "ImageMagick is the reference";
        vov::testing::init_color_model();
        vov::io::init();
    }

    std::string path(const char* name) const { return folder_.path() + "/" + name; }

    // The picture opened upright, as ImageMagick shows it (a mean sample
    // difference below `tolerance`); then saved in each format and opened
    // again, still upright, with no other orientation recorded. (A saved
    // file may keep another reference brightness, so only the picture's
    // shape is compared there.)
    void expect_upright(const std::string& file, double tolerance) {
        const pnm expected = auto_oriented(file);
        const bool swapped = GetParam() >= 5;
        ASSERT_EQ(expected.width, swapped ? kHeight : kWidth);
        ASSERT_EQ(expected.height, swapped ? kWidth : kHeight);

        const std::unique_ptr<_internal_image> opened = open(file);
        {
            SCOPED_TRACE("opened");
            expect_close(srgb8(*opened), expected, tolerance);
        }
        struct Save {
            const char* format;
            const char* name;
        };
        const Save saves[] = {{"jpeg", "saved.jpg"}, {"tiff", "saved.tif"}, {"vav", "saved.vav"}, {"exr", "saved.exr"}};
        for (const Save& s : saves) {
            SCOPED_TRACE(s.format);
            const std::string saved = path(s.name);
            vov::configuration::_config_params params;
            params.set_string("file", vov_test::wide(saved));
            params.set_string("format", std::wstring(s.format, s.format + std::strlen(s.format)));
            vov::io::_output_driver().save_image(vov::cmss::_cmss(true), *opened, params,
                                                 vov::g_task_controller_dummy);
            const std::string recorded = exif_orientation(saved);
            EXPECT_TRUE(recorded.empty() || recorded == "1") << recorded;
            const std::unique_ptr<_internal_image> back = open(saved);
            expect_same_picture(srgb8(*back), expected);
            // The formats that keep a thumbnail make it of the upright picture.
            if (back->get_meta().count(vov::image::VOV_META_THUMBNAIL)) {
                const std::unique_ptr<_bitmap_image_uint8> thumb(
                    vov::image::_meta_tag_read_object<_bitmap_image_uint8>::get(
                        back->get_meta().get_tag(vov::image::VOV_META_THUMBNAIL)));
                expect_same_picture(pixels_of(*thumb), thumbnail_of(expected));
            }
        }
    }

    vov_test::TempFolder folder_;
};

TEST_P(UprightOpening, JpegWithAnExifOrientation) {
    const std::string jpeg = path("camera.jpg");
    vov_test::write_bytes(jpeg, jpeg_fixture::cjpeg(folder_.path(), jpeg_fixture::ppm(kWidth, kHeight), "-quality 95"));
    const auto tagged = vov_test::run_command(
        "exiftool -q -overwrite_original -n -Make=Acme -ExposureTime=0.008 -ExifImageWidth=" +
        std::to_string(kWidth) + " -ExifImageHeight=" + std::to_string(kHeight) +
        " -Orientation=" + std::to_string(GetParam()) + " " + quoted(jpeg));
    ASSERT_EQ(tagged.status, 0);
    ASSERT_EQ(exif_orientation(jpeg), std::to_string(GetParam()));

    // The compressed picture's size in the EXIF block is the upright one.
    const std::unique_ptr<_internal_image> opened = open(jpeg);
    const auto& exif = opened->get_meta().get_format(vov::io::exif::G_EXIF_BLOCK);
    EXPECT_EQ(vov::image::_meta_tag_read_int::get(exif.get_tag("PixelXDimension")), opened->get_width());
    EXPECT_EQ(vov::image::_meta_tag_read_int::get(exif.get_tag("PixelYDimension")), opened->get_height());
    // ImageMagick decodes with a DCT of its own: a sample or two apart.
    expect_upright(jpeg, 3);
}

TEST_P(UprightOpening, TiffWithAnOrientationTag) {
    tiff_fixture::spec s;
    s.width = kWidth;
    s.height = kHeight;
    s.orientation = GetParam();
    s.xres = tiff_fixture::T::_rational(72, 1);
    s.strips = {jpeg_fixture::parse_pnm(jpeg_fixture::ppm(kWidth, kHeight)).samples};
    const std::string tiff = path("scan.tif");
    vov_test::write_bytes(tiff, tiff_fixture::make(s));
    ASSERT_EQ(exif_orientation(tiff), std::to_string(GetParam()));
    expect_upright(tiff, 1.5);
}

INSTANTIATE_TEST_SUITE_P(EveryOrientation, UprightOpening, testing::Range(1u, 9u),
                         [](const testing::TestParamInfo<unsigned>& info) {
                             return "Orientation" + std::to_string(info.param);
                         });

}  // namespace
