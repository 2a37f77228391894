// The Vav input and output drivers and the sVav encoder behind them.

#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "support/command.h"
#include "support/error_text.h"
#include "support/files.h"
#include "support/fingerprint.h"
#include "support/recording_controller.h"
#include "support/svrx_encoder.h"
#include "support/temp_folder.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/config_params.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/io/LinLogVav/svrx_compressor.h"
#include "vivirovar/io/LinLogVav/svrx_helper.h"
#include "vivirovar/io/Vav_input.h"
#include "vivirovar/io/Vav_output.h"
#include "vivirovar/io/format_drivers.h"
#include "vivirovar/iobase/basic_types.h"
#include "vivirovar/iobase/input_factories.h"
#include "vivirovar/iobase/output_driver.h"
#include "vivirovar/iobase/thumbnail_image.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/iobase/tiff_tags.h"
#include "vivirovar/iobase/wtifffile.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/meta/meta_adapter_int.h"
#include "vivirovar/meta/meta_adapter_string.h"
#include "vivirovar/zorerror.h"

namespace {

namespace fs = std::filesystem;
using vov::image::_internal_image;
using vov::image::_internal_image_meta;
using vov::iVav::_compressed_data;
using vov::iVav::_svrx_compressor;
using vov::io::vav_input::_input_vav_factory;
using vov::io::vav_input::_input_vav_file;
using vov::io::vav_output::_vav_output_factory;
using vov::io::vav_output::_vav_output_file;

// Chooses what `picture` puts in the planes: colour varies all three, grey keeps only b, and
// uniform gives every pixel the same three values.
enum class _kind { colour, grey, uniform };

// Gradients, an edge and noise; B0 = 0.5. Grey: e = f = 0; uniform: one
// colour everywhere.
std::unique_ptr<_internal_image> picture(int width, int height, _kind kind = _kind::colour) {
    // The third argument is B0; the round-trip test expects `get_B0()` to return 0.5, and the
    // compressor test expects `Blin` to be 0.5.
    auto image = std::make_unique<_internal_image>(new _internal_image_meta(width, height, 0.5f));
    // A fixed seed makes every call with the same arguments yield the same pixels, and the
    // recorded fingerprints depend on that.
    unsigned seed = 11;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // This linear congruential step uses unsigned arithmetic, so it wraps modulo 2^32 and
            // never overflows.
            seed = seed * 1103515245u + 12345u;
            // Takes bits 16 and up of the seed, modulo 1000, and maps them to a value in [-0.5,
            // 0.499]; for example, 250 gives -0.25.
            const float noise = float((seed >> 16) % 1000) / 1000.0f - 0.5f;
            // Row-major index. The product is formed in size_t, so large images cannot overflow
            // int.
            const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
            // Puts b near 2 ± 1, adds 0.7 on the right half (the edge) and at most ±0.025 of
            // noise, so b stays at 0.975 or more. That matters because a negative b is what makes
            // an image invalid in the refusal test.
            float b = 2.0f + std::sin(float(x) * 0.05f) * std::cos(float(y) * 0.03f) +
                      (x > width / 2 ? 0.7f : 0.0f) + 0.05f * noise;
            float e = 0.3f * std::sin(float(x + y) * 0.02f);
            float f = 0.2f * std::cos(float(x) * 0.04f) + 0.02f * noise;
            // The overrides come after the seed step, so every kind advances the generator in the
            // same way.
            if (kind == _kind::uniform) b = 1.5f, e = 0.1f, f = -0.05f;
            if (kind == _kind::grey) e = f = 0.0f;
            image->channelb().data()[i] = b;
            image->channele().data()[i] = e;
            image->channelf().data()[i] = f;
        }
    return image;
}

// Compresses on the default task pool with the dummy controller and returns the codec's record as
// a `_compressed_data` value.
_compressed_data compressed(const _internal_image& image, float precision) {
    _svrx_compressor codec;
    codec.compress(&image, precision, vov::g_task_controller_dummy);
    return codec;
}

