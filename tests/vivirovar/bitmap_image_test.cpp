// Bitmaps: sample conversion on the row interfaces, raster sizes, ownership,
// the "rgb24" record and the PPM writer.
#include "vivirovar/bitmap_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <locale>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "support/command.h"
#include "support/temp_folder.h"
#include "vivirovar/cmss/icc_fixture.h"
#include "vivirovar/color_setup.h"
#include "vivirovar/meta/meta_adapter_object.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov::image;
using vov::color::_colorspace;
using vov::color::_colorspace_sRGB;
using vov::utils::_autobuf;

// Quiet NaN used as an input sample; the integer writers below expect it to land on the top value
// (255 or 65535), while negative and tiny values land on 0.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Returns a raw owning pointer to 3-channel sRGB metadata; each image constructor takes it over,
// so no test deletes it separately.
_bitmap_image_meta* rgb_meta(int width, int height) {
    return new _bitmap_image_meta(width, height, _colorspace_sRGB::create(true));
}

// Builds one-channel metadata from a minimal ICC profile whose space is GRAY and whose only tag is
// the white point, so each pixel has a single sample.
_bitmap_image_meta* gray_meta(int width, int height) {
    icc_fixture::header h;
    h.space = "GRAY";
    return new _bitmap_image_meta(
        width, height,
        vov::color::_colorspace_ICC::create(
            icc_fixture::make_profile({{"wtpt", icc_fixture::d50_wtpt()}}, h)));
}

// Copies the values into a buffer of exactly the same length, because the row calls check that
// length against the raster.
_autobuf<float> floats(const std::vector<float>& values) {
    _autobuf<float> buf(static_cast<std::int64_t>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) buf[i] = values[i];
    return buf;
}

std::vector<float> as_vector(const _autobuf<float>& buf) {
    return std::vector<float>(buf.begin(), buf.end());
}

template <class T>
std::vector<T> raster_of(const _bitmap_image_common<T>& img) {
    return std::vector<T>(img.get_raster().begin(), img.get_raster().end());
}

TEST(BitmapImage, EightBitSamplesAreTruncatedAndClamped) {
    // A 3 x 1 RGB row: nine samples.
    _bitmap_image_uint8 img(rgb_meta(3, 1));
    // Each float is multiplied by 255 and truncated: 0.5 gives 127.5 so 127, 0.999 gives 254.745
    // so 254, 2 clamps to 255, NaN goes to 255, and -0.01, 1e-9 and -2 go to 0.
    img.write_scan(0, floats({0.f, 0.5f, 1.f, 2.f, 0.999f, 1e-9f, -0.01f, kNaN, -2.f}));
    EXPECT_EQ(raster_of(img),
              (std::vector<unsigned char>{0, 127, 255, 255, 254, 0, 0, 255, 0}));

    _autobuf<float> back(9);
    // Reading divides by 255, so 127 comes back as 0.49803925 and 254 as 0.9960785, not as the
    // floats that were written.
    img.read_scan(0, back);
    const std::vector<float> expected = {0.f, 0.49803925f, 1.f, 1.f, 0.9960785f,
                                         0.f, 0.f,         1.f, 0.f};
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(back[i], expected[i]) << "sample " << i;
}

// For every byte v, v/255 scaled back by 255 must truncate to v again; a float result just under v
// would drop the byte by one.
TEST(BitmapImage, EightBitValuesSurviveReadAndWrite) {
    _bitmap_image_uint8 img(gray_meta(256, 1));
    for (int v = 0; v < 256; ++v) img.get_raster()[v] = static_cast<unsigned char>(v);
    _autobuf<float> row(256);
    img.read_scan(0, row);
    img.write_scan(0, row);
    for (int v = 0; v < 256; ++v) EXPECT_EQ(img.get_raster()[v], v);
}

