// The display image: byte conversion and order, pixel access, copies,
// thumbnails, sizes, and rendering through the display converter.

#include "core/display/bitmap_image_rgb32.h"

#include <cmath>
#include <filesystem>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

#include "core/facade/doraravovoz.h"
#include "editor/support/display_profile_double.h"
#include "support/debian_profiles.h"
#include "support/error_text.h"
#include "support/files.h"
#include "support/recording_controller.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/zorerror.h"
#include "editor/support/saved_images.h"
#include "srgb_image.h"
#include "support/temp_folder.h"

namespace {

using vov::image::_bitmap_image_meta;
using vov::image::_internal_image;

using Image = std::unique_ptr<_bitmap_image_rgb32>;

// Makes an empty display image of the given size and byte order; with no colour space given,
// nullptr goes into the meta.
Image blank(int w, int h, _bitmap_image_rgb32::enumColorType type,
            vov::color::_colorspace* space = nullptr) {
    return Image(_bitmap_image_rgb32::create(new _bitmap_image_meta(w, h, space), type));
}

// Writes one row of R, G, B floats.
void write_row(_bitmap_image_rgb32& image, int row, const std::vector<float>& rgb) {
    // Copies the floats into a buffer sized to the vector, so the row length is rgb.size() samples
    // and not the image width.
    vov::utils::_autobuf<float> samples(std::int64_t(rgb.size()));
    std::copy(rgb.begin(), rgb.end(), samples.data());
    image.write_scan(row, samples);
}

// Returns width × height × 4 bytes from the pixel pointer, or an empty vector once the pixels are
// released or were never allocated.
std::vector<unsigned char> bytes_of(const _bitmap_image_rgb32& image) {
    const unsigned char* p = image.rgba();
    return p ? std::vector<unsigned char>(p, p + std::size_t(image.width()) * image.height() * 4)
             : std::vector<unsigned char>();
}

TEST(BitmapImageRgb32, TruncatesClampsAndZeroesNan) {
    struct Case {
        float sample;
        unsigned char byte;
    };
    // Each float becomes a truncated byte: 0.5 × 255 = 127.5 gives 127, and 254.99 / 255 × 255
    // gives 254. Values above 1 or +inf clamp to 255, while values below 0, -inf and NaN give 0.
    const Case cases[] = {
        {1.f, 255}, {1.5f, 255}, {0.5f, 127}, {-0.1f, 0}, {std::nanf(""), 0},
        {254.99f / 255.f, 254}, {std::numeric_limits<float>::infinity(), 255},
        {-std::numeric_limits<float>::infinity(), 0}, {0.f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        const Image image = blank(1, 1, _bitmap_image_rgb32::COLOR_RGB);
        write_row(*image, 0, {c.sample, c.sample, c.sample});
        EXPECT_EQ(bytes_of(*image), (std::vector<unsigned char>{c.byte, c.byte, c.byte, 0}));
    }
    // The same in every position of a long row, whose samples go in
    // groups and pieces with a remainder each.
    const int width = 301;
    const Image image = blank(width, 1, _bitmap_image_rgb32::COLOR_BGR);
    std::vector<float> row;
    for (int i = 0; i < 3 * width; ++i) row.push_back(cases[i % std::size(cases)].sample);
    write_row(*image, 0, row);
    const std::vector<unsigned char> bytes = bytes_of(*image);
    for (int x = 0; x < width; ++x) {
        SCOPED_TRACE(x);
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(bytes[4 * x + 2 - k], cases[(3 * x + k) % std::size(cases)].byte) << k;
        // The fourth byte of each pixel is always written as 0.
        ASSERT_EQ(bytes[4 * x + 3], 0);
    }
}

TEST(BitmapImageRgb32, StoresEachColourTypesOrderAndReadsRedGreenBlueBack) {
    struct Case {
        _bitmap_image_rgb32::enumColorType type;
        std::vector<unsigned char> bytes;  // of one pixel R = 1, G = 0.5, B = 0
        unsigned char order[3];
    };
    const Case cases[] = {
        {_bitmap_image_rgb32::COLOR_RGB, {255, 127, 0, 0}, {0, 1, 2}},
        {_bitmap_image_rgb32::COLOR_BGR, {0, 127, 255, 0}, {2, 1, 0}},
        {_bitmap_image_rgb32::COLOR_BRG, {0, 255, 127, 0}, {2, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const Image image = blank(2, 1, c.type);
        write_row(*image, 0, {1.f, 0.5f, 0.f, 1.f, 0.5f, 0.f});
        std::vector<unsigned char> two = c.bytes;
        two.insert(two.end(), c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(bytes_of(*image), two);
        unsigned char o[3];
        // Gives, for each of R, G and B, the byte offset it takes in this type; for BGR that is 2,
        // 1, 0.
        image->_get_color_type(_bitmap_image_rgb32::COLOR_RGB, o[0], o[1], o[2]);
        EXPECT_EQ(std::vector<unsigned char>(o, o + 3), std::vector<unsigned char>(c.order, c.order + 3));
        EXPECT_EQ(image->get_color_type(), c.type);
        if (c.type == _bitmap_image_rgb32::COLOR_BRG) continue;  // declared, never made
        unsigned char r = 1, g = 1, b = 1;
        image->get_rgb(1, 0, r, g, b);
        EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({255, 127, 0}));
    }
}

TEST(BitmapImageRgb32, LeavesPixelsOutsideAndRefusesRowsOutside) {
    const Image image = blank(3, 2, _bitmap_image_rgb32::COLOR_RGB);
    write_row(*image, 0, std::vector<float>(9, 1.f));
    write_row(*image, 1, std::vector<float>(9, 1.f));
    // Each position lies one step outside the 3 × 2 image, so get_rgb must leave its outputs at 7,
    // 8 and 9.
    for (auto [x, y] : {std::pair{3, 0}, std::pair{0, -1}, std::pair{-1, 0}, std::pair{0, 2}}) {
        unsigned char r = 7, g = 8, b = 9;
        image->get_rgb(x, y, r, g, b);
        EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({7, 8, 9})) << x << "," << y;
    }
    // Rows -1 and 2 are outside the two valid rows and throw a logic error instead of writing.
    for (int row : {-1, 2})
        EXPECT_THROW(write_row(*image, row, std::vector<float>(9, 1.f)), vov::_brxerror_logic);
    // A short row fills only the pixels it holds.
    write_row(*image, 1, {0.f, 0.f, 0.f});
    // Row 1 starts at byte 3 × 4 = 12, so three zero samples change only pixel 0 there, while byte
    // 16 of pixel 1 keeps the 255 it had.
    EXPECT_EQ(bytes_of(*image)[12], 0);
    EXPECT_EQ(bytes_of(*image)[16], 255);
}

TEST(BitmapImageRgb32, AnAbsentImageAnswersNullAndZero) {
    // The static overloads take a null image and answer nullptr and zero rather than dereferencing
    // it.
    EXPECT_EQ(_bitmap_image_rgb32::rgba(nullptr), nullptr);
    EXPECT_EQ(_bitmap_image_rgb32::width(nullptr), 0);
    EXPECT_EQ(_bitmap_image_rgb32::height(nullptr), 0);
    const Image image = blank(2, 3, _bitmap_image_rgb32::COLOR_BGR);
    EXPECT_EQ(_bitmap_image_rgb32::width(image.get()), 2);
    EXPECT_EQ(_bitmap_image_rgb32::height(image.get()), 3);
    EXPECT_EQ(_bitmap_image_rgb32::rgba(image.get()), image->rgba());
}

TEST(BitmapImageRgb32, CopiesAreDeepAndReleasedPixelsCopyAsNothing) {
    const Image image = blank(2, 2, _bitmap_image_rgb32::COLOR_BGR,
                              vov::color::_colorspace_sRGB::create(true));
    // B0 is tagged on the source so the test can show that the copy leaves the tag behind.
    image->get_meta().put_tag(vov::image::get_meta_B0(),
                              vov::image::_meta_tag_write_float::create_tag(0.5f));
    // Rows that differ: each must land on its own row of the copy.
    for (int row : {0, 1}) write_row(*image, row, {0.2f, 0.4f, 0.6f, 0.8f, 1.f, 0.5f * float(row)});
    // The copy keeps the size, byte order and sRGB colour space but gets its own pixel memory.
    const _bitmap_image_rgb32 copy(*image);
    EXPECT_EQ(bytes_of(copy), bytes_of(*image));
    EXPECT_NE(copy.rgba(), image->rgba());
    EXPECT_EQ(copy.get_color_type(), _bitmap_image_rgb32::COLOR_BGR);
    EXPECT_EQ(copy.get_meta().get_width(), 2);
    EXPECT_NE(dynamic_cast<const vov::color::_colorspace_sRGB*>(&copy.get_meta().get_colorspace()),
              nullptr);
    EXPECT_EQ(copy.get_meta().count(vov::image::get_meta_B0()), 0u);
    // Overwriting the source afterwards proves the copy holds its own bytes.
    write_row(*image, 0, std::vector<float>(6, 0.f));
    EXPECT_EQ(bytes_of(copy)[0], 153);  // 0.6 as blue, first in type 1

    image->release_pixels();
    EXPECT_EQ(image->width(), 0);
    EXPECT_EQ(image->height(), 0);
    EXPECT_EQ(image->rgba(), nullptr);
    // A second release on pixels already released must be harmless.
    image->release_pixels();
    // Copying a released image gives a 0 × 0 image whose QImage is null.
    const _bitmap_image_rgb32 empty(*image);
    EXPECT_EQ(empty.width(), 0);
    EXPECT_EQ(empty.height(), 0);
    EXPECT_TRUE(empty.toQImage().isNull());
}

TEST(BitmapImageRgb32, SizesThatCannotBeHeldAreClearErrors) {
    // 50000 x 50000 pixels do not fit an int count.
    try {
        blank(50000, 50000, _bitmap_image_rgb32::COLOR_RGB);
        FAIL() << "no error";
    } catch (const vov::_brxerror& e) {
        EXPECT_STREQ(e.what(), "Out of memory");
        EXPECT_STREQ(e.why(), "");
    }
    EXPECT_THROW(blank(-1, 4, _bitmap_image_rgb32::COLOR_RGB), vov::_brxerror_logic);
    // A 0 × 0 image allocates nothing and reports a null pixel pointer.
    const Image empty = blank(0, 0, _bitmap_image_rgb32::COLOR_RGB);
    EXPECT_EQ(empty->rgba(), nullptr);
}

// An 8-bit bitmap of w x h pixels with `channels` samples each, valued i.
std::unique_ptr<vov::image::_bitmap_image_uint8> thumbnail(int w, int h,
                                                           vov::color::_colorspace* space) {
    auto bitmap = std::make_unique<vov::image::_bitmap_image_uint8>(
        new _bitmap_image_meta(w, h, space));
    // Samples count up from 1 and wrap modulo 256 through the unsigned char cast.
    for (int i = 0; i < bitmap->get_raster().size(); ++i) bitmap->get_raster()[i] = (unsigned char)(i + 1);
    return bitmap;
}

TEST(BitmapImageRgb32, TakesThumbnailsOfExactlyThreeChannelsAndItsSize) {
    const Image image = blank(2, 1, _bitmap_image_rgb32::COLOR_BGR);
    image->set_rgb_data(*thumbnail(2, 1, vov::color::_colorspace_sRGB::create(true)));
    // The 2 × 1 sRGB bitmap holds 1..6; in BGR order each triple is reversed to 3, 2, 1 and 6, 5,
    // 4 with a zero fourth byte.
    EXPECT_EQ(bytes_of(*image), (std::vector<unsigned char>{3, 2, 1, 0, 6, 5, 4, 0}));

    // Every refused thumbnail must leave these bytes unchanged.
    const auto before = bytes_of(*image);
    const auto gray = [] {
        return vov::color::_colorspace_ICC::create(
            vov_test::read_file(vov_test::debian_profile("Gray.icc")));
    };
    struct Case {
        const char* name;
        std::unique_ptr<vov::image::_bitmap_image_uint8> bitmap;
    };
    Case cases[] = {
        {"larger", thumbnail(3, 1, vov::color::_colorspace_sRGB::create(true))},
        {"smaller", thumbnail(1, 1, vov::color::_colorspace_sRGB::create(true))},
        {"one channel", thumbnail(6, 1, gray())},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vov_test::what_of([&] { image->set_rgb_data(*c.bitmap); }),
                  "Incorrect thumbnail data");
        EXPECT_EQ(bytes_of(*image), before);
    }
}

TEST(BitmapImageRgb32, TheClipboardsCopyOutlivesTheImage) {
    QImage copy;
    {
        // The loop ends on BGR, showing that toQImage gives red, green and blue in their true
        // places whatever the stored byte order.
        for (auto type : {_bitmap_image_rgb32::COLOR_RGB, _bitmap_image_rgb32::COLOR_BGR}) {
            const Image image = blank(2, 1, type);
            write_row(*image, 0, {1.f, 0.5f, 0.f, 0.f, 0.f, 1.f});
            copy = image->toQImage();
        }
    }
    ASSERT_EQ(copy.format(), QImage::Format_RGB32);
    ASSERT_EQ(copy.size(), QSize(2, 1));
    EXPECT_EQ(copy.pixel(0, 0), qRgb(255, 127, 0));
    EXPECT_EQ(copy.pixel(1, 0), qRgb(0, 0, 255));
}

class DisplayImage : public testing::Test {
protected:
    // This fixture does not start the library; each test calls instance() when it needs it, and
    // TearDown releases it.
    void SetUp() override { QSettings().remove("Settings/ICC Profile"); }
    void TearDown() override { _doraravovoz::release(); }

    vov_test::FixedDisplayProfile m_display{vov_test::kColordSRGB};
};

TEST_F(DisplayImage, AnSrgbBitmapIsShownWithItsOwnBytesOnAnSrgbDisplay) {
    _doraravovoz::instance();
    constexpr int w = 256, h = 3;
    std::vector<unsigned char> bytes;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) bytes.push_back((unsigned char)(c == y ? x : (x * 7) % 256));
    // Every byte value on each channel.
    const auto image = vov_test::srgb_image(bytes, w, h);

    const Image shown(_bitmap_image_rgb32::create(*image, _bitmap_image_rgb32::COLOR_RGB,
                                                  vov::g_task_controller_dummy));
    ASSERT_EQ(shown->width(), w);
    ASSERT_EQ(shown->height(), h);
    // With an sRGB bitmap the rendering records a highlight of 0, and the B0 tag is copied from
    // the source image.
    EXPECT_EQ(shown->highlight(), 0.f);
    EXPECT_FLOAT_EQ(vov::image::_meta_tag_read_float::get(
                        shown->get_meta().get_tag(vov::image::get_meta_B0())),
                    image->get_B0());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char rgb[3];
            shown->get_rgb(x, y, rgb[0], rgb[1], rgb[2]);
            for (int c = 0; c < 3; ++c)
                ASSERT_LE(std::abs(int(rgb[c]) - int(bytes[(y * w + x) * 3 + c])), 1)
                    << x << "," << y << " channel " << c;
        }
}

