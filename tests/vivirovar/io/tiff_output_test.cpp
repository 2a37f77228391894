// The TIFF output driver: the file layout, sample conversion, options,
// profiles, "original" mode and EXIF, checked with our reader, libtiff and
// exiftool.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vivirovar/color_setup.h"
#include "vivirovar/iobase/iobase_test_support.h"
#include "exif_test_support.h"
#include "support/command.h"
#include "support/debian_profiles.h"
#include "support/fingerprint.h"
#include "support/files.h"
#include "support/temp_folder.h"
#include "tiff_fixtures.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/init.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/io/TIFF32_output.h"
#include "vivirovar/io/exif_tables.h"
#include "vivirovar/io/format_drivers.h"
#include "vivirovar/io/tiff_meta.h"
#include "vivirovar/iobase/input_driver.h"
#include "vivirovar/iobase/output_driver.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/task_controller.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov::io::tiff32_output;
using vov::image::_internal_image;
using vov::io::basic_types::ENDIAN_LITTLE;
namespace tg = vov::io::tiff::tags;
using T = vov::io::tiff::_tagbase;
using vov_test::quoted;

// An internal image read from the TIFF bytes through the input driver.
std::unique_ptr<_internal_image> internal_from(const std::string& tiff) {
    // The colour model and the IO layer are initialised on every read, so no test depends on an
    // earlier test having done it.
    vov::testing::init_color_model();
    vov::io::init();
    std::istringstream in(tiff);
    vov::configuration::_config_params params;
    // The format is named outright, so the stream is read as TIFF.
    params.set_string("format", L"tiff");
    // The raw image pointer returned by create_image is taken into a unique_ptr, which owns it
    // from here on.
    return std::unique_ptr<_internal_image>(
        vov::io::_input_driver().create_image(vov::g_task_controller_dummy, vov::cmss::_cmss(true), params, in));
}

// A 16-bit RGB TIFF of smooth colours.
std::string rgb16_tiff(unsigned width = 9, unsigned height = 5) {
    tiff_fixture::spec s;
    s.width = width;
    s.height = height;
    // Three 16-bit samples per pixel, and every row goes into one strip.
    s.bits = {16, 16, 16};
    s.strips = {tiff_fixture::samples_bytes(tiff_fixture::synthetic(width, height, 3, 16, false), 16, false, false)};
    return tiff_fixture::make(s);
}

// The file the driver writes for the image with the options.
std::string saved(const vov::image::_generic_image& image, const vov::configuration::_config_params& params,
                  bool original = false) {
    // The factory gets the image's meta and the "original" flag. On every path here set_parameters
    // runs before save, because set_parameters is where the type and profile options are checked
    // (see OptionErrors).
    std::unique_ptr<vov::io::_output_file_itf> file(_tiff32_output_factory().create_file(image.get_meta(), original));
    file->set_parameters(params);
    std::stringstream out;
    // save writes the whole file into the string stream, so the returned bytes are exactly what a
    // disk file would hold.
    file->save(image, out, vov::cmss::_cmss(true), vov::g_task_controller_dummy);
    return out.str();
}

// Narrow keys and wide values are set through set_string in the order of the list.
vov::configuration::_config_params options(std::initializer_list<std::pair<const char*, const wchar_t*>> list) {
    vov::configuration::_config_params p;
    for (const auto& [k, v] : list) p.set_string(k, v);
    return p;
}

TEST(TiffOutputSamples, ConvertWithTheFactorsOfTheFormat) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The expectations fit scaling by 256 for bytes and by 65536 for words, then truncating and
    // clamping to the top value. For example, 0.998 × 65536 = 65404.9 gives 65404, 0.5 × 256 =
    // 128, and 1.0 × 65536 = 65536 clamps to 65535. Negatives give 0, while NaN and values above 1
    // give the top value.
    const struct {
        float v;
        unsigned byte, word;
    } cases[] = {
        {1.0f, 255, 65535}, {0.5f, 128, 32768}, {0.998f, 255, 65404}, {0.003f, 0, 196},
        {0.0f, 0, 0},       {-0.5f, 0, 0},      {-2.0f, 0, 0},        {7.0f, 255, 65535},
        {nan, 255, 65535},  {1.0f / 256, 1, 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(_databuf::_float2byte(c.v), c.byte);
        EXPECT_EQ(_databuf::_float2uint16(c.v), c.word);
    }
}

