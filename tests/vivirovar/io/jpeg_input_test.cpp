// The JPEG input driver: samples against djpeg over files made by cjpeg and
// ImageMagick, the ICC chunk rules, the "JPEG" block and the library's
// refusals of broken files.

#include <cmath>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jpeg_fixtures.h"
#include "support/command.h"
#include "support/crafted_files.h"
#include "support/debian_profiles.h"
#include "support/error_text.h"
#include "support/files.h"
#include "support/resource_use.h"
#include "support/temp_folder.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/config_params.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/io/Jpeg_input.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/meta/meta_adapter_int.h"
#include "vivirovar/meta/meta_adapter_object.h"
#include "vivirovar/meta/meta_adapter_string.h"
#include "vivirovar/task_controller.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov::io::jpeg_input;
using namespace jpeg_fixture;
using vov::image::_generic_image;
using vov::image::_generic_image_meta;
namespace crafted = vov_test::crafted;

// The decoded samples of the bytes, as the driver returns them.
struct decoded {
    // Owns the driver's image; load copies the samples and channel count out of it.
    std::unique_ptr<_generic_image> image;
    std::string samples;
    int channels = 0;
};

// Decodes through the whole driver path: create_file, set_parameters, then create_image; with
// noprofile the JPEG_NOPROFILE parameter is set to "true" first.
decoded load(const std::string& bytes, bool noprofile = false) {
    std::istringstream in(bytes);
    std::unique_ptr<vov::io::_input_file_itf> file(_input_jpeg_factory().create_file(in));
    vov::configuration::_config_params params;
    if (noprofile) params.set_string(JPEG_NOPROFILE.name, L"true");
    file->set_parameters(params);
    decoded d;
    d.image.reset(file->create_image(vov::g_task_controller_dummy));
    // A reference dynamic_cast throws std::bad_cast if the driver returns another image type,
    // which ends the test with an error instead of reading a wrong raster.
    const auto& raster = dynamic_cast<_input_jpeg_image&>(*d.image).get_raster();
    // The raster's bytes become a string that can be compared with djpeg's PNM samples byte for
    // byte.
    d.samples.assign(reinterpret_cast<const char*>(raster.data()), std::size_t(raster.size()));
    // The channel count comes from the colorspace: 3 for the RGB cases, 4 for the CMYK one.
    d.channels = d.image->get_meta().get_colorspace().datacount();
    return d;
}

// Header only: create_meta reads metadata without decoding pixels, so errors seen through meta_of
// come from the header.
std::unique_ptr<_generic_image_meta> meta_of(const std::string& bytes) {
    std::istringstream in(bytes);
    std::unique_ptr<vov::io::_input_file_itf> file(_input_jpeg_factory().create_file(in));
    return std::unique_ptr<_generic_image_meta>(file->create_meta());
}

// An integer list tag of the JPEG format block, e.g. {2, 1, 1} for "H Sampling" of a 2x2 file.
std::vector<int> ints(const _generic_image_meta& meta, const char* tag) {
    return vov::image::_meta_tag_read_int::mget(meta.get_format(G_JPEG_BLOCK).get_tag(tag));
}

class JpegInput : public testing::Test {
protected:
    void SetUp() override {
        // Every fixture test needs both tools, so it is skipped, not failed, where they are not
        // installed.
        if (!vov_test::have_tool("cjpeg") || !vov_test::have_tool("djpeg")) GTEST_SKIP() << "cjpeg/djpeg missing";
    }
    // Neither 61 nor 37 is a multiple of 8 or 16, so by default the picture ends in partial blocks
    // on both edges.
    std::string cjpeg(const std::string& options, int w = 61, int h = 37) {
        return jpeg_fixture::cjpeg(folder_.path(), ppm(w, h), options);
    }
    vov_test::TempFolder folder_;
};

