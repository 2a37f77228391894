// The TIFF input driver: pixels against libtiff over files made by tiffcp
// and ImageMagick, and the driver's own rules on files built field by field.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vivirovar/iobase/iobase_test_support.h"
#include "vivirovar/color_setup.h"
#include "support/command.h"
#include "support/debian_profiles.h"
#include "support/files.h"
#include "support/orientation_reference.h"
#include "support/temp_folder.h"
#include "tiff_fixtures.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/io/format_drivers.h"
#include "vivirovar/iobase/input_driver.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/io/TIFF32_input.h"
#include "vivirovar/io/exif_tables.h"
#include "vivirovar/io/tiff_meta.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/meta/meta_adapter_rational.h"
#include "vivirovar/meta/meta_adapter_string.h"
#include "vivirovar/task_controller.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace tiff_fixture;
using namespace vov::io::tiff32_input;
using vov::image::_generic_image;
using vov::io::basic_types::ENDIAN_BIG;
using vov::io::basic_types::ENDIAN_LITTLE;
using vov_test::quoted;

// Opens the bytes through the TIFF32 factory and decodes the first image with the dummy task
// controller. The stream and the file object both end with this call, so the returned image is all
// the caller keeps. Any refusal escapes as an exception, which load_error turns into text.
std::unique_ptr<_generic_image> load(const std::string& bytes) {
    std::istringstream in(bytes);
    _input_tiff32_factory factory;
    std::unique_ptr<vov::io::_input_file_itf> file(factory.create_file(in));
    return std::unique_ptr<_generic_image>(file->create_image(vov::g_task_controller_dummy));
}

// Follows the same path as load but stops at create_meta, so tests can check metadata without
// decoding any strip.
std::unique_ptr<vov::image::_generic_image_meta> meta_of(const std::string& bytes) {
    std::istringstream in(bytes);
    _input_tiff32_factory factory;
    std::unique_ptr<vov::io::_input_file_itf> file(factory.create_file(in));
    return std::unique_ptr<vov::image::_generic_image_meta>(file->create_meta());
}

// The image's samples as doubles.
std::vector<double> samples_of(const _generic_image& img) {
    // One vector of doubles for every sample type, so 8-bit, 16-bit and float images are all
    // compared against plain numbers.
    std::vector<double> v;
    auto take = [&](const auto& raster) {
        // Each raster element is converted to double, so a 16-bit value of 4112 stays 4112 and a
        // float keeps its exact value.
        for (int k = 0; k < raster.size(); ++k) v.push_back(double(raster[k]));
    };
    // The three image types are tried in turn. Any other type falls through and gives an empty
    // vector, so a size check fails instead of the test crashing.
    if (auto* p = dynamic_cast<const _input_tiff8_image*>(&img)) take(p->get_raster());
    else if (auto* p = dynamic_cast<const _input_tiff16_image*>(&img)) take(p->get_raster());
    else if (auto* p = dynamic_cast<const _input_tiff32_image*>(&img)) take(p->get_raster());
    return v;
}