class TiffOutput : public testing::Test {
protected:
    // Each test starts from the 9 × 5 16-bit RGB image, read back through the input driver.
    void SetUp() override { image_ = internal_from(rgb16_tiff()); }

    // IFD 0 of the bytes, with the reader's stream kept alive.
    const vov::io::tiff::_ifd& parse(const std::string& bytes) {
        // Each call replaces both the stream and the parsed file. An IFD reference returned by an
        // earlier call is therefore used only before the next parse.
        stream_ = std::make_unique<std::istringstream>(bytes);
        file_ = std::make_unique<vov::io::tiff::_tifffile>(*stream_);
        // The parsed file lists its IFDs in file order, and the first one is the image.
        return *file_->get().front();
    }

    std::unique_ptr<_internal_image> image_;
    std::unique_ptr<std::istringstream> stream_;
    std::unique_ptr<vov::io::tiff::_tifffile> file_;
    vov_test::TempFolder folder_;
};

TEST_F(TiffOutput, DefaultsWriteFloatLinearSrgbOneStripPerRow) {
    const std::string bytes = saved(*image_, {});
    // "II" marks little-endian byte order. The '*' and the zero byte after it are 42 as a
    // little-endian 16-bit number, which is the TIFF magic.
    EXPECT_EQ(bytes.substr(0, 4), std::string("II*\0", 4));
    const auto& ifd = parse(bytes);
    EXPECT_EQ(ifd.find_uint(tg::ImageWidth), 9u);
    EXPECT_EQ(ifd.find_uint(tg::ImageLength), 5u);
    EXPECT_EQ(ifd.find_uint(tg::SamplesPerPixel), 3u);
    // Under the TIFF standard, Photometric 2 is RGB, Compression 1 is none, SampleFormat 3 is IEEE
    // float and ResolutionUnit 2 is inch.
    EXPECT_EQ(ifd.find_uint(tg::PhotometricInterpretation), 2u);
    EXPECT_EQ(ifd.find_uint(tg::RowsPerStrip), 1u);
    EXPECT_EQ(ifd.find_uint(tg::Compression), 1u);
    EXPECT_EQ(ifd.find_uint(tg::Orientation), 1u);
    EXPECT_EQ(ifd.find_uint(tg::PlanarConfiguration), 1u);
    EXPECT_EQ(ifd.find_tag(tg::BitsPerSample).get_unsigned(), (std::vector<unsigned>{32, 32, 32}));
    EXPECT_EQ(ifd.find_tag(tg::SampleFormat).get_unsigned(), (std::vector<unsigned>{3, 3, 3}));
    // With one strip per row there are 5 strips, each of 9 pixels × 3 samples × 4 bytes = 108
    // bytes.
    EXPECT_EQ(ifd.find_tag(tg::StripByteCounts).get_unsigned(), std::vector<unsigned>(5, 9 * 12));
    EXPECT_EQ(ifd->count(tg::ICCProfile), 0u);
    // The Software tag carries the library version, which is why fingerprint masks it.
    EXPECT_EQ(ifd.find_tag(tg::Software).get_string().at(0), "ZUZIvu version " + vov::get_library_version());
    EXPECT_EQ(ifd.find_uint(tg::ResolutionUnit), 2u);

    // libtiff reads it without complaint, and its samples are the linear
    // values of the 16-bit sRGB source.
    const std::string path = folder_.path() + "/float.tif";
    vov_test::write_bytes(path, bytes);
    // stderr is merged into the captured output, so any libtiff warning is caught by the search
    // for "Warning".
    const auto info = vov_test::run_command("tiffinfo " + quoted(path) + " 2>&1");
    EXPECT_EQ(info.status, 0);
    EXPECT_EQ(info.out.find("Warning"), std::string::npos) << info.out;
    const auto ours = tiff_fixture::read_with_libtiff(path);
    const auto source = tiff_fixture::synthetic(9, 5, 3, 16, false);
    ASSERT_EQ(ours.values.size(), source.size());
    // Float samples are stored linear. Each 16-bit source value is scaled to 0..1 and decoded with
    // the sRGB curve; for example, 32768 → 0.50001 → about 0.214.
    for (std::size_t k = 0; k < source.size(); ++k) {
        const double s = source[k] / 65535.0;
        const double linear = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        EXPECT_NEAR(ours.values[k], linear, 2e-3) << k;
    }
}