TEST(BitmapImage, SixteenBitSamplesAreTruncatedAndClamped) {
    _bitmap_image_common<unsigned short> img(rgb_meta(2, 1));
    // With 65535 as the scale, 0.5 gives 32767.5 so 32767; NaN again lands on the top value and
    // the negative sample on 0.
    img.write_scan(0, floats({0.f, 0.5f, 1.f, 2.f, kNaN, -0.01f}));
    EXPECT_EQ(raster_of(img), (std::vector<unsigned short>{0, 32767, 65535, 65535, 65535, 0}));
    // 0.99999 gives 65534.34 so 65534 and 0.25 gives 16383.75 so 16383; 1e30 and -1e30 clamp to
    // the two ends instead of wrapping.
    img.write_scan(0, floats({-2.f, 1e-9f, 0.99999f, 0.25f, 1e30f, -1e30f}));
    EXPECT_EQ(raster_of(img), (std::vector<unsigned short>{0, 0, 65534, 16383, 65535, 0}));
    _autobuf<float> back(6);
    img.read_scan(0, back);
    // Reading scales by one step of the 16-bit range, so the stored 65535 comes back as exactly 1
    // and 16383 as 16383 steps.
    EXPECT_FLOAT_EQ(back[4], 1.f);
    EXPECT_FLOAT_EQ(back[3], 16383.f * 1.5259022e-5f);
}

// Float rasters skip clamping and scaling, so values outside 0..1, a huge value and a tiny
// negative all read back unchanged.
TEST(BitmapImage, FloatSamplesAreStoredUnchanged) {
    _bitmap_image_common<float> img(rgb_meta(2, 2));
    const std::vector<float> row = {-3.5f, 0.f, 1.f, 2.5f, 1e30f, -1e-30f};
    img.write_scan(1, floats(row));
    _autobuf<float> back(6);
    img.read_scan(1, back);
    EXPECT_EQ(as_vector(back), row);
    // Row 1 of a 2-pixel RGB raster begins at sample 6, and as the last row it runs to the end of
    // the raster.
    EXPECT_EQ(std::vector<float>(img.get_raster().begin() + 6, img.get_raster().end()), row);
}

TEST(BitmapImage, RowsAreLaidOutWithoutPadding) {
    _bitmap_image_uint8 img(rgb_meta(2, 3));
    for (int y = 0; y < 3; ++y) {
        std::vector<float> row;
        // Row y holds the samples 10y..10y+5 divided by 255, which the writer must scale back to
        // exactly those bytes.
        for (int i = 0; i < 6; ++i) row.push_back(float(10 * y + i) / 255.f);
        img.write_scan(y, floats(row));
    }
    // Row y starts at sample 6y, width times three channels, so any padding between rows would
    // shift these offsets.
    for (int y = 0; y < 3; ++y)
        for (int i = 0; i < 6; ++i) EXPECT_EQ(img.get_raster()[6 * y + i], 10 * y + i);
    // An empty buffer moves nothing, whatever the row.
    _autobuf<float> empty(0);
    img.write_scan(99, empty);
    img.read_scan(-1, empty);
}

TEST(BitmapImage, RowsOutsideTheRasterAreLogicErrors) {
    struct Case { const char* name; int row; int length; };
    // In a 2 x 3 RGB raster of 18 samples, row 3 and row -1 do not exist, 7 samples from row 2
    // would start at 12 and end past 18, and INT_MAX times a row width must not wrap back into
    // range.
    const Case kCases[] = {
        {"row past the end", 3, 6},
        {"negative row", -1, 6},
        {"buffer longer than the last row", 2, 7},
        {"huge row", INT_MAX, 6},
    };
    _bitmap_image_common<float> img(rgb_meta(2, 3));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        _autobuf<float> buf(c.length);
        std::fill(buf.begin(), buf.end(), 0.f);
        // Reading and writing must both throw the logic error for every case.
        EXPECT_THROW(img.read_scan(c.row, buf), vov::_brxerror_logic);
        EXPECT_THROW(img.write_scan(c.row, buf), vov::_brxerror_logic);
    }
}