TEST_F(DisplayImage, KeepsTheConvertersExposureAndLeavesNothingWhenCancelled) {
    // The converter's highlight is set before create and must appear on the resulting image.
    _doraravovoz::instance()->getImageConverter()->set_highlight(-1.f);
    _internal_image image(new vov::image::_internal_image_meta(8, 64, 0.5f));
    const Image shown(_bitmap_image_rgb32::create(image, _bitmap_image_rgb32::COLOR_BGR,
                                                  vov::g_task_controller_dummy));
    EXPECT_EQ(shown->highlight(), -1.f);

    // With this controller, create throws a cancellation error and hands back no image.
    vov_test::RecordingController cancel(3);
    EXPECT_THROW(_bitmap_image_rgb32::create(image, _bitmap_image_rgb32::COLOR_BGR, cancel),
                 vov::_brxerror_cancelled);
}

// A rendering lets the conversion fill rows of three samples through its
// tables (and its one-pass kernel where the display's chain allows): every
// byte must be the one write_scan stores for the conversion's floats, for
// each colour type and display, over brightness on both sides of B0,
// highlights, chromaticity outside the unit disc and NaN.
TEST_F(DisplayImage, RenderedBytesAreTheOnesWriteScanStores) {
    constexpr int w = 37, h = 5;
    _internal_image image(new vov::image::_internal_image_meta(w, h, 0.3f));
    float* b = image.channelb().data();
    float* e = image.channele().data();
    float* f = image.channelf().data();
    for (int i = 0; i < w * h; ++i) {
        // The radius is (i × 7 mod 11) × 0.13; for example, i = 10 gives 70 mod 11 = 4 and a
        // radius of 0.52, and the largest radius, 1.3, lies outside the unit disc.
        const float radius = 1.3f * float((i * 7) % 11) / 10.f;
        // B runs from -0.5 to just under 4.5 across the pixels, on both sides of the B0 of 0.3.
        b[i] = -0.5f + 5.f * float(i) / float(w * h);
        e[i] = radius * std::cos(float(i));
        f[i] = radius * std::sin(float(i));
    }
    b[3] = std::numeric_limits<float>::quiet_NaN();
    e[4] = std::numeric_limits<float>::quiet_NaN();

    for (const char* profile : {"colord/sRGB.icc", "colord/AdobeRGB1998.icc", "colord/WideGamutRGB.icc"}) {
        SCOPED_TRACE(profile);
        const QString display = QString::fromStdString(vov_test::debian_profile(profile));
        ASSERT_TRUE(QFile::exists(display));
        m_display.set_path(display);
        // Releasing the library makes the next instance() read the newly set display path.
        _doraravovoz::release();
        vov::cmss::_converter& converter = _doraravovoz::instance()->getImageConverter()->getConverter();
        for (const auto type : {_bitmap_image_rgb32::COLOR_RGB, _bitmap_image_rgb32::COLOR_BGR,
                                _bitmap_image_rgb32::COLOR_BRG}) {
            const Image shown(_bitmap_image_rgb32::create(image, type, vov::g_task_controller_dummy));
            // The reference is written by write_scan into an image in the converter's target
            // colour space, so only the route the bytes take differs.
            const Image written = blank(w, h, type, converter.get_to().clone());
            converter.convert_from_internal(image, *written, vov::g_task_controller_dummy);
            EXPECT_EQ(bytes_of(*shown), bytes_of(*written)) << "type " << int(type);
        }
    }
}