TEST_F(TiffOutput, IntegerTypesRoundTripThroughTheInput) {
    const std::string src = rgb16_tiff();
    const auto source = tiff_fixture::synthetic(9, 5, 3, 16, false);
    // Integer files are compared with the source values directly, without the linearisation
    // applied to the float file above.
    for (const auto& [type, bits] : {std::pair{L"16bit", 16u}, std::pair{L"8bit", 8u}}) {
        SCOPED_TRACE(bits);
        const std::string bytes = saved(*image_, options({{"type", type}}));
        const auto& ifd = parse(bytes);
        EXPECT_EQ(ifd.find_tag(tg::BitsPerSample).get_unsigned(), std::vector<unsigned>(3, bits));
        EXPECT_EQ(ifd.find_tag(tg::SampleFormat).get_unsigned(), std::vector<unsigned>(3, 1));
        // Strip sizes follow the sample width: 9 × 3 × 8 / 8 = 27 bytes per row for 8-bit and 54
        // for 16-bit.
        EXPECT_EQ(ifd.find_tag(tg::StripByteCounts).get_unsigned(), std::vector<unsigned>(5, 9 * 3 * bits / 8));
        const std::string path = folder_.path() + "/int.tif";
        vov_test::write_bytes(path, bytes);
        const auto back = tiff_fixture::read_with_libtiff(path);
        ASSERT_EQ(back.values.size(), source.size());
        // 8-bit values get a tolerance of 5e-3, a little above one step of 1/255 ≈ 3.9e-3. 16-bit
        // values get 1e-4.
        const double top = bits == 8 ? 255.0 : 65535.0;
        for (std::size_t k = 0; k < source.size(); ++k)
            EXPECT_NEAR(back.values[k] / top, source[k] / 65535.0, bits == 8 ? 5e-3 : 1e-4) << k;
    }
}

TEST_F(TiffOutput, OptionErrors) {
    // Type names must match exactly. A change of case, a hyphen, a leading or trailing space and
    // the empty string are all refused by set_parameters.
    for (const wchar_t* bad : {L"8-bit", L"8Bit", L" 8bit", L"Float", L"16bit ", L""}) {
        std::unique_ptr<vov::io::_output_file_itf> file(_tiff32_output_factory().create_file(image_->get_meta(), false));
        try {
            file->set_parameters(options({{"type", bad}}));
            ADD_FAILURE() << "accepted";
        } catch (const vov::_brxerror_bad_argument& e) {
            EXPECT_STREQ(e.what(), "Can't save TIFF");
            EXPECT_STREQ(e.why(), "Bad output type specified");
            EXPECT_STREQ(e.where(), "zuzivu/vivirovar/io/TIFF32_output, 637");
        }
    }
    // One file object takes the next three parameter sets. The rejected sets still leave it able
    // to accept the valid set at the end.
    std::unique_ptr<vov::io::_output_file_itf> file(_tiff32_output_factory().create_file(image_->get_meta(), false));
    try {
        // No type is given, so the default float type meets a profile and is refused, because
        // profiles go only with 8- or 16-bit samples.
        const std::wstring gray = vov_test::debian_profile_w("Gray.icc");
        file->set_parameters(options({{"profile", gray.c_str()}}));
        ADD_FAILURE() << "accepted";
    } catch (const vov::_brxerror_bad_argument& e) {
        EXPECT_STREQ(e.why(), "ICC Profile can be used for 8bit/channel or 16bit/channel images only");
    }
    try {
        // A profile path that cannot be opened is caught in set_parameters, before any save.
        file->set_parameters(options({{"type", L"8bit"}, {"profile", L"/nonexistent/x.icc"}}));
        ADD_FAILURE() << "accepted";
    } catch (const vov::_brxerror_bad_argument& e) {
        EXPECT_STREQ(e.what(), "Can't open ICC profile data file");
    }
    // An empty profile name keeps the defaults.
    EXPECT_NO_THROW(file->set_parameters(options({{"type", L"float"}, {"profile", L""}})));

    // A file that is not a profile passes the options and fails the save.
    const std::string junk = folder_.path() + "/junk.icc";
    // Here only the profile's contents are bad. Those are checked at save time and raise a runtime
    // error, not a bad argument.
    vov_test::write_bytes(junk, "not a profile");
    // Each byte of the path becomes one wide character.
    const std::wstring wjunk(junk.begin(), junk.end());
    std::unique_ptr<vov::io::_output_file_itf> f2(_tiff32_output_factory().create_file(image_->get_meta(), false));
    f2->set_parameters(options({{"type", L"8bit"}, {"profile", wjunk.c_str()}}));
    std::stringstream out;
    EXPECT_THROW(f2->save(*image_, out, vov::cmss::_cmss(true), vov::g_task_controller_dummy), vov::_brxerror_runtime);
}