// Compares every header field and block of two records with plain ==. The ASSERT on the tile count
// stops this helper before it indexes tiles that one of the records lacks.
void expect_same_record(const _compressed_data& a, const _compressed_data& b) {
    EXPECT_EQ(a.m_metalayer.width, b.m_metalayer.width);
    EXPECT_EQ(a.m_metalayer.height, b.m_metalayer.height);
    EXPECT_EQ(a.m_metalayer.precision, b.m_metalayer.precision);
    EXPECT_EQ(a.m_background.Blin, b.m_background.Blin);
    EXPECT_EQ(a.m_background.K, b.m_background.K);
    EXPECT_EQ(a.m_background.C, b.m_background.C);
    EXPECT_EQ(a.m_background.i32MiniatureWidth, b.m_background.i32MiniatureWidth);
    EXPECT_EQ(a.m_background.i32MiniatureHeight, b.m_background.i32MiniatureHeight);
    EXPECT_EQ(a.m_background.miniature, b.m_background.miniature);
    EXPECT_EQ(a.m_background.codelengthsB, b.m_background.codelengthsB);
    EXPECT_EQ(a.m_background.codelengthsC, b.m_background.codelengthsC);
    ASSERT_EQ(a.m_tiles.size(), b.m_tiles.size());
    for (std::size_t k = 0; k < a.m_tiles.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(a.m_tiles[k].width, b.m_tiles[k].width);
        EXPECT_EQ(a.m_tiles[k].height, b.m_tiles[k].height);
        // EXPECT_TRUE on == keeps a failure from printing the whole binary tile blocks.
        EXPECT_TRUE(a.m_tiles[k].data == b.m_tiles[k].data);
    }
}

// The bytes of a Vav file of the image, written by the output driver.
std::string saved(const _internal_image& image, const char* precision = nullptr,
                  vov::_task_controller& ctl = vov::g_task_controller_dummy) {
    vov::cmss::_cmss cmss{true};
    _vav_output_factory factory;
    std::unique_ptr<vov::io::_output_file_itf> file(factory.create_file(image.get_meta(), false));
    vov::configuration::_config_params params;
    // Widens the narrow text one char at a time, which is only right for ASCII. A null precision
    // leaves the parameter unset, and the driver then uses its default of 1.0.
    if (precision) params.set_string("precision", std::wstring(precision, precision + std::strlen(precision)));
    file->set_parameters(params);
    std::ostringstream out;
    // Writes into memory, so the returned string is the complete file.
    file->save(image, out, cmss, ctl);
    return out.str();
}

// Decodes bytes with the Vav input driver and expects an `_internal_image`. A failed cast is
// recorded as a test failure.
std::unique_ptr<_internal_image> loaded(const std::string& bytes) {
    std::istringstream in(bytes);
    _input_vav_factory factory;
    std::unique_ptr<vov::io::_input_file_itf> file(factory.create_file(in));
    std::unique_ptr<vov::image::_generic_image> image(
        file->create_image(vov::g_task_controller_dummy));
    auto* internal = dynamic_cast<_internal_image*>(image.get());
    EXPECT_NE(internal, nullptr);
    // Moves ownership from the generic pointer to the returned one, so the image is deleted
    // exactly once.
    image.release();
    return std::unique_ptr<_internal_image>(internal);
}

// The largest difference of one plane of two images.
float max_difference(const _internal_image& a, const _internal_image& b, int plane) {
    // Plane 0 selects b, 1 selects e, and any other value selects f.
    const auto& pa = plane == 0 ? a.channelb() : plane == 1 ? a.channele() : a.channelf();
    const auto& pb = plane == 0 ? b.channelb() : plane == 1 ? b.channele() : b.channelf();
    float worst = 0.0f;
    // The pixel count comes from `a` alone, so both images must have the same size.
    const std::size_t n = std::size_t(a.get_width()) * std::size_t(a.get_height());
    for (std::size_t i = 0; i < n; ++i) worst = std::max(worst, std::fabs(pa.data()[i] - pb.data()[i]));
    return worst;
}

// Thumbnails need the colour tables.
class VavDrivers : public testing::Test {
protected:
    // Runs once per suite, before any test of the fixture makes a thumbnail. The SvrxCompressor
    // tests make no thumbnails, so they skip it.
    static void SetUpTestSuite() { vov::color::color_init(); }
};