TEST(BitmapImage, KindsAndTheirMetadata) {
    std::unique_ptr<_generic_image> images[] = {
        std::make_unique<_bitmap_image_uint8>(rgb_meta(4, 2)),
        std::make_unique<_bitmap_image_common<unsigned short>>(gray_meta(4, 2)),
        std::make_unique<_bitmap_image_common<float>>(rgb_meta(4, 2)),
    };
    // Only the float kind reports HDR; the 8- and 16-bit kinds hold values clamped to 0..1.
    const bool hdr[] = {false, false, true};
    // Channel count times 8: three for sRGB and one for GRAY whatever the sample type, so the
    // 16-bit grey image also gives 8.
    const int samples[] = {24, 8, 24};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        _generic_image& img = *images[k];
        EXPECT_EQ(img.get_type(), IMGTYPE_BITMAP);
        EXPECT_EQ(img.get_meta().get_width(), 4);
        EXPECT_EQ(img.get_image_meta().get_height(), 2);
        // Both accessors must return the same metadata object, not copies.
        EXPECT_EQ(&img.get_meta(), &img.get_image_meta());
        EXPECT_EQ(dynamic_cast<_bitmap_image_source&>(img).is_hdr(), hdr[k]);
        EXPECT_EQ(img.get_meta().get_colorspace().datacount() * 8, samples[k]);
    }
    // 4 x 2 pixels times three channels, one byte each.
    EXPECT_EQ(dynamic_cast<_bitmap_image_uint8&>(*images[0]).get_raster().size(), 24);
}

// Deleting through each base pointer must reach the full destructor, which in C++ needs a virtual
// destructor along every one of these paths.
TEST(BitmapImage, DeletingThroughAnyBaseFreesEverything) {
    // Leaks show under the sanitiser.
    delete static_cast<_generic_image*>(new _bitmap_image_uint8(rgb_meta(3, 3)));
    delete static_cast<_bitmap_image_source*>(new _bitmap_image_common<float>(rgb_meta(3, 3)));
    delete static_cast<_bitmap_image_dest*>(
        new _bitmap_image_common<unsigned short>(rgb_meta(3, 3)));
    delete static_cast<_serializable*>(new _bitmap_image_uint8(rgb_meta(3, 3)));
}