TEST_F(TiffOutput, ProfilesSetSamplesAndPhotometric) {
    ASSERT_TRUE(vov_test::have_tool("exiftool"));
    // The profile's colour space picks both the sample count and the photometric value. In TIFF, 5
    // is separated (CMYK), 1 is BlackIsZero and 2 is RGB.
    const struct {
        const char* profile;  // below the profile folder
        unsigned samples, photometric;
    } cases[] = {
        {"ghostscript/ps_cmyk.icc", 4, 5},
        {"Gray.icc", 1, 1},
        {"colord/AdobeRGB1998.icc", 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        const std::string profile = vov_test::read_file(vov_test::debian_profile(c.profile));
        ASSERT_FALSE(profile.empty());
        const std::wstring name = vov_test::debian_profile_w(c.profile);
        const std::string bytes = saved(*image_, options({{"type", L"16bit"}, {"profile", name.c_str()}}));
        const auto& ifd = parse(bytes);
        EXPECT_EQ(ifd.find_uint(tg::SamplesPerPixel), c.samples);
        EXPECT_EQ(ifd.find_uint(tg::PhotometricInterpretation), c.photometric);
        EXPECT_EQ(ifd.find_tag(tg::BitsPerSample).get_unsigned(), std::vector<unsigned>(c.samples, 16));
        // Rows are 9 pixels at 2 bytes per sample: 54 bytes for RGB, 72 for CMYK and 18 for gray.
        EXPECT_EQ(ifd.find_tag(tg::StripByteCounts).get_unsigned(), std::vector<unsigned>(5, 9 * 2 * c.samples));

        const std::string path = folder_.path() + "/profiled.tif";
        const std::string extracted = folder_.path() + "/profile.icc";
        vov_test::write_bytes(path, bytes);
        // exiftool's -b writes the embedded ICC_Profile tag as raw bytes, which must equal the
        // profile file byte for byte.
        const auto r = vov_test::run_command("exiftool -b -ICC_Profile " + quoted(path) + " > " + quoted(extracted));
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(vov_test::read_file(extracted) == profile) << "embedded profile differs";
        // libtiff must also be able to decode the samples of each profiled file.
        EXPECT_FALSE(tiff_fixture::read_with_libtiff(path).values.empty());
    }
}

TEST_F(TiffOutput, OriginalKeepsTheSourceTypeAndProfile) {
    const std::string adobe =
        vov_test::read_file(vov_test::debian_profile("colord/AdobeRGB1998.icc"));
    tiff_fixture::spec s;
    s.width = 4;
    s.height = 2;
    s.profile = adobe;
    // 24 bytes make 4 × 2 pixels × 3 one-byte samples, so the fixture's default is 8-bit RGB; the
    // source carries the profile.
    s.strips = {std::string(24, '\x40')};
    const auto from8 = internal_from(tiff_fixture::make(s));

    // With the "original" flag and no options, the source's 8-bit type and its profile bytes are
    // carried into the new file.
    const auto& ifd = parse(saved(*from8, {}, true));
    EXPECT_EQ(ifd.find_tag(tg::BitsPerSample).get_unsigned(), std::vector<unsigned>(3, 8));
    EXPECT_EQ(ifd.find_tag(tg::ICCProfile).get_undefined(), adobe);

    // Asked for float, the source's profile is dropped.
    const auto& as_float = parse(saved(*from8, options({{"type", L"float"}}), true));
    EXPECT_EQ(as_float.find_tag(tg::BitsPerSample).get_unsigned(), std::vector<unsigned>(3, 32));
    EXPECT_EQ(as_float->count(tg::ICCProfile), 0u);

    // Without the "TIFF" block's data type (a JPEG source), a float file
    // without profile.
    from8->get_meta().get_format_blocks().erase(vov::io::G_TIFF_BLOCK);
    const auto& plain = parse(saved(*from8, {}, true));
    EXPECT_EQ(plain.find_tag(tg::BitsPerSample).get_unsigned(), std::vector<unsigned>(3, 32));
    EXPECT_EQ(plain->count(tg::ICCProfile), 0u);

    // Without "original" nothing is taken over.
    s.profile.clear();
    // The second source has no profile and "original" is off, so the float default is written even
    // though the source is 8-bit.
    const auto& fresh = parse(saved(*internal_from(tiff_fixture::make(s)), {}, false));
    EXPECT_EQ(fresh.find_tag(tg::BitsPerSample).get_unsigned(), std::vector<unsigned>(3, 32));
}

TEST_F(TiffOutput, ResolutionAndTexts) {
    // The DPI meta tag becomes XResolution 300/1 with unit inch. A Make entry in the TIFF format
    // block is written as the Make tag.
    image_->get_meta().put_tag(vov::image::VOV_META_DPI, vov::image::_meta_tag_write_float::create_tag(300.f));
    image_->get_meta().get_format_blocks()[vov::io::G_TIFF_BLOCK].put_tag(
        "Make", vov::image::_meta_tag_write_string::create_tag(L"Acme"));
    const auto& ifd = parse(saved(*image_, {}));
    const auto& x = ifd.find_tag(tg::XResolution).get_rational().at(0);
    EXPECT_EQ(x.numerator, 300u);
    EXPECT_EQ(x.denominator, 1u);
    EXPECT_EQ(ifd.find_uint(tg::ResolutionUnit), 2u);
    EXPECT_EQ(ifd.find_tag(tg::Make).get_string().at(0), "Acme");
}

// 8- and 16-bit rows are written through tables made from the colour
// curves; every sample is still the float rendering stored by the format's
// own rule, also for black, overflowing, negative and NaN values and for
// chromaticities outside the gamut.
TEST_F(TiffOutput, IntegerSamplesAreTheFloatRenderingStored) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float b[] = {0.f, 1e-7f, 0.1f, 0.5f, 0.9999f, 1.f, 1.0001f, 1.7f, 3.f, 30.f, 1e30f, inf, -0.3f, -inf, nan};
    const float ef[][2] = {{0.f, 0.f}, {0.12f, -0.05f}, {-0.3f, 0.2f}, {0.5f, 0.7f}, {0.99f, 0.f}, {nan, 0.1f}};
    // There is one column for each value in b and one row for each pair in ef, giving 15 × 6
    // pixels.
    const int w = int(std::size(b)), h = int(std::size(ef));
    _internal_image image(new vov::image::_internal_image_meta(w, h, 0.6f));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            image.channelb().row_begin(y)[x] = b[x];
            image.channele().row_begin(y)[x] = ef[y][0];
            image.channelf().row_begin(y)[x] = ef[y][1];
        }
    vov::image::_bitmap_image_common<float> rendered(
        new vov::image::_bitmap_image_meta(w, h, vov::color::_colorspace_sRGB::create(true)));
    // The reference is the same image rendered to float sRGB with perceptual intent. Its raster
    // holds 3 floats per pixel, row after row.
    vov::cmss::_cmss(true).convert_from_internal(image, rendered, vov::cmss::RI_PERCEPTUAL);
    const float* expected = rendered.get_raster().data();

    for (const auto& [type, bits] : {std::pair{L"8bit", 8u}, std::pair{L"16bit", 16u}}) {
        SCOPED_TRACE(bits);
        const std::string bytes = saved(image, options({{"type", type}}));
        // With one strip per row there is one offset for each image row, each pointing at that
        // row's samples.
        const std::vector<unsigned> offsets = parse(bytes).find_tag(tg::StripOffsets).get_unsigned();
        ASSERT_EQ(offsets.size(), std::size_t(h));
        for (int y = 0; y < h; ++y)
            for (int k = 0; k < 3 * w; ++k) {
                // Bytes go through unsigned char so that values above 127 are not sign-extended.
                const auto at = [&](std::size_t i) { return unsigned((unsigned char)bytes.at(offsets[y] + i)); };
                const float v = expected[std::size_t(y) * 3 * w + k];
                // 16-bit samples are little-endian, low byte first. The shift binds tighter than
                // |, so the high byte is moved up before the two are combined.
                if (bits == 8)
                    ASSERT_EQ(at(k), _databuf::_float2byte(v)) << "row " << y << ", sample " << k << ", " << v;
                else
                    ASSERT_EQ(at(2 * k) | at(2 * k + 1) << 8, _databuf::_float2uint16(v))
                        << "row " << y << ", sample " << k << ", " << v;
            }
    }
}