TEST_F(JpegInput, SamplesEqualDjpeg) {
    const struct {
        const char* name;
        const char* options;
    } cases[] = {
        {"baseline", "-quality 90"},
        {"progressive", "-progressive -quality 80"},
        {"4:2:0", "-sample 2x2,1x1,1x1"},
        {"4:4:4", "-sample 1x1,1x1,1x1 -quality 95"},
        {"4:2:2 optimised with restarts", "-sample 2x1 -optimize -restart 2"},
        {"greyscale", "-grayscale"},
        {"arithmetic", "-arithmetic"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string jpeg = cjpeg(c.options);
        ASSERT_FALSE(jpeg.empty());
        const pnm ref = djpeg(folder_.path(), jpeg);
        const decoded d = load(jpeg);
        // Three channels even in the greyscale case, where djpeg writes one.
        ASSERT_EQ(d.channels, 3);
        ASSERT_EQ(d.image->get_meta().get_width(), ref.width);
        ASSERT_EQ(d.image->get_meta().get_height(), ref.height);
        std::string expected = ref.samples;
        if (ref.channels == 1) {
            // A grey file comes out as RGB without a profile.
            expected.clear();
            // Each grey sample is tripled, e.g. 77 becomes 77, 77, 77.
            for (char v : ref.samples) expected.append(3, v);
        }
        // No tolerance: the driver must match djpeg byte for byte.
        EXPECT_TRUE(d.samples == expected);
    }
}

TEST_F(JpegInput, CmykFileWithItsProfileInThreeChunksGivesTheLibrarysCmykSamples) {
    const std::string profile =
        vov_test::read_file(vov_test::debian_profile("ghostscript/default_cmyk.icc"));
    // A chunk carries at most 65519 profile bytes: the length field tops out at 65535, less 2 for
    // itself, 12 for the ICC_PROFILE name and 2 for sequence and count. A profile of more than
    // twice that needs a non-empty third chunk.
    if (profile.size() <= 2 * 65519) GTEST_SKIP() << "no CMYK profile of more than two chunks";
    if (!vov_test::have_tool(vov_test::convert_tool())) GTEST_SKIP() << "ImageMagick missing";
    const std::string in = folder_.path() + "/in.ppm", out = folder_.path() + "/cmyk.jpg";
    vov_test::write_bytes(in, ppm(45, 23));
    const std::string cmyk =
        made_by(vov_test::convert_tool() + " " + quoted(in) + " -colorspace CMYK " + quoted(out), out);
    ASSERT_FALSE(cmyk.empty());
    const std::size_t c = 65519;
    // Chunk 3 takes whatever lies past 2 × 65519 bytes.
    const std::string jpeg = with_segments(cmyk, {icc_chunk(1, 3, profile.substr(0, c)),
                                                  icc_chunk(2, 3, profile.substr(c, c)),
                                                  icc_chunk(3, 3, profile.substr(2 * c))});
    const decoded d = load(jpeg);
    const auto* icc = dynamic_cast<const vov::color::_colorspace_ICC*>(&d.image->get_meta().get_colorspace());
    ASSERT_NE(icc, nullptr);
    // The three joined chunks must give back the file's profile exactly.
    EXPECT_TRUE(icc->get_profile() == profile);
    ASSERT_EQ(d.channels, 4);
    // djpeg writes a CMYK file as RGB with r = c * k / 255 (rounded), and
    // so on; the driver's samples are the library's CMYK, unconverted.
    const pnm ref = djpeg(folder_.path(), jpeg);
    // Three samples per pixel against four, e.g. 45 × 23 pixels give 3105 bytes from djpeg and
    // 4140 from the driver.
    ASSERT_EQ(ref.samples.size(), d.samples.size() / 4 * 3);
    std::size_t differing = 0;
    for (std::size_t p = 0; p < d.samples.size() / 4; ++p) {
        const auto at = [&](std::size_t k) { return double(static_cast<unsigned char>(d.samples[4 * p + k])); };
        for (std::size_t k = 0; k < 3; ++k) {
            // Example: c = 200, k = 128 gives 200 × 128 / 255 = 100.39, rounded to 100.
            const int rgb = int(at(k) * at(3) / 255.0 + 0.5);
            differing += rgb != static_cast<unsigned char>(ref.samples[3 * p + k]);
        }
    }
    EXPECT_EQ(differing, 0u);
    // The block records the file's own coding, YCCK here, although the samples come out as CMYK.
    EXPECT_EQ(vov::image::_meta_tag_read_string::get(d.image->get_meta().get_format(G_JPEG_BLOCK).get_tag("JPEG Colorspace")),
              "YCCK");
}

TEST_F(JpegInput, ProfileChunksAreJoinedOnlyWhenAllComeInOrder) {
    const std::string profile = vov_test::read_file(vov_test::debian_profile("colord/sRGB.icc"));
    ASSERT_FALSE(profile.empty());
    // The last part takes the remainder, e.g. a 3145-byte profile splits into 1048, 1048 and 1049
    // bytes.
    const std::size_t third = profile.size() / 3;
    const std::string p1 = profile.substr(0, third), p2 = profile.substr(third, third), p3 = profile.substr(2 * third);
    const struct {
        const char* name;
        std::vector<std::string> chunks;
        bool joined;
    } cases[] = {
        {"1, 2, 3", {icc_chunk(1, 3, p1), icc_chunk(2, 3, p2), icc_chunk(3, 3, p3)}, true},
        {"2, 1, 3", {icc_chunk(2, 3, p2), icc_chunk(1, 3, p1), icc_chunk(3, 3, p3)}, false},
        {"last missing", {icc_chunk(1, 3, p1), icc_chunk(2, 3, p2)}, false},
        {"count 0 ignored", {icc_chunk(1, 3, p1), icc_chunk(2, 0, p2), icc_chunk(2, 3, p2), icc_chunk(3, 3, p3)}, true},
        {"other count ignored", {icc_chunk(1, 3, p1), icc_chunk(2, 4, p2), icc_chunk(2, 3, p2), icc_chunk(3, 3, p3)}, true},
        {"one chunk", {icc_chunk(1, 1, profile)}, true},
    };
    const std::string jpeg = cjpeg("-quality 90");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto meta = meta_of(with_segments(jpeg, c.chunks));
        const auto* icc = dynamic_cast<const vov::color::_colorspace_ICC*>(&meta->get_colorspace());
        // A profile is made only when chunks 1 to count arrive in sequence with one count. A chunk
        // whose count is 0 or differs is skipped, as the two "ignored" cases show. Reordering or a
        // missing last chunk leaves no ICC colorspace at all.
        EXPECT_EQ(icc != nullptr, c.joined);
        if (icc) {
            EXPECT_TRUE(icc->get_profile() == profile);
        }
    }
    // "noprofile" keeps sRGB whatever the file holds.
    const decoded d = load(with_segments(jpeg, cases[0].chunks), true);
    EXPECT_EQ(dynamic_cast<const vov::color::_colorspace_ICC*>(&d.image->get_meta().get_colorspace()), nullptr);
}