TEST(BitmapImage, RasterSizesAreCheckedIn64Bits) {
    struct Case { const char* name; int width; int height; bool fits; };
    // 40000 x 20000 is 800,000,000 and fits an int, but times three channels it is 2.4e9, past
    // INT_MAX; 65536 x 65536 is 2^32 and wraps to 0 in 32 bits; both, and the negative sizes, must
    // end in std::bad_alloc.
    const Case kCases[] = {
        {"width 0", 0, 5, true},
        {"height 0", 5, 0, true},
        {"product past INT_MAX only with channels", 40000, 20000, false},
        {"product wraps to a small int", 65536, 65536, false},
        {"negative width", -1, 5, false},
        {"negative height", 5, -2, false},
        {"both negative", -4, -4, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        if (c.fits) {
            // A zero width or height gives an empty raster that still has a data pointer.
            _bitmap_image_common<float> img(rgb_meta(c.width, c.height));
            EXPECT_EQ(img.get_raster().size(), 0);
            EXPECT_NE(img.get_raster().data(), nullptr);  // one element all the same
        } else {
            // The metadata handed over is freed (leaks show under the sanitiser).
            EXPECT_THROW(_bitmap_image_uint8 img(rgb_meta(c.width, c.height)), std::bad_alloc);
        }
    }
}

TEST(BitmapImage, MetadataWithoutColourSpace) {
    // Metadata may be built with no colour space, but asking for it is a logic error, and so is
    // building an image from it.
    _bitmap_image_meta meta(2, 2, nullptr);
    EXPECT_THROW(meta.get_colorspace(), vov::_brxerror_logic);
    EXPECT_THROW(_bitmap_image_uint8 img(new _bitmap_image_meta(2, 2, nullptr)),
                 vov::_brxerror_logic);
}

// ---------------------------------------------------------------------------
// "rgb24" records.

std::string be32(std::uint32_t v) { return icc_fixture::be32(v); }

std::unique_ptr<_bitmap_image_uint8> two_by_three() {
    auto img = std::make_unique<_bitmap_image_uint8>(rgb_meta(2, 3));
    // Samples i*13+1 for i from 0 to 17 run from 1 to 222, all distinct bytes, so a shifted or
    // reordered copy would show.
    for (int i = 0; i < 18; ++i) img->get_raster()[i] = static_cast<unsigned char>(i * 13 + 1);
    return img;
}

TEST(BitmapImage, Rgb24RecordRoundTrip) {
    vov::testing::init_color_model();
    const auto img = two_by_three();
    const std::string record = img->serial_data();
    // Eight header bytes, width then height as big-endian 32-bit values, then the 18 raster bytes.
    ASSERT_EQ(record.size(), 26u);
    EXPECT_EQ(record.substr(0, 8), be32(2) + be32(3));
    EXPECT_EQ(record.substr(8), std::string(img->get_raster().begin(), img->get_raster().end()));
    EXPECT_EQ(img->serial_type(), "rgb24");

    const std::unique_ptr<_bitmap_image_uint8> back(_bitmap_image_uint8::deserialize(record));
    EXPECT_EQ(back->get_meta().get_width(), 2);
    EXPECT_EQ(back->get_meta().get_height(), 3);
    EXPECT_EQ(raster_of(*back), raster_of(*img));
    // The record carries only sizes and bytes, so the colour space comes back as a nonlinear sRGB
    // in unknown state with zero highlight.
    const auto* cs = dynamic_cast<const _colorspace_sRGB*>(&back->get_meta().get_colorspace());
    ASSERT_NE(cs, nullptr);
    EXPECT_TRUE(cs->is_nonlinear());
    EXPECT_EQ(cs->get_state(), _colorspace::STATE_UNKNOWN);
    EXPECT_EQ(cs->get_highlight(), 0.f);

    // The same through an object tag, as thumbnails travel.
    const _meta_tag tag = _meta_tag_write_object::create_tag(*img);
    // The tag type is a fixed prefix followed by the serial type.
    EXPECT_EQ(tag.type(), "meta::type::object::rgb24");
    const std::unique_ptr<_bitmap_image_uint8> thumb(
        _meta_tag_read_object<_bitmap_image_uint8>::get(tag));
    EXPECT_EQ(raster_of(*thumb), raster_of(*img));

    // Bytes past the pixels are not part of the record.
    const std::unique_ptr<_bitmap_image_uint8> longer(
        _bitmap_image_uint8::deserialize(record + "extra"));
    EXPECT_EQ(raster_of(*longer), raster_of(*img));
    // An empty image needs only its sizes.
    const std::unique_ptr<_bitmap_image_uint8> empty(
        _bitmap_image_uint8::deserialize(be32(0) + be32(7)));
    EXPECT_EQ(empty->get_raster().size(), 0);
}

TEST(BitmapImage, OnlyThreeChannelBitmapsSerialise) {
    _bitmap_image_uint8 gray(gray_meta(2, 3));
    // The type is reported whatever the channel count; only producing the bytes checks for three
    // channels.
    EXPECT_EQ(gray.serial_type(), "rgb24");
    try {
        gray.serial_data();
        ADD_FAILURE() << "serialised";
    } catch (const vov::_brxerror_runtime& e) {
        EXPECT_STREQ(e.what(), "Can't serialize non-24bit image");
        EXPECT_STREQ(e.why(), "");
        EXPECT_STREQ(e.where(), "zuzivu/vivirovar/bitmap_image, 217");
    }
    std::ostringstream ppm;
    // The PPM writer refuses the same one-channel image.
    EXPECT_THROW(gray.write_ppm(ppm), vov::_brxerror_runtime);
}

TEST(BitmapImage, MalformedRgb24RecordsAreRefused) {
    struct Case { const char* name; std::string bytes; };
    // Each record must fail with a runtime error: headers shorter than 8 bytes, pixel bytes one
    // short of 18 or of 3, sizes that read as negative signed values, products past 32 bits, and
    // the largest sizes, which 30 bytes cannot fill.
    const Case kCases[] = {
        {"empty", ""},
        {"seven bytes", std::string(7, '\0')},
        {"width only", be32(1)},
        {"one byte short", be32(2) + be32(3) + std::string(17, 'x')},
        {"no pixels", be32(1) + be32(1)},
        {"negative width", be32(0xFFFFFFFF) + be32(1) + std::string(30, 'x')},
        {"negative height", be32(1) + be32(0x80000000) + std::string(30, 'x')},
        {"product overflows 32 bits", be32(0x10000) + be32(0x10000) + std::string(30, 'x')},
        {"largest sizes", be32(0x7FFFFFFF) + be32(0x7FFFFFFF) + std::string(30, 'x')},
        // 0x55555556 x 3 wraps to 2 in 32 bits.
        {"sample count wraps", be32(0x55555556) + be32(1) + std::string(30, 'x')},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The delete runs only if deserialize returns, so an image returned by mistake is still
        // freed before the expectation fails.
        EXPECT_THROW(delete _bitmap_image_uint8::deserialize(c.bytes), vov::_brxerror_runtime);
    }
}

// ---------------------------------------------------------------------------
// PPM.

TEST(BitmapImage, PpmHasItsHeaderAndTheRasterBytes) {
    const auto img = two_by_three();
    std::ostringstream out;
    img->write_ppm(out);
    // Binary PPM: the magic P6, then width and height, then the maximum 255, each followed by a
    // newline, then the raster bytes as they are.
    EXPECT_EQ(out.str(), "P6\n2 3\n255\n" +
                             std::string(img->get_raster().begin(), img->get_raster().end()));
}

TEST(BitmapImage, PpmNumbersIgnoreTheStreamLocale) {
    // A facet that would print 1000 as 1.000 if the writer formatted its numbers through the
    // stream's locale.
    struct _grouping : std::numpunct<char> {
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    _bitmap_image_uint8 img(rgb_meta(1000, 1));
    std::fill(img.get_raster().begin(), img.get_raster().end(), 0);
    std::ostringstream out;
    // The locale takes over the facet allocated with new and frees it when no locale uses it.
    out.imbue(std::locale(std::locale::classic(), new _grouping));
    img.write_ppm(out);
    EXPECT_EQ(out.str().substr(0, 14), "P6\n1000 1\n255\n");
    // 14 header bytes plus 1000 pixels of three bytes each.
    EXPECT_EQ(out.str().size(), 14u + 3000u);
}

TEST(BitmapImage, ImageMagickReadsThePpm) {
    const std::string identify = vov_test::imagemagick_tool("identify");
    const std::string convert = vov_test::convert_tool();
    // The test is skipped, not failed, when either tool is not found.
    if (!vov_test::have_tool(identify) || !vov_test::have_tool(convert))
        GTEST_SKIP() << "ImageMagick's identify or convert missing";
    vov_test::TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string path = folder.path() + "/image.ppm";
    const auto img = two_by_three();
    {
        std::ofstream file(path, std::ios::binary);
        img->write_ppm(file);
    }
    // Error output is merged into the captured text, so a failing run shows it in the message.
    const auto identified = vov_test::run_command(
        identify + " -format '%w %h %[depth]' " + vov_test::quoted(path) + " 2>&1");
    EXPECT_EQ(identified.status, 0) << identified.out;
    // Width, height and 8-bit depth as ImageMagick reads them from the file header.
    EXPECT_EQ(identified.out, "2 3 8");

    // And its pixels are the raster: ImageMagick writes them back as raw RGB.
    const std::string rgb = folder.path() + "/image.rgb";
    // The rgb: prefix makes the output headerless raw RGB, so the file should equal the raster
    // byte for byte.
    ASSERT_EQ(vov_test::run_command(convert + " " + vov_test::quoted(path) + " -depth 8 " +
                                    vov_test::quoted("rgb:" + rgb))
                  .status,
              0);
    std::ifstream in(rgb, std::ios::binary);
    const std::string pixels{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(pixels, std::string(img->get_raster().begin(), img->get_raster().end()));
}

}  // namespace