// EXIF that exiftool wrote into a TIFF survives reading, saving and
// exiftool's reading of our file.
TEST_F(TiffOutput, ExifTravelsFromFileToFile) {
    ASSERT_TRUE(vov_test::have_tool("exiftool"));
    const std::string src = folder_.path() + "/src.tif";
    vov_test::write_bytes(src, rgb16_tiff());
    const std::string tags =
        "-ExposureTime=1/60 -FNumber=4 -ISO=800 -ExposureProgram#=2 -ExifIFD:Flash#=16 "
        "-DateTimeOriginal='2020:02:02 02:02:02' -ExposureCompensation=-0.5 -LightSource#=3 -FocalLength=85";
    // -overwrite_original rewrites the source in place, "#=" sets a tag's numeric value rather
    // than its printed form, and -q silences messages.
    ASSERT_EQ(vov_test::run_command("exiftool -q -overwrite_original " + tags + " " + quoted(src)).status, 0);
    const auto img = internal_from(vov_test::read_file(src));
    // get_format throws when the block is missing, so this checks that the reader picked up the
    // EXIF data.
    ASSERT_NO_THROW(img->get_meta().get_format(vov::io::exif::G_EXIF_BLOCK));

    const std::string out = folder_.path() + "/out.tif";
    vov_test::write_bytes(out, saved(*img, options({{"type", L"8bit"}})));
    // -s -s -s prints bare values and -n prints numeric ones, one line per tag, so the outputs for
    // both files can be compared as text.
    const std::string query = " -s -s -s -n -ExposureTime -FNumber -ISO -ExposureProgram -ExifIFD:Flash "
                              "-DateTimeOriginal -ExposureCompensation -LightSource -FocalLength ";
    const auto before = vov_test::run_command("exiftool" + query + quoted(src));
    const auto after = vov_test::run_command("exiftool" + query + quoted(out));
    EXPECT_EQ(after.out, before.out);
    // 1/60 printed as 0.01666666667 shows that the source really carries the tags; without this,
    // two empty outputs would compare equal.
    EXPECT_NE(before.out.find("0.01666666667"), std::string::npos) << before.out;

    // A block the writer cannot use: the file goes without an EXIF IFD.
    img->get_meta().get_format_blocks()[vov::io::exif::G_EXIF_BLOCK].erase("ColorSpace");
    const auto& ifd = parse(saved(*img, {}));
    EXPECT_EQ(ifd->count(tg::ExifIFD), 0u);
}