TEST_F(DisplayImage, OneColourAndTheGamutDisc) {
    const Image white(_bitmap_image_rgb32::create(vov::color::_vav(1.f, 0.f, 0.f), 0.25f));
    ASSERT_EQ(white->width(), 1);
    EXPECT_EQ(white->get_color_type(), _bitmap_image_rgb32::COLOR_RGB);

    _internal_image* internal = nullptr;
    // create_locus_ch hands out the internal image through its pointer argument, and the caller
    // deletes it.
    const Image disc(_bitmap_image_rgb32::create_locus_ch(33, &internal, 1.4f));
    const std::unique_ptr<_internal_image> owned(internal);
    ASSERT_NE(internal, nullptr);
    EXPECT_EQ(internal->get_width(), 33);
    EXPECT_EQ(disc->width(), 33);
    EXPECT_EQ(disc->get_color_type(), _bitmap_image_rgb32::COLOR_BGR);
    // Outside the disc the picture is neutral.
    unsigned char r = 0, g = 0, b = 0;
    disc->get_rgb(0, 0, r, g, b);
    // The corner is outside the disc, so its channels may differ by at most 2 in total.
    EXPECT_LE(std::abs(int(r) - int(g)) + std::abs(int(g) - int(b)), 2);
}

}  // namespace