TEST(SvrxCompressor, AgreesWithTheReferenceEncoderForAnyThreadCount) {
    struct Case {
        int width, height;
        _kind kind;
        float precision;
    };
    // Covers a tiny image, a tall one, odd sizes, grey, uniform and precision 0.001. The output
    // driver would refuse 0.001, but the codec is called directly here.
    for (const Case c : {Case{20, 20, _kind::colour, 1.0f}, Case{100, 1000, _kind::colour, 1.0f},
                         Case{333, 250, _kind::colour, 0.1f}, Case{240, 97, _kind::grey, 1.0f},
                         Case{120, 90, _kind::uniform, 2.0f}, Case{90, 300, _kind::colour, 0.001f}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " p=" << c.precision);
        const auto image = picture(c.width, c.height, c.kind);
        _compressed_data reference;
        // The reference encoder fills `reference` through an output parameter.
        vov_test::svrx_encode(*image, c.precision, reference);
        const _compressed_data all = compressed(*image, c.precision);
        expect_same_record(reference, all);
        _compressed_data one;
        // An arena of one thread runs every parallel step inside it serially. The record must
        // still match the one made on the whole pool.
        tbb::task_arena(1).execute([&] { one = compressed(*image, c.precision); });
        expect_same_record(all, one);
    }
}

// The whole record pinned to the byte, over sizes whose levels end in each
// of the resampling's three remainders and at several precisions.
TEST(SvrxCompressor, WritesTheSameBytesAsRecorded) {
    struct Case {
        int width, height;
        _kind kind;
        float precision;
        // A hash of the blocks recorded for this case. If the encoder's output changes on purpose,
        // the value must be recorded again.
        std::uint64_t fingerprint;
    };
    const Case kCases[] = {
        {700, 640, _kind::colour, 1.0f, 11826719569571662909ull},
        {1001, 335, _kind::colour, 0.1f, 5565347023631265618ull},
        {302, 907, _kind::grey, 5.0f, 752179770096563852ull},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const _compressed_data data = compressed(*picture(c.width, c.height, c.kind), c.precision);
        vov_test::fingerprint print;
        // Only the blocks are hashed, in a fixed order: miniature, B code lengths, C code lengths,
        // then each tile. Header fields are checked elsewhere.
        for (const std::string* block : {&data.m_background.miniature, &data.m_background.codelengthsB,
                                         &data.m_background.codelengthsC})
            print.add(block->data(), block->size());
        for (const auto& tile : data.m_tiles) print.add(tile.data.data(), tile.data.size());
        EXPECT_EQ(print.h, c.fingerprint);
    }
}

TEST(SvrxCompressor, LaysOutThePyramidAndItsBlocks) {
    const _compressed_data small = compressed(*picture(20, 20), 1.0f);
    // A 20x20 image gets a miniature and nothing else. 3200 bytes is 8 bytes for each of the 400
    // pixels.
    EXPECT_EQ(small.m_background.miniature.size(), 3200u);
    EXPECT_TRUE(small.m_background.codelengthsB.empty());
    EXPECT_TRUE(small.m_background.codelengthsC.empty());
    EXPECT_TRUE(small.m_tiles.empty());

    // The levels fit dividing by three and rounding up: 1000 gives 334, 334 gives 112, and 100
    // gives 34, 34 gives 12. Tiles run from small to full size, and the miniature is 12x112 at 8
    // bytes a pixel, which is 10752 bytes.
    const _compressed_data tall = compressed(*picture(100, 1000), 0.001f);
    EXPECT_EQ(tall.m_metalayer.precision, 0.001f);
    EXPECT_EQ(tall.m_background.Blin, 0.5f);
    EXPECT_EQ(tall.m_background.i32MiniatureWidth, 12);
    EXPECT_EQ(tall.m_background.i32MiniatureHeight, 112);
    EXPECT_EQ(tall.m_background.miniature.size(), 10752u);
    ASSERT_EQ(tall.m_tiles.size(), 2u);
    EXPECT_EQ(tall.m_tiles[0].width, 34);
    EXPECT_EQ(tall.m_tiles[0].height, 334);
    EXPECT_EQ(tall.m_tiles[1].width, 100);
    EXPECT_EQ(tall.m_tiles[1].height, 1000);
    // Only the first four bytes of each code-length block are pinned.
    EXPECT_EQ(tall.m_background.codelengthsB.substr(0, 4), vov_test::bytes({0x52, 0x4C, 0x45, 0x04}));
    EXPECT_EQ(tall.m_background.codelengthsC.substr(0, 4), vov_test::bytes({0x52, 0x4C, 0x45, 0x02}));

    // One symbol per code: one zero bit a value, in whole words.
    const _compressed_data flat = compressed(*picture(90, 90, _kind::uniform), 1.0f);
    // In a uniform image every tile holds 3·w·h one-bit zero codes, rounded up to 32-bit words.
    // For the 90x90 tile that is 24300 bits, which makes 760 words or 3040 bytes.
    for (const auto& tile : flat.m_tiles) {
        EXPECT_EQ(tile.data.size(), (3u * std::size_t(tile.width * tile.height) + 31) / 32 * 4);
        EXPECT_EQ(tile.data.find_first_not_of('\0'), std::string::npos);
    }
}