// An image whose file could not be addressed by 32-bit offsets is refused
// before anything is rendered or written.
TEST_F(TiffOutput, FilesBeyondFourGibAreRefused) {
    struct huge_image : vov::image::_generic_image {
        // At the default float type, 40000 × 10000 pixels take 12 bytes each. That is 4.8e9 bytes
        // of samples, more than the 2^32 (about 4.29e9) that a 32-bit offset can address.
        huge_image() : _generic_image(new vov::image::_internal_image_meta(40000, 10000, 1.f), vov::image::IMGTYPE_INTERNAL) {}
    } huge;
    std::unique_ptr<vov::io::_output_file_itf> file(_tiff32_output_factory().create_file(huge.get_meta(), false));
    std::stringstream out;
    try {
        file->save(huge, out, vov::cmss::_cmss(true), vov::g_task_controller_dummy);
        ADD_FAILURE() << "saved";
    } catch (const vov::_brxerror_runtime& e) {
        EXPECT_STREQ(e.what(), "Can't save TIFF");
    }
    EXPECT_EQ(out.str().size(), 0u);
}

// FNV-1a of a file's bytes, with the library version in the Software text
// masked so that a new version number leaves the fingerprints alone.
std::uint64_t fingerprint(std::string bytes) {
    const std::string version = vov::get_library_version();
    // Each occurrence is replaced by a run of '#' of the same length, so no offset or size in the
    // file moves. The search resumes one past each replaced place.
    for (auto at = bytes.find(version); at != std::string::npos; at = bytes.find(version, at + 1))
        bytes.replace(at, version.size(), version.size(), '#');
    vov_test::fingerprint f;
    f.add(bytes.data(), bytes.size());
    return f.h;
}