// A camera's EXIF thumbnail (IFD1, put there by exiftool) becomes the
// "Thumbnail" tag, turned as the picture is; one that does not decode is
// left out and the rest of the metadata stays.
TEST_F(JpegInput, TheExifThumbnailBecomesTheThumbnailTag) {
    if (!vov_test::have_tool("exiftool")) GTEST_SKIP() << "exiftool puts the thumbnail in";
    // A 16x10 JPEG with cjpeg's default options becomes the thumbnail; djpeg's decoding of it is
    // the reference.
    const std::string thumb = cjpeg("", 16, 10);
    const pnm reference = djpeg(folder_.path(), thumb);
    const std::string thumbPath = folder_.path() + "/thumb.jpg", mainPath = folder_.path() + "/main.jpg";
    vov_test::write_bytes(thumbPath, thumb);
    struct Case { const char* what; const char* orientation; int w, h; bool broken; };
    const Case kCases[] = {
        {"upright", "1", 16, 10, false},
        {"held upright", "6", 10, 16, false},
        {"a thumbnail without its start marker", "1", 0, 0, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        vov_test::write_bytes(mainPath, cjpeg("", 61, 37));
        // exiftool rewrites main.jpg in place with the orientation and the thumbnail file as its
        // EXIF thumbnail image.
        ASSERT_EQ(vov_test::run_command("exiftool -q -overwrite_original -n -ExposureTime=0.005 -Orientation=" +
                                        std::string(c.orientation) +
                                        " '-ThumbnailImage<=" + thumbPath + "' " + vov_test::quoted(mainPath))
                      .status,
                  0);
        std::string bytes = vov_test::read_file(mainPath);
        if (c.broken) {
            // The thumbnail is found inside the main file by its first 64 bytes; zeroing its first
            // two bytes removes its start-of-image marker.
            const auto at = bytes.find(thumb.substr(0, 64));
            ASSERT_NE(at, std::string::npos);
            bytes[at] = bytes[at + 1] = 0;
        }
        // The header's metadata, then the image's, made by the same file.
        std::istringstream in(bytes);
        std::unique_ptr<vov::io::_input_file_itf> file(_input_jpeg_factory().create_file(in));
        const std::unique_ptr<_generic_image_meta> meta(file->create_meta());
        const std::unique_ptr<_generic_image> image(file->create_image(vov::g_task_controller_dummy));
        // EXIF stays in every case, with or without a usable thumbnail.
        EXPECT_TRUE(meta->get_format_blocks().count("EXIF"));
        if (c.broken) {
            EXPECT_FALSE(meta->count(vov::image::VOV_META_THUMBNAIL));
            EXPECT_FALSE(image->get_meta().count(vov::image::VOV_META_THUMBNAIL));
            continue;
        }
        ASSERT_TRUE(image->get_meta().count(vov::image::VOV_META_THUMBNAIL));
        // The image's tag carries the same data as the header's, so both paths give one thumbnail.
        EXPECT_EQ(image->get_meta().get_tag(vov::image::VOV_META_THUMBNAIL).data(),
                  meta->get_tag(vov::image::VOV_META_THUMBNAIL).data());
        const std::unique_ptr<vov::image::_bitmap_image_uint8> shown(
            vov::image::_meta_tag_read_object<vov::image::_bitmap_image_uint8>::get(
                meta->get_tag(vov::image::VOV_META_THUMBNAIL)));
        ASSERT_TRUE(shown);
        // Orientation 6 swaps the sides: the 16x10 thumbnail reads as 10x16.
        ASSERT_EQ(shown->get_meta().get_width(), c.w);
        ASSERT_EQ(shown->get_meta().get_height(), c.h);
        const auto& raster = shown->get_raster();
        const std::string samples(reinterpret_cast<const char*>(raster.data()), std::size_t(raster.size()));
        // Turned a quarter clockwise: the stored bottom-left pixel comes first.
        const std::size_t first = c.orientation[0] == '6' ? std::size_t(9 * 16 * 3) : 0;
        EXPECT_EQ(samples.substr(0, 3), reference.samples.substr(first, 3));
        if (c.orientation[0] == '1') {
            // Only the upright case can compare whole rasters with the reference without turning
            // it.
            EXPECT_EQ(samples, reference.samples);
        }
    }
}

TEST_F(JpegInput, JpegBlockRecordsTheCoding) {
    // Progressive 4:2:0 at quality 70, so the block must record luma sampled 2x2 and both chroma
    // components 1x1.
    const std::string jpeg = cjpeg("-progressive -sample 2x2,1x1,1x1 -quality 70");
    const auto meta = meta_of(jpeg);
    EXPECT_EQ(ints(*meta, "Components"), std::vector<int>{3});
    EXPECT_EQ(ints(*meta, "Component ID"), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ints(*meta, "H Sampling"), (std::vector<int>{2, 1, 1}));
    EXPECT_EQ(ints(*meta, "V Sampling"), (std::vector<int>{2, 1, 1}));
    // Luma uses table 0 and both chroma components table 1.
    EXPECT_EQ(ints(*meta, "Qtable index"), (std::vector<int>{0, 1, 1}));
    const std::vector<int> q = ints(*meta, "QTables");
    // 130 values starting with 2 and 64, as many as 2 + 2 × 64.
    ASSERT_EQ(q.size(), 130u);
    EXPECT_EQ(q[0], 2);
    EXPECT_EQ(q[1], 64);
    EXPECT_EQ(ints(*meta, "Info version"), (std::vector<int>{0, 0}));
    const auto& block = meta->get_format(G_JPEG_BLOCK);
    EXPECT_EQ(vov::image::_meta_tag_read_string::get(block.get_tag("Mode")), "progressive");
    EXPECT_EQ(vov::image::_meta_tag_read_string::get(block.get_tag("JPEG Colorspace")), "YCbCr");
    EXPECT_EQ(vov::image::_meta_tag_read_string::get(block.get_tag("Coding")), "Huffman");
    EXPECT_NEAR(vov::image::_meta_tag_read_float::get(meta->get_tag(vov::image::get_meta_B0())), G_JPEG_B0, 1e-7);
}

TEST_F(JpegInput, BrokenFilesGiveTheLibrarysError) {
    const std::string jpeg = cjpeg("-quality 90", 64, 64);
    ASSERT_GT(jpeg.size(), 1000u);
    std::string png = vov_test::bytes({0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A});
    png.append(64, '\0');
    // The message names the first two bytes read, here the start of the PNG signature.
    EXPECT_EQ(vov_test::what_of([&] { meta_of(png); }), "Not a JPEG file: starts with 0x89 0x50");
    EXPECT_EQ(vov_test::what_of([&] { meta_of(""); }), "Empty input file");
    // The header ends at the first scan: a file cut in its data opens, and
    // fails for want of bytes when decoded.
    EXPECT_EQ(vov_test::what_of([&] { load(jpeg.substr(0, jpeg.size() / 2)); }), "Empty input file");
    // Bytes before a marker make the library warn, which refuses the file.
    std::string stray = jpeg.substr(0, 2) + "x" + jpeg.substr(2);
    // Only the library's core wording is checked, not the full text.
    EXPECT_NE(vov_test::what_of([&] { meta_of(stray); }).find("extraneous bytes before marker"), std::string::npos);
    // No image in the stream: the header alone is not a picture.
    EXPECT_NE(vov_test::what_of([&] { meta_of(jpeg.substr(0, 2) + jpeg.substr(jpeg.size() - 2)); }), "no error");
    // Damaged entropy-coded data: an error, never a crash or partial image.
    const std::size_t scan = jpeg.find("\xFF\xDA");
    ASSERT_NE(scan, std::string::npos);
    for (std::size_t step : {7u, 13u, 31u}) {
        std::string bad = jpeg;
        // From 20 bytes into the scan, every step-th byte becomes 0xFF; k + 1 < size spares the
        // last byte. Three steps give differently spaced damage.
        for (std::size_t k = scan + 20; k + 1 < bad.size(); k += step) bad[k] = char(0xFF);
        SCOPED_TRACE(step);
        // what_of yields "no error" only when nothing was thrown, so any error passes.
        EXPECT_NE(vov_test::what_of([&] { load(bad); }), "no error");
    }
}

TEST_F(JpegInput, AHugeDeclaredSizeIsRefusedBeforeThePixelsAreAllocated) {
    std::string jpeg = cjpeg("-quality 90", 16, 16);
    ASSERT_LT(jpeg.size(), 1000u);
    // The frame header: marker, length, precision, then height and width.
    const std::size_t sof = jpeg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // Height and width follow 2 bytes of marker, 2 of length and 1 of precision, at sof + 5 and
    // sof + 7; each is written high byte first.
    for (std::size_t at : {sof + 5, sof + 7}) {
        jpeg[at] = char(65000 >> 8);
        jpeg[at + 1] = char(65000 & 0xFF);
    }
    // The header alone opens; the picture is refused.
    std::istringstream in(jpeg);
    // create_file alone succeeds with the huge size, so the refusal comes from reading the header
    // and decoding.
    EXPECT_NO_THROW(std::unique_ptr<vov::io::_input_file_itf>(_input_jpeg_factory().create_file(in)));
    EXPECT_EQ(vov_test::what_of([&] { meta_of(jpeg); }), "JPEG input: image too large");
    EXPECT_EQ(vov_test::what_of([&] { load(jpeg); }), "JPEG input: image too large");
    // measure records peak memory growth during the refused load. 65000 × 65000 × 3 samples would
    // be about 12.7 GB, so a peak under 50 MiB means the pixel buffer was never allocated.
    const auto use = vov_test::measure([&] { vov_test::what_of([&] { load(jpeg); }); });
    RecordProperty("peak_growth_kib", int(use.peak_mib * 1024));
    EXPECT_LT(use.peak_mib, 50.0) << use.peak_mib << " MiB";
    // At the limit the size is accepted: 16384 x 16384 opens its header.
    std::string largest = jpeg;
    for (std::size_t at : {sof + 5, sof + 7}) {
        largest[at] = char(16384 >> 8);
        largest[at + 1] = char(16384 & 0xFF);
    }
    // 16384 on both sides is exactly at the limit and passes the header.
    EXPECT_NO_THROW(meta_of(largest));
}

TEST_F(JpegInput, QuantisationTableNumberOutsideTheFourIsRefused) {
    std::string jpeg = cjpeg("-quality 90");
    // The frame header's first component: id, sampling, table number.
    const std::size_t sof = jpeg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // Offset 12 is the first component's table number: marker 2, length 2, precision 1, height 2,
    // width 2 and component count 1 make 10, then id and sampling.
    jpeg[sof + 10 + 2] = char(200);
    EXPECT_EQ(vov_test::what_of([&] { meta_of(jpeg); }), "Bad JPEG: missing quantization table N2");
}

// Each scan is a pass over the whole picture and costs a few bytes: a file
// of more scans than encoders write is refused as its scan past the limit
// starts, with a message that says so.
TEST(JpegInputLimits, AFileOfMoreScansThanTheLimitIsRefused) {
    // The refusal text embeds G_MAX_SCANS, so the expected message follows the limit.
    const std::string refused = "JPEG input: more than " + std::to_string(G_MAX_SCANS) + " scans";
    const struct {
        const char* what;
        int scans;
        std::string result;
    } kCases[] = {
        {"one scan", 1, "opened"},
        {"at the limit", G_MAX_SCANS, "opened"},
        {"one scan more", G_MAX_SCANS + 1, refused},
        {"every scan one component can have", 704, refused},
    };
    for (const auto& c : kCases)
        for (const bool arithmetic : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (arithmetic ? ", arithmetic" : ", Huffman"));
            const std::string jpeg = crafted::jpeg_scans(40, 24, c.scans, arithmetic);
            const std::string result = vov_test::what_of([&] {
                const decoded d = load(jpeg);
                // The flat grey picture, whatever its coefficients' last bits.
                EXPECT_EQ(d.samples, std::string(40 * 24 * 3, char(128)));
                // Throwing "opened" after the checks gives success a text of its own, compared
                // with result just like the refusal message.
                throw std::runtime_error("opened");
            });
            EXPECT_EQ(result, c.result);
        }
}