// A NaN in e is enough to make the image invalid.
TEST(SvrxCompressor, RefusesInvalidColoursBeforeAnyWork) {
    auto image = picture(40, 40);
    image->channele().data()[7] = std::nanf("");
    vov_test::RecordingController ctl;
    _svrx_compressor codec;
    EXPECT_EQ(vov_test::what_of([&] { codec.compress(image.get(), 1.0f, ctl); }),
              "Image could not be saved because some colors in the image are invalid");
    // No progress reports and an empty miniature show that the check ran before any compression.
    EXPECT_TRUE(ctl.reports.empty());
    EXPECT_TRUE(codec.m_background.miniature.empty());
}

TEST_F(VavDrivers, RoundTripStaysWithinHalfAQuantisationStep) {
    for (const char* precision : {"0.1", "1", "10"}) {
        SCOPED_TRACE(precision);
        const auto image = picture(400, 300);
        const auto back = loaded(saved(*image, precision));
        ASSERT_EQ(back->get_width(), 400);
        EXPECT_EQ(back->get_B0(), 0.5f);
        const float p = std::stof(precision);
        // The step sizes follow from the precision: for p = 1, q = 100, so sB = 30 and sC = 100.
        // The allowed error is then about 0.0167 for b and 0.005 for e and f. For p = 10 the b
        // limit grows to about 0.167.
        const float q = 100.0f / p;
        const float sB = 0.3f * q, sC = q;
        // Half a step, with room for float rounding.
        EXPECT_LE(max_difference(*image, *back, 0), 0.5f / sB * 1.001f + 1e-6f);
        EXPECT_LE(max_difference(*image, *back, 1), 0.5f / sC * 1.001f + 1e-6f);
        EXPECT_LE(max_difference(*image, *back, 2), 0.5f / sC * 1.001f + 1e-6f);
    }
}

// The level streams are written in pieces and their checksums summed in
// pieces on the pool: the file must not depend on how many threads did it.
TEST_F(VavDrivers, WritesTheSameFileOnOneThreadAsOnAll) {
    struct Case {
        int width, height;
        _kind kind;
        const char* precision;
    };
    for (const Case c : {Case{700, 640, _kind::colour, "0.1"}, Case{302, 907, _kind::uniform, "1"}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " p=" << c.precision);
        const auto image = picture(c.width, c.height, c.kind);
        const std::string all = saved(*image, c.precision);
        std::string one;
        tbb::task_arena(1).execute([&] { one = saved(*image, c.precision); });
        // The four-iterator form of mismatch also copes with outputs of different lengths, and
        // only feeds the failure message.
        const auto differ = std::mismatch(one.begin(), one.end(), all.begin(), all.end());
        EXPECT_TRUE(one == all) << "sizes " << one.size() << " and " << all.size() << ", first difference at byte "
                                << (differ.first - one.begin());
    }
}