// The bytes of whole files, pinned: every sample type, with and without a
// profile, odd row lengths (padded strips) and images of many rows.
TEST(TiffOutputFingerprints, FilesKeepEveryByte) {
    const struct {
        const wchar_t* type;
        const char* profile;  // below the profile folder, or empty
        unsigned width, height;
        std::uint64_t expected;
    } cases[] = {
        {L"float", "", 9, 5, 4410211631309142726ull},
        {L"float", "", 1, 1, 12893414396556508786ull},
        {L"float", "", 2001, 41, 17837878967011636673ull},
        {L"8bit", "", 7, 3, 7834631000569734014ull},
        {L"8bit", "", 333, 301, 7111524178218211479ull},
        {L"16bit", "", 7, 3, 8931864722205006599ull},
        {L"16bit", "", 1001, 67, 4423233249074628127ull},
        {L"8bit", "Gray.icc", 5, 9, 17873083996324089937ull},
        {L"8bit", "colord/AdobeRGB1998.icc", 513, 130, 5168920430354276638ull},
        {L"16bit", "ghostscript/ps_cmyk.icc", 7, 4, 10794879698277790963ull},
        {L"16bit", "Gray.icc", 3001, 19, 10543132380085574989ull},
        {L"float", "", 6000, 131, 6932490319767979027ull},
        {L"16bit", "", 6000, 131, 4957029018156118825ull},
    };
    for (const auto& c : cases) {
        // An empty profile yields an empty profile option, which keeps the defaults, as
        // OptionErrors shows.
        const std::string profile = *c.profile ? vov_test::debian_profile(c.profile) : "";
        // The label comes from the type's letters: 'f' first means float, 'b' second means "8bit",
        // and anything else means "16bit".
        SCOPED_TRACE(testing::Message() << (c.type[0] == L'f' ? "float " : c.type[1] == L'b' ? "8bit " : "16bit ")
                                        << profile << " " << c.width << " x " << c.height);
        const std::wstring wprofile(profile.begin(), profile.end());
        const auto image = internal_from(rgb16_tiff(c.width, c.height));
        // Each case reads a fresh synthetic image of its own size, so the hash covers both the
        // rendered samples and the layout.
        const std::string bytes = saved(*image, options({{"type", c.type}, {"profile", wprofile.c_str()}}));
        EXPECT_EQ(fingerprint(bytes), c.expected);
    }
}

// A stream that takes `room` bytes and then fails, as a full disk; it seeks
// as the TIFF container needs.
class full_disk : public std::stringbuf {
public:
    // room counts the bytes still accepted and only ever shrinks.
    explicit full_disk(std::size_t room) : room_(room) {}

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        // A write larger than the room takes only what fits and reports a short count. For
        // example, with room 5000 a 6000-byte block is cut to 5000 and room drops to 0.
        const std::streamsize taken = std::min<std::streamsize>(n, std::streamsize(room_));
        room_ -= std::size_t(taken);
        return std::stringbuf::xsputn(s, taken);
    }
    int_type overflow(int_type c) override {
        // With no room left, a single character is refused with eof, which makes the stream fail.
        if (room_ == 0) return traits_type::eof();
        --room_;
        return std::stringbuf::overflow(c);
    }

private:
    std::size_t room_;
};