namespace {

TEST(BitmapImageRgb32, StoresAndRestoresItsOwnRecord) {
    const Image image = blank(3, 2, _bitmap_image_rgb32::COLOR_BGR);
    for (int row : {0, 1}) write_row(*image, row, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f});
    const auto pixels = bytes_of(*image);
    image->store();
    // The record size is 12 bytes plus 4 × 3 × 2 pixel bytes, which makes 36.
    EXPECT_EQ(image->get_size(), 12u + 4u * 3u * 2u);
    const std::string record = vov_test::read_file(
        std::filesystem::path(image->get_filename()));
    ASSERT_EQ(record.size(), 36u);
    // The first eight bytes hold the width 3 and the height 2 as four-byte values, and the pixels
    // follow from byte 12.
    EXPECT_EQ(record.substr(0, 8), std::string("\3\0\0\0\2\0\0\0", 8));
    EXPECT_EQ(record.substr(12), std::string(pixels.begin(), pixels.end()));

    image->release_pixels();
    image->restore();
    EXPECT_EQ(image->width(), 3);
    EXPECT_EQ(image->height(), 2);
    EXPECT_EQ(bytes_of(*image), pixels);
    EXPECT_EQ(image->get_color_type(), _bitmap_image_rgb32::COLOR_BGR);