TEST_F(VavDrivers, WritesABigEndianTiffWhoseFirstImageIsTheThumbnail) {
    const std::string small = saved(*picture(20, 20));
    // A standard big-endian TIFF header: "MM", the value 42, then the first IFD at offset 8.
    EXPECT_EQ(small.substr(0, 8), vov_test::bytes({0x4D, 0x4D, 0x00, 0x2A, 0, 0, 0, 8}));
    std::istringstream in(small);
    vov::io::vav_input::_vav_tifffile file(in);
    // The Vav IFD list holds the metalayer and background IFDs; this image has no levels.
    EXPECT_EQ(file.get_ifdlist().size(), 2u);
    // Small images keep their size, while 1000x500 below shrinks to 256x128 and keeps its 2:1
    // ratio.
    EXPECT_EQ(file.get_thumbnail().get_meta().get_width(), 20);
    namespace tags = vov::io::tiff::tags;
    const auto& meta_ifd = *file.get_ifdlist()[0];
    EXPECT_EQ(meta_ifd.find_tag(tags::VavFormatVersion).get_undefined(), "0100");
    EXPECT_EQ(meta_ifd.find_tag(tags::VavCodecVersion).get_undefined(), "0204");
    // The default precision, used when none is given, is 1.0. It is stored as a number and read
    // here as a double.
    EXPECT_EQ(float(meta_ifd.find_tag(tags::VavPrecision).get_double().front()), 1.0f);

    vov_test::TempFolder dir;
    const std::string path = dir.path() + "/wide.vav";
    vov_test::write_bytes(path, saved(*picture(1000, 500)));
    std::istringstream wide(vov_test::read_file(path));
    vov::io::vav_input::_vav_tifffile wide_file(wide);
    EXPECT_EQ(wide_file.get_thumbnail().get_meta().get_width(), 256);
    EXPECT_EQ(wide_file.get_thumbnail().get_meta().get_height(), 128);

    // External tools confirm that the file reads as an ordinary TIFF. The skip comes after the
    // earlier checks, so those still count.
    const std::string identify = vov_test::imagemagick_tool("identify");
    if (!vov_test::have_tool("tiffinfo") || !vov_test::have_tool(identify))
        GTEST_SKIP() << "no tiffinfo or ImageMagick";
    const auto run = [](const std::string& command) { return vov_test::run_command(command).out; };
    EXPECT_NE(run("tiffinfo " + vov_test::quoted(path) + " 2>&1").find("Image Width: 256 Image Length: 128"),
              std::string::npos);
    // "[0]" picks the first image, and %z prints the bit depth.
    EXPECT_EQ(run(identify + " -format '%w %h %z\\n' " + vov_test::quoted(path + "[0]") + " 2>/dev/null"),
              "256 128 8\n");
}

TEST_F(VavDrivers, ADamagedLevelLeavesTheMetadataReadable) {
    auto image = picture(120, 90);
    // An extra EXIF tag gives the metadata check a format block besides iVav.
    image->get_image_meta().get_format_blocks()["EXIF"].put_tag(
        "Make", vov::image::_meta_tag_write_string::create_tag(L"Acme"));
    const std::string bytes = saved(*image, "0.5");
    std::istringstream in(bytes);
    vov::io::vav_input::_vav_tifffile file(in);
    namespace tags = vov::io::tiff::tags;
    const auto& last = *file.get_ifdlist().back();
    // The last IFD in the list is the full-size level. Flipping a bit 5 bytes into its block
    // spoils only that block.
    const std::size_t at = last.find_uint(tags::VavLevelOffsets) + 5;

    std::string damaged = bytes;
    damaged[at] = char(damaged[at] ^ 0x40);
    std::istringstream din(damaged);
    _input_vav_factory factory;
    std::unique_ptr<vov::io::_input_file_itf> dfile(factory.create_file(din));
    // `create_meta` reads tags but not blocks, so the damaged file still yields its size and both
    // metadata blocks.
    std::unique_ptr<vov::image::_generic_image_meta> meta(dfile->create_meta());
    EXPECT_EQ(meta->get_width(), 120);
    EXPECT_EQ(meta->get_format("EXIF").size(), 1u);
    EXPECT_EQ(meta->get_format("iVav").size(), 10u);
    EXPECT_EQ(meta->get_format("iVav").get_tag("iVavPrecision"),
              vov::image::_meta_tag_write_float::create_tag(0.5f));
    // Decoding reads the level block and fails its CRC check. `why()` carries the detailed reason.
    try {
        dfile->create_image(vov::g_task_controller_dummy);
        ADD_FAILURE() << "decoded";
    } catch (const vov::_brxerror_runtime& e) {
        EXPECT_EQ(std::string(e.why()), "Vav input: CRC mismatch");
    }
    // Still usable: the undamaged file decodes twice to the same image.
    const auto a = loaded(bytes), b = loaded(bytes);
    EXPECT_EQ(max_difference(*a, *b, 0), 0.0f);
}