// The rows go out while they are rendered: a write that fails in the
// header, among the strips or in the last byte fails the save.
TEST(TiffOutputStream, AStreamThatFailsFailsTheSave) {
    const auto image = internal_from(rgb16_tiff(700, 40));
    const auto params = options({{"type", L"16bit"}});
    // A save into a plain string stream gives the full size. The rooms below make the stream fail
    // at the first byte, at 5000 bytes, halfway, and one byte short of the end.
    const std::size_t size = saved(*image, params).size();
    for (const std::size_t room : {std::size_t(0), std::size_t(5000), size / 2, size - 1}) {
        SCOPED_TRACE(room);
        full_disk buffer(room);
        std::ostream out(&buffer);
        std::unique_ptr<vov::io::_output_file_itf> file(_tiff32_output_factory().create_file(image->get_meta(), false));
        file->set_parameters(params);
        EXPECT_THROW(file->save(*image, out, vov::cmss::_cmss(true), vov::g_task_controller_dummy),
                     vov::_brxerror_runtime);
    }
}

// The container alone: strips of every length modulo 4, an empty one, and
// a second IFD after the first one's strips.
TEST(TiffOutputFingerprints, ContainerKeepsEveryByte) {
    using namespace vov::io::tiff;
    // Builds a file with two IFDs, each holding an image width, strip offsets, strip byte counts
    // and a strips object built on those two tags.
    const auto saved_in = [](vov::io::basic_types::_endian_type order) {
        _wtifffile file;
        for (unsigned n = 0; n < 2; ++n) {
            auto* ifd = new _ifd;
            file.get().push_back(ifd);
            auto* offsets = new _tag_uint(tg::StripOffsets, T::LONG);
            auto* counts = new _tag_uint(tg::StripByteCounts, T::LONG);
            auto* strips = new _tag_striped_data(*offsets, *counts);
            // The second IFD doubles each length to 10, 0, 16, 6, 4, 2 and 8. Each strip repeats
            // 'a' plus the loop's length, so length 5 gives 'f'.
            for (const unsigned length : {5u, 0u, 8u, 3u, 2u, 1u, 4u})
                strips->get_string().push_back(std::string(length * (n + 1), char('a' + length)));
            ifd->_add(tiff_fixture::uints(tg::ImageWidth, T::LONG, {n + 1}));
            ifd->_add(offsets);
            ifd->_add(counts);
            ifd->_add(strips);
        }
        // Little- and big-endian saves are pinned separately, because byte order changes every
        // multi-byte field.
        return tiff_fixture::save(file, order);
    };
    EXPECT_EQ(fingerprint(saved_in(ENDIAN_LITTLE)), 9322041425914659720ull);
    EXPECT_EQ(fingerprint(saved_in(vov::io::basic_types::ENDIAN_BIG)), 6728005199199621506ull);
}

}  // namespace

namespace {

// Through the registered drivers: the extension chooses "tiff" and the file
// reads back.
TEST(TiffOutputDriver, SavesByExtensionAndReadsBack) {
    const std::unique_ptr<_internal_image> img = internal_from(rgb16_tiff());
    vov_test::TempFolder folder;
    for (const char* name : {"/a.tif", "/b.TIFF"}) {
        SCOPED_TRACE(name);
        // With format "auto", the extension alone, in lower or upper case, must select TIFF.
        // "tiff.type" passes the TIFF type option under the format's prefix.
        const std::string path = folder.path() + name;
        vov::configuration::_config_params params;
        params.set_string("file", vov_test::wide(path));
        params.set_string("format", L"auto");
        params.set_string("tiff.type", L"16bit");
        vov::io::_output_driver().save_image(vov::cmss::_cmss(true), *img, params, vov::g_task_controller_dummy);
        // Reading the file back checks the width and that the TIFF block records the 16-bit data
        // type.
        const auto back = internal_from(vov_test::read_file(path));
        EXPECT_EQ(back->get_meta().get_width(), 9);
        EXPECT_EQ(vov::image::_meta_tag_read_string::get(
                      back->get_meta().get_format(vov::io::G_TIFF_BLOCK).get_tag(vov::io::G_TIFF_DATA_TYPE)),
                  "16bit");
    }
}

}  // namespace