// A thumbnail over the limit is left out (its header is checked before
// anything of it is decoded: CraftedFiles measures what that saves), and so
// is one the decoder refuses; the picture opens with its EXIF data either
// way.
TEST(JpegInputLimits, AnExifThumbnailOverTheLimitIsLeftOutBeforeItIsDecoded) {
    const struct {
        const char* what;
        std::string thumbnail;
        bool kept;
    } kCases[] = {
        {"1024 x 1024, at the limit", crafted::jpeg_scans(1024, 1024, 1), true},
        {"1024 x 1025", crafted::jpeg_scans(1024, 1025, 1), false},
        {"16384 x 16384 declared in a few hundred bytes",
         crafted::jpeg_declaring(crafted::jpeg_scans(16, 16, 1), 16384, 16384), false},
        {"more scans than the limit", crafted::jpeg_scans(64, 64, G_MAX_SCANS + 1), false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // Each thumbnail is wrapped in EXIF inside a JPEG and only the header is read; EXIF must
        // remain whether the thumbnail is kept or not.
        const auto meta = meta_of(crafted::jpeg_with_exif(crafted::exif_with_thumbnail(c.thumbnail)));
        EXPECT_TRUE(meta->get_format_blocks().count("EXIF"));
        // 1024 x 1024 is kept and 1024 x 1025 is not, so one extra row crosses the limit. The
        // declared 16384 x 16384 and the over-scanned thumbnail are dropped too.
        ASSERT_EQ(meta->count(vov::image::VOV_META_THUMBNAIL), c.kept ? 1u : 0u);
        if (!c.kept) continue;
        const std::unique_ptr<vov::image::_bitmap_image_uint8> shown(
            vov::image::_meta_tag_read_object<vov::image::_bitmap_image_uint8>::get(
                meta->get_tag(vov::image::VOV_META_THUMBNAIL)));
        ASSERT_TRUE(shown);
        // Only the square 1024 x 1024 case is kept, so equal sides show it decoded to its own
        // shape.
        EXPECT_EQ(shown->get_meta().get_width(), shown->get_meta().get_height());
    }
}

}  // namespace