TEST_F(VavDrivers, ALittleEndianRewriteDecodesIdentically) {
    const auto image = picture(150, 100);
    const _compressed_data data = compressed(*image, 1.0f);
    vov::cmss::_cmss cmss{true};
    std::unique_ptr<vov::image::_bitmap_image_uint8> thumb(vov::io::create_thumbnail(cmss, *image));
    const auto write = [&](vov::io::basic_types::_endian_type order) {
        // Builds the file directly from the codec record, the thumbnail and the meta, so only the
        // byte order differs between the two writes.
        vov::io::vav_output::_ovrxfile file(data, *thumb, image->get_meta());
        std::ostringstream out;
        vov::io::basic_types::_writer writer(out, order);
        file.save(writer);
        return out.str();
    };
    const std::string le = write(vov::io::basic_types::ENDIAN_LITTLE);
    // "II" marks a little-endian TIFF.
    ASSERT_EQ(le.substr(0, 2), "II");
    const auto a = loaded(write(vov::io::basic_types::ENDIAN_BIG)), b = loaded(le);
    // All planes are identical, so the byte order changes the framing but never the decoded
    // values.
    for (int plane = 0; plane < 3; ++plane) EXPECT_EQ(max_difference(*a, *b, plane), 0.0f);
}

TEST_F(VavDrivers, PrecisionOutsideItsRangeIsRefused) {
    struct Case {
        const char* text;
        // Zero can mark refusal because every accepted precision is at least 0.01.
        float expected;  // 0: refused
    };
    // Missing text, "abc" and "nan" all give 1.0. Both bounds, 0.01 and 10, are accepted, while
    // values just outside them and negative values are refused.
    for (const Case c : {Case{nullptr, 1.0f}, Case{"abc", 1.0f}, Case{"0.01", 0.01f},
                         Case{"10", 10.0f}, Case{"0.0099", 0.0f}, Case{"10.5", 0.0f},
                         Case{"-1", 0.0f}, Case{"nan", 1.0f}}) {
        SCOPED_TRACE(c.text ? c.text : "(none)");
        // A new file starts with precision 0.5. A refused value leaves it at 0.5, while a missing
        // one sets 1.0.
        _vav_output_file file(false);
        vov::configuration::_config_params params;
        if (c.text) params.set_string("precision", std::wstring(c.text, c.text + std::strlen(c.text)));
        if (c.expected == 0.0f) {
            try {
                file.set_parameters(params);
                ADD_FAILURE() << "accepted";
            } catch (const vov::_brxerror_bad_argument& e) {
                EXPECT_STREQ(e.what(), "Incorrect iVav parameter: 0.01 <= precision <= 10.0");
            }
            EXPECT_EQ(file.precision, 0.5f);
        } else {
            file.set_parameters(params);
            EXPECT_EQ(file.precision, c.expected);
        }
    }
}