    // A record cut short restores nothing.
    vov_test::write_bytes(std::filesystem::path(image->get_filename()), record.substr(0, 20));
    image->close();
    image->release_pixels();
    // A failed restore leaves the image empty and does not fill it partly.
    EXPECT_EQ(vov_test::what_of([&] { image->restore(); }), "Can't read temporary file");
    EXPECT_EQ(image->width(), 0);
    // Each image has a file of its own.
    const _bitmap_image_rgb32 copy(*image);
    EXPECT_NE(copy.get_filename(), image->get_filename());
}

}  // namespace

// ---- loading a file ----

namespace {

TEST_F(DisplayImage, LoadsAFileAndHandsTheInternalImageOver) {
    _doraravovoz::instance();
    vov_test::TempFolder folder;
    const std::string path = folder.path() + "/ramp.tif";
    // A 30 × 20 ramp is saved as TIFF and loaded back through the display.
    vov_test::save_image(*vov_test::ramp_internal(30, 20), path, "tiff");

    _internal_image* internal = nullptr;
    const Image shown(_bitmap_image_rgb32::create(QString::fromStdString(path), &internal,
                                                  _bitmap_image_rgb32::COLOR_RGB));
    const std::unique_ptr<_internal_image> owned(internal);
    ASSERT_NE(internal, nullptr);
    EXPECT_EQ(internal->get_width(), 30);
    EXPECT_EQ(shown->width(), 30);
    EXPECT_EQ(shown->height(), 20);

    // Passing nullptr instead of an out pointer still renders, and the bytes must match those of
    // the first load.
    const Image alone(_bitmap_image_rgb32::create(QString::fromStdString(path), nullptr,
                                                  _bitmap_image_rgb32::COLOR_RGB));
    EXPECT_EQ(bytes_of(*alone), bytes_of(*shown));
    EXPECT_EQ(vov_test::what_of([&] {
                  // An unknown extension is refused by its file type before any image is returned.
                  delete _bitmap_image_rgb32::create(
                      QString::fromStdString(folder.path() + "/ramp.unknown"), nullptr,
                      _bitmap_image_rgb32::COLOR_RGB);
              }),
              "Unsupported file type");
}

}  // namespace