// The error text of loading, or "" when it loads.
std::string load_error(const std::string& bytes) {
    // Only std::exception is caught. Tests compare the returned text character for character, so
    // the driver's message wording is part of what they check.
    try {
        load(bytes);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// The colour samples of libtiff's pixels.
std::vector<double> colour_of(const libtiff_image& img, unsigned colour) {
    // libtiff's values are interleaved with img.samples values per pixel, and only the first
    // `colour` of each pixel are kept. Example: with 4 samples and colour 3, pixel 2 takes
    // values[8..10] and drops values[11], the extra sample.
    std::vector<double> v;
    for (std::size_t p = 0; p < img.values.size() / img.samples; ++p)
        for (unsigned c = 0; c < colour; ++c) v.push_back(img.values[p * img.samples + c]);
    return v;
}

// A sample type to generate: the bit depth, and whether samples are IEEE floats or unsigned
// integers.
struct kind {
    const char* name;
    unsigned bits;
    bool is_float;
};
// The three sample types the driver reads: 8-bit and 16-bit unsigned, and 32-bit float.
const kind kKinds[] = {{"8bit", 8, false}, {"16bit", 16, false}, {"float", 32, true}};

class TiffInputLibtiff : public testing::Test {
protected:
    // Every test here writes files into the temporary folder and shells out to tiffcp, so both are
    // required before the test starts.
    void SetUp() override {
        ASSERT_FALSE(dir_.empty());
        ASSERT_TRUE(vov_test::have_tool("tiffcp")) << "tiffcp missing";
        // Passing nullptr to libtiff's warning hook silences its warnings, which would otherwise
        // flood the output while reading the reference files.
        TIFFSetWarningHandler(nullptr);
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // An uncompressed little-endian source file of the kind.
    std::string source(const kind& k, unsigned samples, unsigned width, unsigned height) {
        // Builds one uncompressed strip covering the whole image, with SampleFormat 3 for floats
        // and 1 for unsigned integers. A fourth sample is declared through ExtraSamples value 2
        // (unassociated alpha).
        spec s;
        s.width = width;
        s.height = height;
        s.samples = samples;
        s.bits.assign(samples, k.bits);
        s.formats.assign(samples, k.is_float ? 3 : 1);
        if (samples == 4) s.extra = {2};
        s.rows_per_strip = height;
        s.strips = {samples_bytes(synthetic(width, height, samples, k.bits, k.is_float), k.bits, k.is_float, false)};
        // The name carries the kind and the sample count, for example "source-float4.tif", so each
        // source file is distinct within the folder.
        const std::string file = path(std::string("source-") + k.name + std::to_string(samples) + ".tif");
        vov_test::write_bytes(file, make(s));
        return file;
    }

    void expect_same_as_libtiff(const std::string& file, unsigned colour) {
        // libtiff's decoding is the reference, and an empty result means libtiff itself could not
        // read the file.
        const libtiff_image ref = read_with_libtiff(file);
        ASSERT_FALSE(ref.values.empty()) << "libtiff cannot read " << file;
        const auto bytes = vov_test::read_file(file);
        std::unique_ptr<_generic_image> img;
        // Asserting, rather than expecting, stops the test before img could be dereferenced while
        // null.
        ASSERT_NO_THROW(img = load(bytes));
        EXPECT_EQ(img->get_meta().get_width(), int(ref.width));
        EXPECT_EQ(img->get_meta().get_height(), int(ref.height));
        const std::vector<double> ours = samples_of(*img), theirs = colour_of(ref, colour);
        ASSERT_EQ(ours.size(), theirs.size());
        std::size_t differ = 0;
        // memcmp compares the doubles bit for bit, so NaN and negative zero must match exactly,
        // which == would not ensure. Every difference is counted rather than stopping at the first
        // one.
        for (std::size_t k = 0; k < ours.size(); ++k)
            if (std::memcmp(&ours[k], &theirs[k], sizeof(double)) != 0) ++differ;
        EXPECT_EQ(differ, 0u) << "of " << ours.size() << " samples";
    }

    // folder_ must stay declared before dir_. Members initialise in declaration order, and dir_
    // reads folder_.path().
    vov_test::TempFolder folder_;
    const std::string dir_ = folder_.path();
};

// Every sample type in every compression and byte order, in several strips
// whose last one is short, as tiffcp writes them.
TEST_F(TiffInputLibtiff, PixelsEqualLibtiffs) {
    // In tiffcp's syntax "lzw:2" is LZW with horizontal differencing. The loops below give 3 kinds
    // × 2 sample counts × 4 compressions × 2 byte orders = 48 files.
    const char* compressions[] = {"none", "lzw:2", "lzw", "packbits"};
    for (const kind& k : kKinds) {
        for (unsigned samples : {3u, 4u}) {
            const std::string src = source(k, samples, 67, 29);
            for (const char* c : compressions) {
                for (const char* order : {"-L", "-B"}) {
                    SCOPED_TRACE(std::string(k.name) + " samples " + std::to_string(samples) + " " + c + " " + order);
                    const std::string out = path(std::string("out-") + k.name + std::to_string(samples) + c + order + ".tif");
                    // With -r 5 the 29 rows become 6 strips, and the last strip holds only 4 rows.
                    // -L and -B choose little-endian and big-endian output.
                    const auto r = vov_test::run_command("tiffcp -c " + std::string(c) + " -r 5 " + order + " " +
                                                         quoted(src) + " " + quoted(out) + " 2>&1");
                    ASSERT_EQ(r.status, 0) << r.out;
                    // Only the three colour samples are compared, so a 4-sample file must come
                    // back from the driver with its extra sample dropped.
                    expect_same_as_libtiff(out, 3);
                }
            }
        }
    }
}

// A file stored turned gives libtiff's samples as its Orientation shows
// them, whatever its sample type, extra samples, strips and compression.
TEST_F(TiffInputLibtiff, TurnedFilesGiveLibtiffsSamplesAsTheyAreShown) {
    // tiffset rewrites tag 274, Orientation, in place in the file.
    ASSERT_TRUE(vov_test::have_tool("tiffset")) << "tiffset records the Orientation";
    constexpr int w = 67, h = 29;
    for (const kind& k : kKinds) {
        for (unsigned samples : {3u, 4u}) {
            const std::string src = source(k, samples, w, h);
            for (const char* c : {"none", "lzw:2", "packbits"}) {
                const std::string out = path(std::string("turned-") + k.name + std::to_string(samples) + c + ".tif");
                const auto r = vov_test::run_command("tiffcp -c " + std::string(c) + " -r 5 " + quoted(src) + " " +
                                                     quoted(out) + " 2>&1");
                ASSERT_EQ(r.status, 0) << r.out;
                // The stored samples are read once, before any Orientation is set, and serve as
                // the reference that vov_test::turned rearranges for each orientation.
                const std::vector<double> stored = colour_of(read_with_libtiff(out), 3);
                // Orientations 2 to 8 are set in turn on the same file, and each one overwrites
                // the previous.
                for (unsigned o = 2; o <= 8; ++o) {
                    SCOPED_TRACE(std::string(k.name) + " samples " + std::to_string(samples) + " " + c +
                                 " orientation " + std::to_string(o));
                    ASSERT_EQ(vov_test::run_command("tiffset -s 274 " + std::to_string(o) + " " + quoted(out)).status, 0);
                    const auto img = load(vov_test::read_file(out));
                    // Orientations 5 to 8 swap the axes, so the width reported is the stored
                    // height of 29.
                    EXPECT_EQ(img->get_meta().get_width(), o >= 5 ? h : w);
                    const std::vector<double> ours = samples_of(*img), expected = vov_test::turned(stored, w, h, 3, o);
                    ASSERT_EQ(ours.size(), expected.size());
                    EXPECT_EQ(std::memcmp(ours.data(), expected.data(), ours.size() * sizeof(double)), 0);
                }
            }
        }
    }
}

// A file whose strips are read in more than one batch is turned across the
// batches' border.
TEST(TiffInput, ATurnedFileOfSeveralBatchesIsTurnedWhole) {
    spec s;
    s.width = 3000;
    // Image size: 3000 × 2000 pixels × 3 bytes = 18,000,000 bytes. At 16 rows per strip that is
    // exactly 125 strips of 144,000 bytes each.
    s.height = 2000;  // 18 MB of strips
    s.rows_per_strip = 16;
    std::string pixels(std::size_t(s.width) * s.height * 3, '\0');
    std::uint32_t seed = 7;
    // A linear congruential sequence supplies each byte from the top 8 bits of its state. Rows
    // therefore differ from one another, and a block placed wrongly by the turn shows up.
    for (char& b : pixels) b = char((seed = seed * 1664525u + 1013904223u) >> 24);
    // Each strip takes 3000 × 3 × 16 = 144,000 bytes of the buffer, which is one strip's worth of
    // rows.
    for (std::size_t at = 0; at < pixels.size(); at += std::size_t(s.width) * 3 * 16)
        s.strips.push_back(pixels.substr(at, std::size_t(s.width) * 3 * 16));
    // Orientation 6 swaps the axes, so the turned raster is 2000 pixels wide and 3000 high.
    s.orientation = 6;
    const auto img = load(make(s));
    const auto* bitmap = dynamic_cast<const _input_tiff8_image*>(img.get());
    ASSERT_NE(bitmap, nullptr);
    const std::vector<unsigned char> stored(pixels.begin(), pixels.end());
    const std::vector<unsigned char> expected = vov_test::turned(stored, int(s.width), int(s.height), 3, 6);
    const auto& raster = bitmap->get_raster();
    ASSERT_EQ(std::size_t(raster.size()), expected.size());
    EXPECT_EQ(std::memcmp(raster.data(), expected.data(), expected.size()), 0);
}

// ImageMagick's own writers: one strip layout of its choosing, with and
// without compression.
TEST_F(TiffInputLibtiff, ReadsWhatImageMagickWrites) {
    // The cases cover 8-bit and 16-bit LZW, both byte orders, uncompressed floats, and
    // ImageMagick's "rle" compression.
    const std::string convert = vov_test::convert_tool();
    const struct {
        const char* name;
        const char* options;
    } cases[] = {
        {"im8-lzw.tif", "-depth 8 -compress lzw"},
        {"im16-zipless.tif", "-depth 16 -compress none"},
        {"im16-lzw-msb.tif", "-depth 16 -compress lzw -endian MSB"},
        {"imfloat.tif", "-depth 32 -define quantum:format=floating-point -compress none"},
        {"im8-rle.tif", "-depth 8 -compress rle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = path(c.name);
        // ImageMagick may complain of a Predictor it does not set for
        // uncompressed floats; the file it writes is what counts.
        const auto r = vov_test::run_command(convert + " -size 53x31 -seed 4 plasma:fractal " + c.options + " " +
                                             quoted(out) + " 2>&1");
        // Only the file's existence is asserted, not the exit status, because the tool may report
        // an error yet still write the file.
        ASSERT_TRUE(vov_test::exists(out)) << r.out;
        expect_same_as_libtiff(out, 3);
    }

    // Its LZW floats use floating-point differencing, which is refused.
    const std::string lzw_float = path("imfloat-lzw.tif");
    // The command's result is ignored. The test rests only on the driver's refusal of the written
    // file.
    vov_test::run_command(convert + " -size 8x8 xc:gray -depth 32 -define quantum:format=floating-point "
                          "-compress lzw " + quoted(lzw_float) + " 2>&1");
    EXPECT_EQ(load_error(vov_test::read_file(lzw_float)), "TIFF input: unsupported Predictor");
}

// A small RGB file of the given strips.
spec rgb8(std::vector<std::string> strips, unsigned height = 3, unsigned rows_per_strip = 3) {
    // Width is 2, so each row is two RGB pixels of 8 bits, which is 6 bytes. rows_per_strip
    // defaults to the height, giving a single strip.
    spec s;
    s.width = 2;
    s.height = height;
    s.rows_per_strip = rows_per_strip;
    s.strips = std::move(strips);
    return s;
}

// Each row's bytes start at 0x01, 0x11 and 0x21. The decoded values 1–6, 17–22 and 33–38 therefore
// show which row landed where.
const std::string kRow1 = "\x01\x02\x03\x04\x05\x06";
const std::string kRow2 = "\x11\x12\x13\x14\x15\x16";
const std::string kRow3 = "\x21\x22\x23\x24\x25\x26";

TEST(TiffInput, StripLayouts) {
    // Every layout below must decode to the same 18 samples. The driver is expected to clamp or
    // ignore whatever lies beyond the 3 rows.
    const std::vector<double> all = {1, 2, 3, 4, 5, 6, 17, 18, 19, 20, 21, 22, 33, 34, 35, 36, 37, 38};
    const struct {
        const char* what;
        spec s;
    } cases[] = {
        {"one strip", rgb8({kRow1 + kRow2 + kRow3})},
        {"rows per strip above the height", rgb8({kRow1 + kRow2 + kRow3}, 3, 1000)},
        {"no RowsPerStrip", [] {
             spec s = rgb8({kRow1 + kRow2 + kRow3});
             s.rows_per_strip.reset();
             return s;
         }()},
        {"short last strip", rgb8({kRow1 + kRow2, kRow3}, 3, 2)},
        {"bytes beyond the rows", rgb8({kRow1 + kRow2 + "zz", kRow3 + "zzzz"}, 3, 2)},
        {"strips beyond the height", rgb8({kRow1, kRow2, kRow3, kRow3}, 3, 1)},
        {"second IFD ignored", [] {
             spec s = rgb8({kRow1 + kRow2 + kRow3});
             s.second_ifd = true;
             return s;
         }()},
        {"big-endian", [] {
             spec s = rgb8({kRow1 + kRow2 + kRow3});
             s.order = ENDIAN_BIG;
             return s;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<_generic_image> img;
        ASSERT_NO_THROW(img = load(make(c.s)));
        EXPECT_EQ(samples_of(*img), all);
    }
}

// The file declares 4 samples but no ExtraSamples tag. The driver keeps only the first three, so
// the two 0xFF bytes are absent from the result.
TEST(TiffInput, FourRgbSamplesWithoutExtraSamplesDropTheFourth) {
    spec s = rgb8({std::string("\x01\x02\x03\xFF\x04\x05\x06\xFF", 8)}, 1, 1);
    s.samples = 4;
    s.bits = {8, 8, 8, 8};
    EXPECT_EQ(samples_of(*load(make(s))), (std::vector<double>{1, 2, 3, 4, 5, 6}));
}

// Horizontal differencing is undone after LZW only (as libtiff does).
TEST(TiffInput, PredictorFollowsTheCompression) {
    // The PackBits control byte 0x05 copies the next 6 bytes literally. If differencing were
    // undone, the second pixel would become 1+1, 2+1, 3+1 = 2, 3, 4. The expected 1, 1, 1 shows
    // that it is left as stored.
    spec s = rgb8({std::string("\x01\x02\x03\x01\x01\x01", 6)}, 1, 1);
    s.predictor = 2;
    s.compression = 32773;
    s.strips = {std::string("\x05\x01\x02\x03\x01\x01\x01", 7)};
    EXPECT_EQ(samples_of(*load(make(s))), (std::vector<double>{1, 2, 3, 1, 1, 1}));
    // Uncompressed data with Predictor 2 is likewise returned exactly as stored.
    s.compression = 1;
    s.strips = {std::string("\x01\x02\x03\x01\x01\x01", 6)};
    EXPECT_EQ(samples_of(*load(make(s))), (std::vector<double>{1, 2, 3, 1, 1, 1}));
}

TEST(TiffInput, Refusals) {
    // Each case starts from a loadable 2×3 RGB file and changes only what its lambda sets, so the
    // expected message belongs to that one change.
    auto with = [](auto change) {
        spec s = rgb8({kRow1 + kRow2 + kRow3});
        change(s);
        return make(s);
    };
    const struct {
        const char* what;
        std::string file;
        const char* error;
    } cases[] = {
        {"grey without a profile",
         with([](spec& s) {
             s.samples = 1;
             s.bits = {8};
             s.photometric = 1;
         }),
         "TIFF input: unsupported PhotometricInterpretation"},
        {"RGB profile on grey",
         with([](spec& s) {
             s.samples = 1;
             s.bits = {8};
             s.profile = vov_test::read_file(vov_test::debian_profile("sRGB.icc"));
         }),
         "TIFF input: unbalanced number of colorspace/data components"},
        {"compression 8", with([](spec& s) { s.compression = 8; }), "TIFF input: unsupported compression"},
        {"floating-point predictor", with([](spec& s) {
             s.compression = 5;
             s.predictor = 3;
         }),
         "TIFF input: unsupported Predictor"},
        {"mixed sample types", with([](spec& s) { s.bits = {8, 16, 8}; }),
         "TIFF input: samples of different element types are unsupported"},
        {"orientation outside the eight", with([](spec& s) { s.orientation = 9; }), "TIFF input: unsupported orientation"},
        {"no BitsPerSample", with([](spec& s) { s.bits.clear(); }), "TIFF input: unsupported bit depth"},
        {"12 bits", with([](spec& s) { s.bits = {12, 12, 12}; }), "TIFF input: unsupported bit depth"},
        {"64-bit float", with([](spec& s) {
             s.bits = {64, 64, 64};
             s.formats = {3, 3, 3};
         }),
         "TIFF input: unsupported bit depth"},
        {"signed samples", with([](spec& s) { s.formats = {2, 2, 2}; }), "TIFF input: unsupported sample type entry"},
        {"two SampleFormat values", with([](spec& s) { s.formats = {1, 1}; }), "TIFF input: broken SampleFormat tag"},
        {"two BitsPerSample values", with([](spec& s) { s.bits = {8, 8}; }), "TIFF input: broken BitsPerSample tag"},
        {"zero samples", with([](spec& s) { s.samples = 0; }), "TIFF input: broken SamplesPerPixel value"},
        {"all samples extra", with([](spec& s) { s.extra = {0, 0, 0}; }), "TIFF input: too long ExtraSample tag"},
        {"zero width", with([](spec& s) { s.width = 0; }), "TIFF input: non-positive width or height"},
        {"too many pixels", with([](spec& s) {
             // 70000 × 70000 is 4.9 billion pixels, which the driver refuses as too large before
             // reading any strip.
             s.width = 70000;
             s.height = 70000;
         }),
         "TIFF input: image too large"},
        {"no width", with([](spec& s) { s.photometric.reset(); }), "Tag 262 is not found"},
        {"rows no strip fills", with([](spec& s) {
             // With one row per strip, three rows need three strips, but only two are given.
             s.rows_per_strip = 1;
             s.strips = {kRow1, kRow2};
         }),
         "Can't read data"},
        {"RowsPerStrip 0", with([](spec& s) { s.rows_per_strip = 0; }), "Can't read data"},
        {"truncated strip", with([](spec& s) { s.strips = {kRow1 + kRow2 + "\x21"}; }), "Can't read data"},
        {"big claim, little data", with([](spec& s) {
             // 16000 × 16000 passes the size check, so the 64 bytes of LZW data must fail as a
             // read error rather than as a refusal of the dimensions.
             s.width = 16000;
             s.height = 16000;
             s.compression = 5;
             s.strips = {std::string(64, '\x80')};
         }),
         "Can't read data"},
        {"PackBits -128 before the last row", with([](spec& s) {
             // PackBits code 0x80 (-128) appears between two 6-byte literal runs, before the last
             // row has been filled, and the driver turns it into a read failure.
             s.compression = 32773;
             s.strips = {std::string("\x05", 1) + kRow1 + "\x80" + "\x05" + kRow2};
         }),
         "Can't read data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(load_error(c.file), c.error);
    }

    // A strip reaching past the end of the file.
    std::string file = with([](spec&) {});
    // The file is cut two bytes into the third row, so the strip's byte count reaches past the end
    // of the data.
    file.resize(file.find(kRow3) + 2);
    EXPECT_EQ(load_error(file), "Can't read data");
}

TEST(TiffInput, PackBitsRepeatsAndLiterals) {
    // 0xFF, that is -1, repeats the next byte twice, giving 7, 7. Then 0x03 copies 4 literal
    // bytes, giving 1, 2, 3, 4.
    spec s = rgb8({std::string("\xFF\x07\x03\x01\x02\x03\x04", 7)}, 1, 1);
    s.compression = 32773;
    EXPECT_EQ(samples_of(*load(make(s))), (std::vector<double>{7, 7, 1, 2, 3, 4}));
}

// Reads a top-level tag of the metadata by name through the float adapter.
float float_tag(const vov::image::_generic_image_meta& meta, const std::string& name) {
    return vov::image::_meta_tag_read_float::get(meta.get_tag(name));
}

TEST(TiffInput, MetadataOfAn8BitFile) {
    spec s = rgb8({kRow1 + kRow2 + kRow3});
    // ResolutionUnit 3 is the centimetre, so 300 per cm becomes 300 × 2.54 = 762 DPI.
    s.xres = T::_rational(300, 1);
    s.unit = 3;
    const auto meta = meta_of(make(s));
    EXPECT_FLOAT_EQ(float_tag(*meta, "DPI"), 762.f);
    EXPECT_NEAR(float_tag(*meta, "ZUZ::B0"), 0.0075539835f, 1e-8);  // as the float tag keeps it
    EXPECT_STREQ(meta->get_colorspace().id(), "sRGB");
    const auto& group = meta->get_format(vov::io::G_TIFF_BLOCK);
    EXPECT_EQ(vov::image::_meta_tag_read_string::get(group.get_tag("data type")), "8bit");
    EXPECT_EQ(vov::image::_meta_tag_read_string::get(group.get_tag("Compression")), "Uncompressed");
    // A file without EXIF gives no EXIF block at all, not an empty one.
    EXPECT_EQ(meta->get_format_blocks().count(vov::io::exif::G_EXIF_BLOCK), 0u);

    const struct {
        const char* what;
        std::optional<T::_rational> xres;
        std::optional<unsigned> unit;
        // 0 is a sentinel here, never a real DPI: it means the "DPI" tag must be missing.
        float dpi;  // 0: no "DPI"
    } cases[] = {
        {"inch", T::_rational(240, 1), 2, 240.f},
        {"inch by default", T::_rational(150, 2), std::nullopt, 75.f},
        {"non-absolute", T::_rational(300, 1), 1, 0.f},
        {"no XResolution", std::nullopt, 2, 0.f},
        {"zero denominator", T::_rational(300, 0), 2, 0.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        spec t = rgb8({kRow1 + kRow2 + kRow3});
        t.xres = c.xres;
        t.unit = c.unit;
        const auto m = meta_of(make(t));
        if (c.dpi == 0.f)
            EXPECT_EQ(m->find("DPI"), m->end());
        else
            EXPECT_FLOAT_EQ(float_tag(*m, "DPI"), c.dpi);
    }
}

TEST(TiffInput, SampleTypesChooseImageAndColourSpace) {
    // 2 × 3 pixels × 3 samples × 2 bytes is 36 bytes. 16-bit data stays in sRGB and, unlike 8-bit,
    // gets no "ZUZ::B0" tag.
    spec s16 = rgb8({std::string(36, '\x10')});
    s16.bits = {16, 16, 16};
    const auto img16 = load(make(s16));
    EXPECT_NE(dynamic_cast<_input_tiff16_image*>(img16.get()), nullptr);
    EXPECT_STREQ(img16->get_meta().get_colorspace().id(), "sRGB");
    EXPECT_EQ(img16->get_meta().find("ZUZ::B0"), img16->get_meta().end());

    // 18 floats of 4 bytes is 72 bytes. Float samples select the 32-bit image and a linear colour
    // space.
    spec sf = rgb8({std::string(72, '\0')});
    sf.bits = {32, 32, 32};
    sf.formats = {3, 3, 3};
    const auto imgf = load(make(sf));
    EXPECT_NE(dynamic_cast<_input_tiff32_image*>(imgf.get()), nullptr);
    EXPECT_STREQ(imgf->get_meta().get_colorspace().id(), "Linear sRGB");
    EXPECT_EQ(vov::image::_meta_tag_read_string::get(
                  imgf->get_meta().get_format(vov::io::G_TIFF_BLOCK).get_tag("data type")),
              "float");
}

// With a profile, the colour samples follow the profile's channels: a grey
// file is one sample a pixel, a float CMYK file four.
TEST(TiffInput, EmbeddedProfilesSetTheChannels) {
    const std::string gray = vov_test::read_file(vov_test::debian_profile("Gray.icc"));
    const std::string cmyk =
        vov_test::read_file(vov_test::debian_profile("ghostscript/ps_cmyk.icc"));
    ASSERT_FALSE(gray.empty());
    ASSERT_FALSE(cmyk.empty());

    // Six one-byte samples fill the 2×3 grey image. PhotometricInterpretation 1 is accepted here
    // only because a profile is embedded.
    spec g = rgb8({"\x05\x06\x07\x08\x09\x0a"}, 3, 3);
    g.samples = 1;
    g.bits = {8};
    g.photometric = 1;
    g.profile = gray;
    const auto grey = load(make(g));
    EXPECT_EQ(samples_of(*grey), (std::vector<double>{5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(grey->get_meta().get_colorspace().datacount(), 1);

    spec c;
    c.width = 2;
    c.height = 1;
    c.samples = 4;
    c.bits = {32, 32, 32, 32};
    c.formats = {3, 3, 3, 3};
    // PhotometricInterpretation 5 is the separated (CMYK) form, with four float samples a pixel
    // taken from the profile's channels.
    c.photometric = 5;
    c.profile = cmyk;
    const std::vector<double> values{0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8};
    c.strips = {samples_bytes(values, 32, true, false)};
    const auto img = load(make(c));
    EXPECT_EQ(img->get_meta().get_colorspace().datacount(), 4);
    const auto got = samples_of(*img);
    ASSERT_EQ(got.size(), values.size());
    // The samples are stored as 32-bit floats, so 0.1 comes back as float(0.1) widened to double,
    // not as the double 0.1.
    for (std::size_t k = 0; k < values.size(); ++k) EXPECT_EQ(got[k], double(float(values[k])));

    // A profile that does not parse passes the probe and fails the metadata.
    spec broken = rgb8({kRow1 + kRow2 + kRow3});
    broken.profile = "not a profile";
    std::istringstream in(make(broken));
    // create_file succeeds here: it does not parse the profile, so the failure is left to
    // create_meta.
    std::unique_ptr<vov::io::_input_file_itf> file(_input_tiff32_factory().create_file(in));
    EXPECT_THROW(file->create_meta(), vov::_brxerror_runtime);
}

// exiftool's EXIF reaches the block "EXIF", and the driver still reads the
// pixels after the metadata.
TEST(TiffInput, ExifFromExiftoolReachesTheBlock) {
    ASSERT_TRUE(vov_test::have_tool("exiftool"));
    vov_test::TempFolder folder;
    const std::string file = folder.path() + "/tagged.tif";
    vov_test::write_bytes(file, make(rgb8({kRow1 + kRow2 + kRow3})));
    // exiftool rewrites the file in place, adding EXIF tags with UserComment in the EXIF IFD.
    const auto r = vov_test::run_command("exiftool -q -overwrite_original -ExposureTime=1/250 -FNumber=8 "
                                         "-ExifIFD:UserComment=dawn " + quoted(file) + " 2>&1");
    ASSERT_EQ(r.status, 0) << r.out;
    const auto img = load(vov_test::read_file(file));
    const auto& exif = img->get_meta().get_format(vov::io::exif::G_EXIF_BLOCK);
    const auto t = vov::image::_meta_tag_read_rational::get(exif.get_tag("ExposureTime"));
    EXPECT_EQ(t.numerator, 1);
    EXPECT_EQ(t.denominator, 250u);
    EXPECT_EQ(vov::image::_meta_tag_read_string::get(exif.get_tag("UserComment")), "dawn");
    // The strip still decodes to the original rows after exiftool has moved data around in the
    // file.
    EXPECT_EQ(samples_of(*img), (std::vector<double>{1, 2, 3, 4, 5, 6, 17, 18, 19, 20, 21, 22, 33, 34, 35, 36, 37, 38}));
}

}  // namespace

namespace {

// Through the registered drivers: the probe ends at "tiff", and the bitmap
// becomes an internal image carrying the blocks.
TEST(TiffInput, OpensThroughTheInputDriver) {
    // The colour model and the registered drivers must be set up before _input_driver can probe
    // the stream.
    vov::testing::init_color_model();
    vov::io::init();
    spec s = rgb8({kRow1 + kRow2 + kRow3});
    s.xres = T::_rational(300, 1);
    std::istringstream in(make(s));
    vov::configuration::_config_params params;
    params.set_string("format", L"auto");
    std::unique_ptr<vov::image::_internal_image> img(
        vov::io::_input_driver().create_image(vov::g_task_controller_dummy, vov::cmss::_cmss(true), params, in));
    EXPECT_EQ(img->get_meta().get_width(), 2);
    EXPECT_EQ(img->get_meta().get_height(), 3);
    // The value read from the TIFF reaches the internal image's own B0, not only its metadata.
    EXPECT_NEAR(img->get_B0(), 0.0075539835f, 1e-8);
    EXPECT_NO_THROW(img->get_meta().get_format(vov::io::G_TIFF_BLOCK));
    // With no ResolutionUnit the inch is assumed, so XResolution 300/1 is 300 DPI.
    EXPECT_FLOAT_EQ(float_tag(img->get_meta(), "DPI"), 300.f);

    // A fresh stream is needed because the first one has already been read to its end. Naming the
    // format "tif" skips the probe.
    std::istringstream again(make(s));
    params.set_string("format", L"tif");
    EXPECT_NO_THROW(std::unique_ptr<vov::image::_internal_image>(
        vov::io::_input_driver().create_image(vov::g_task_controller_dummy, vov::cmss::_cmss(true), params, again)));
}

}  // namespace