TEST_F(VavDrivers, ImagesTheDriverCannotWriteAreRefusedBeforeAnyOutput) {
    vov::cmss::_cmss cmss{true};
    _vav_output_file file(false);
    std::ostringstream out;
    vov::image::_bitmap_image_uint8 bitmap(new vov::image::_bitmap_image_meta(
        4, 4, vov::color::_colorspace_sRGB::create(true)));
    // A bitmap is not an `_internal_image`, so the save fails with a cast error. A negative b then
    // fails the colour check.
    EXPECT_THROW(file.save(bitmap, out, cmss, vov::g_task_controller_dummy), std::bad_cast);
    auto invalid = picture(30, 30);
    invalid->channelb().data()[3] = -1.0f;
    EXPECT_THROW(file.save(*invalid, out, cmss, vov::g_task_controller_dummy),
                 vov::_brxerror_runtime);
    // Neither failure wrote a byte, so both checks run before any output.
    EXPECT_TRUE(out.str().empty());
}

TEST_F(VavDrivers, APlainTiffIsLeftToTheOtherDrivers) {
    // A TIFF file with the thumbnail IFD alone.
    const auto image = picture(30, 20);
    vov::cmss::_cmss cmss{true};
    std::unique_ptr<vov::image::_bitmap_image_uint8> thumb(vov::io::create_thumbnail(cmss, *image));
    vov::io::tiff::_wtifffile plain;
    auto* ifd = new vov::io::tiff::_ifd;
    plain.get().push_back(ifd);
    // Only the thumbnail IFD is filled, with no IFDOffset entry, so the Vav reader finds no list
    // of its own.
    vov::io::vav_output::_ovrxfile::_fill_thumbnail_ifd(*ifd, *thumb);
    std::ostringstream out;
    vov::io::basic_types::_writer_be writer(out);
    plain.save(writer);

    std::istringstream in(out.str());
    try {
        // `what()` holds the general refusal and `why()` the reason.
        _input_vav_factory().create_file(in);
        ADD_FAILURE() << "accepted";
    } catch (const vov::_brxerror_runtime& e) {
        EXPECT_STREQ(e.what(), "Broken or unsupported Vav file");
        EXPECT_EQ(std::string(e.why()), "Vav input: IFDOffset tag not present");
    }
    // "auto" goes on past the Vav driver to the next ones.
    vov::io::init();
    // A stream in the form the "bin" driver reads. `create_any` tries the drivers in turn, and the
    // Vav driver's refusal must not end the search.
    std::istringstream dump("3210\n1 1\n0\n");
    std::unique_ptr<vov::io::_input_file_itf> found(vov::io::g_ifactories.create_any(dump));
    EXPECT_EQ(found->name(), "bin");
    std::istringstream vav(saved(*image));
    // A real Vav file is claimed by the Vav driver.
    std::unique_ptr<vov::io::_input_file_itf> first(vov::io::g_ifactories.create_any(vav));
    EXPECT_EQ(first->name(), "vav");
}

TEST_F(VavDrivers, SavesThroughTheFrameworkByExtension) {
    vov::io::init();
    vov_test::TempFolder dir;
    const std::string path = dir.path() + "/shot.vav";
    auto image = picture(64, 48);
    vov::configuration::_config_params params;
    // The ".vav" extension of "file" selects the driver, and driver options take the "vav."
    // prefix.
    params.set_string("file", std::wstring(path.begin(), path.end()));
    params.set_string("vav.precision", L"2");
    vov::cmss::_cmss cmss{true};
    vov_test::RecordingController ctl;
    vov::io::_output_driver().save_image(cmss, *image, params, ctl);
    ASSERT_FALSE(ctl.reports.empty());
    // The last progress report is 1.0, marking a finished save.
    EXPECT_EQ(ctl.reports.back(), 1.0f);
    const auto back = loaded(vov_test::read_file(path));
    // Precision 2 gives q = 50 and sB = 15, so the allowed b error is about 0.0333.
    EXPECT_LE(max_difference(*image, *back, 0), 0.5f / (0.3f * 50.0f) * 1.001f);

    // Refused precision: nothing written, the earlier file stays.
    params.set_string("vav.precision", L"10.5");
    // The earlier file is read first. The refused precision then throws before the file is opened
    // for writing, so its bytes stay the same.
    const std::string before = vov_test::read_file(path);
    EXPECT_THROW(vov::io::_output_driver().save_image(cmss, *image, params, ctl),
                 vov::_brxerror_bad_argument);
    EXPECT_EQ(vov_test::read_file(path), before);
}

}  // namespace
