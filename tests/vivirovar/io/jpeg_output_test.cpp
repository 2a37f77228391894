// The JPEG output driver: its parameters as ImageMagick and djpeg see them,
// the APP1 and APP2 markers, "original" mode against the source's coding,
// a picture of several bands against cjpeg, and a stream that fails.

#include <cwchar>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jpeg_fixtures.h"
#include "support/command.h"
#include "support/debian_profiles.h"
#include "support/error_text.h"
#include "support/files.h"
#include "support/temp_folder.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/color_setup.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/config_params.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/io/Jpeg_input.h"
#include "vivirovar/io/Jpeg_output.h"
#include "vivirovar/io/format_drivers.h"
#include "vivirovar/io/tiff_meta.h"
#include "vivirovar/iobase/input_driver.h"
#include "vivirovar/meta/meta_adapter_int.h"
#include "vivirovar/meta/meta_adapter_string.h"
#include "vivirovar/task_controller.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov::io::jpeg_output;
using namespace jpeg_fixture;
using vov::image::_internal_image;
using vov::image::_meta_tag_write_int;
using vov::image::_meta_tag_write_string;

// Builds parameters by passing each key/value pair, in list order, to set_string.
vov::configuration::_config_params options(std::initializer_list<std::pair<const char*, const wchar_t*>> list) {
    vov::configuration::_config_params p;
    for (const auto& [k, v] : list) p.set_string(k, v);
    return p;
}

// An internal image opened from the JPEG bytes, as the editor opens one.
std::unique_ptr<_internal_image> internal_from(const std::string& jpeg) {
    // The colour model and the format drivers are set up before the input driver creates the
    // image; the setup runs again for every image opened.
    vov::testing::init_color_model();
    vov::io::init();
    std::istringstream in(jpeg);
    // The "format" parameter names the JPEG driver outright; the returned raw pointer is owned by
    // the unique_ptr from here on.
    return std::unique_ptr<_internal_image>(vov::io::_input_driver().create_image(
        vov::g_task_controller_dummy, vov::cmss::_cmss(true), options({{"format", L"jpeg"}}), in));
}

// The factory builds the output file from the image's metadata and the "original" flag, and the
// parameters are set before save so they apply to that save; errors from either call propagate to
// the caller.
void save_into(std::ostream& out, const vov::image::_generic_image& image,
               const vov::configuration::_config_params& params, bool original) {
    std::unique_ptr<vov::io::_output_file_itf> file(_output_jpeg_factory().create_file(image.get_meta(), original));
    file->set_parameters(params);
    file->save(image, out, vov::cmss::_cmss(true), vov::g_task_controller_dummy);
}

// With no parameters and original off, the file is what the driver's defaults produce.
std::string saved(const vov::image::_generic_image& image, const vov::configuration::_config_params& params = {},
                  bool original = false) {
    std::ostringstream out;
    save_into(out, image, params, original);
    return out.str();
}

// Keeps the markers of one code in the order they appear in the file, e.g. 0xE1 for APP1 or 0xE2
// for APP2.
std::vector<marker> markers_with(const std::string& jpeg, int code) {
    std::vector<marker> found;
    for (auto& m : markers_of(jpeg))
        if (m.code == code) found.push_back(m);
    return found;
}

// The lines of djpeg's report that describe the coding: frame type,
// components with sampling and tables, the tables' values.
std::string coding_of(const std::string& report) {
    std::istringstream in(report);
    std::string line, kept;
    bool in_table = false;
    while (std::getline(in, line)) {
        // An empty line counts as not numbers, so it closes a table like any text line.
        const bool numbers = line.find_first_not_of(" 0123456789") == std::string::npos && !line.empty();
        if (line.rfind("Start Of Frame", 0) == 0 || line.rfind("    Component", 0) == 0 ||
            line.rfind("Define Quantization Table", 0) == 0 || (in_table && numbers))
            kept += line + "\n";
        // The state is updated after the keep decision, so the table header itself is kept by its
        // prefix and only the lines after it count as table values.
        if (line.rfind("Define Quantization Table", 0) == 0) in_table = true;
        else if (!numbers) in_table = false;
    }
    return kept;
}

// Each test starts from a 53x29 source that cjpeg codes at quality 92, opened as an internal
// image; the whole suite is skipped when cjpeg or djpeg cannot be found.
class JpegOutput : public testing::Test {
protected:
    void SetUp() override {
        if (!vov_test::have_tool("cjpeg") || !vov_test::have_tool("djpeg")) GTEST_SKIP() << "cjpeg/djpeg missing";
        source_ = jpeg_fixture::cjpeg(folder_.path(), ppm(53, 29), "-quality 92");
        image_ = internal_from(source_);
    }
    // Every call overwrites the same id.jpg in the temporary folder, and identify's error output
    // is discarded.
    std::string identify(const std::string& jpeg) {
        const std::string path = folder_.path() + "/id.jpg";
        vov_test::write_bytes(path, jpeg);
        return vov_test::run_command("identify -verbose " + quoted(path) + " 2>/dev/null").out;
    }
    vov_test::TempFolder folder_;
    std::string source_;
    std::unique_ptr<_internal_image> image_;
};

// The bounds 0 and 100 are accepted and the values just outside them are refused; a value that is
// not a number raises no error here.
TEST_F(JpegOutput, QualityOutsideTheRangeIsRefused) {
    const struct {
        const wchar_t* value;
        bool accepted;
    } cases[] = {{L"101", false}, {L"-1", false}, {L"0", true}, {L"100", true}, {L"abc", true}};
    for (const auto& c : cases) {
        // The wide value is narrowed one character at a time, which keeps these ASCII values
        // intact.
        SCOPED_TRACE(std::string(c.value, c.value + wcslen(c.value)));
        // A fresh output file for each case, so a value set by an earlier case is not present.
        std::unique_ptr<vov::io::_output_file_itf> file(_output_jpeg_factory().create_file(image_->get_meta(), false));
        // what_of yields the thrown error's text, or "no error" when the lambda returns normally.
        const std::string what = vov_test::what_of([&] { file->set_parameters(options({{"quality", c.value}})); });
        EXPECT_EQ(what, c.accepted ? "no error" : "JPEG output: quality is not in 0..100");
    }
}

// With default parameters identify reports quality 75 and no interlace, and with no profile
// parameter there is no APP2 marker.
TEST_F(JpegOutput, ParametersShowInTheFile) {
    if (!vov_test::have_tool("identify")) GTEST_SKIP() << "ImageMagick's identify missing";
    const std::string plain = saved(*image_);
    const std::string plain_report = identify(plain);
    EXPECT_NE(plain_report.find("Quality: 75"), std::string::npos);
    EXPECT_NE(plain_report.find("Interlace: None"), std::string::npos);
    EXPECT_TRUE(markers_with(plain, 0xE2).empty());

    const std::string set = saved(*image_, options({{"quality", L"90"}, {"progressive", L"true"}}));
    const std::string report = identify(set);
    EXPECT_NE(report.find("Quality: 90"), std::string::npos);
    EXPECT_NE(report.find("Interlace: JPEG"), std::string::npos);

    // Optimised Huffman tables: the same samples in fewer bytes.
    const std::string optimised = saved(*image_, options({{"optimize", L"true"}}));
    // Optimised Huffman coding is lossless, so the decoded samples must be identical while the
    // file gets smaller.
    EXPECT_LT(optimised.size(), plain.size());
    EXPECT_TRUE(djpeg(folder_.path(), optimised).samples == djpeg(folder_.path(), plain).samples);
}

// Each APP2 chunk carries at most 65519 profile bytes: 65535 in the length field, minus its own 2
// bytes and the 14-byte header. A 65520-byte profile therefore splits into 65519 + 1.
TEST_F(JpegOutput, ProfileIsWrittenInChunksOfAMarker) {
    std::string base = vov_test::read_file(vov_test::debian_profile("colord/sRGB.icc"));
    ASSERT_FALSE(base.empty());
    const struct {
        std::size_t size;
        std::vector<std::size_t> chunks;
    } cases[] = {{base.size(), {base.size()}}, {65519, {65519, 0}}, {65520, {65519, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // The profile padded to the size, its header's size field to match.
        std::string profile = base;
        // Zero padding, then the first four bytes are set to the new size, big-endian; for example
        // 65520 = 0x0000FFF0 gives the bytes 00 00 FF F0.
        profile.resize(c.size, '\0');
        for (int k = 0; k < 4; ++k) profile[std::size_t(k)] = char(c.size >> (24 - 8 * k));
        const std::string path = folder_.path() + "/p.icc";
        vov_test::write_bytes(path, profile);
        // The path is widened character by character, which keeps the ASCII paths of the temporary
        // folder intact.
        const std::wstring wpath(path.begin(), path.end());
        const std::string jpeg = saved(*image_, options({{"profile", wpath.c_str()}}));
        const auto chunks = markers_with(jpeg, 0xE2);
        ASSERT_EQ(chunks.size(), c.chunks.size());
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            // Header of each chunk: "ICC_PROFILE" and a NUL, then the 1-based chunk number, then
            // the chunk count; the profile bytes follow from offset 14.
            EXPECT_EQ(chunks[i].data.substr(0, 12), std::string("ICC_PROFILE\0", 12));
            EXPECT_EQ(int(static_cast<unsigned char>(chunks[i].data[12])), int(i + 1));
            EXPECT_EQ(int(static_cast<unsigned char>(chunks[i].data[13])), int(c.chunks.size()));
            EXPECT_EQ(chunks[i].data.size() - 14, c.chunks[i]);
        }
        // The input driver joins them back.
        std::istringstream in(jpeg);
        // Reading back through the JPEG input factory must give an ICC colour space whose bytes,
        // padding included, equal the written profile.
        std::unique_ptr<vov::io::_input_file_itf> file(vov::io::jpeg_input::_input_jpeg_factory().create_file(in));
        std::unique_ptr<vov::image::_generic_image_meta> meta(file->create_meta());
        const auto* icc = dynamic_cast<const vov::color::_colorspace_ICC*>(&meta->get_colorspace());
        ASSERT_NE(icc, nullptr);
        EXPECT_TRUE(icc->get_profile() == profile);
    }
}

// A 40-character description fits one APP1 marker. A 70000-character one cannot, since the length
// field stops at 65535, so the EXIF is left out while the picture is still written.
TEST_F(JpegOutput, ExifThatDoesNotFitAMarkerIsLeftOut) {
    auto& blocks = image_->get_meta().get_format_blocks();
    blocks["EXIF"].put_tag("FlashpixVersion", _meta_tag_write_string::create_tag(L"0100"));
    blocks["EXIF"].put_tag("ColorSpace", _meta_tag_write_string::create_tag(L"sRGB"));
    const struct {
        std::size_t description;
        bool app1;
    } cases[] = {{40, true}, {70000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        blocks[vov::io::G_TIFF_BLOCK].put_tag("ImageDescription",
                                              _meta_tag_write_string::create_tag(std::wstring(c.description, L'd')));
        const std::string jpeg = saved(*image_);
        const auto app1 = markers_with(jpeg, 0xE1);
        ASSERT_EQ(app1.size(), c.app1 ? 1u : 0u);
        if (c.app1) {
            // "Exif" and two NULs, then a little-endian TIFF header, "II*" and a NUL.
            EXPECT_EQ(app1[0].data.substr(0, 10), std::string("Exif\0\0II*\0", 10));
        }
        // The picture itself is still written and decodes at its full width whether or not the
        // APP1 marker is there.
        EXPECT_EQ(djpeg(folder_.path(), jpeg).width, 53);
    }
}

// Two quantisation tables, eight values per line; entry k of table t is 3 + 5t + k % 11, e.g. t =
// 1, k = 10 gives 18. With -qslots 0,1,1 luma uses table 0 and both chroma components use table 1,
// under 2x2 luma sampling.
TEST_F(JpegOutput, OriginalModeKeepsTheSourceCoding) {
    const std::string tables = folder_.path() + "/q.txt";
    std::string q;
    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 64; ++k) q += std::to_string(3 + t * 5 + k % 11) + (k % 8 == 7 ? "\n" : " ");
    vov_test::write_bytes(tables, q);
    const std::string source = jpeg_fixture::cjpeg(
        folder_.path(), ppm(53, 29), "-progressive -sample 2x2,1x1,1x1 -qtables " + quoted(tables) + " -qslots 0,1,1");
    ASSERT_FALSE(source.empty());
    const auto image = internal_from(source);
    // In original mode the given quality and progressive setting must not change the coding, so
    // the copy's frame, components and tables equal the source's.
    const std::string copy = saved(*image, options({{"quality", L"20"}, {"progressive", L"false"}}), true);
    const std::string expected = coding_of(djpeg_verbose(folder_.path(), source));
    // 0xC2 is the progressive frame type, which confirms cjpeg honoured -progressive.
    EXPECT_NE(expected.find("Start Of Frame 0xc2"), std::string::npos);
    EXPECT_EQ(coding_of(djpeg_verbose(folder_.path(), copy)), expected);

    // Without "original" the parameters decide: sequential (quality 20
    // needs 16-bit tables, so extended sequential).
    const std::string plain = saved(*image, options({{"quality", L"20"}}));
    const std::string plain_coding = coding_of(djpeg_verbose(folder_.path(), plain));
    EXPECT_NE(plain_coding.find("Start Of Frame 0xc1"), std::string::npos);
    EXPECT_NE(plain_coding, expected);
}

// Every case damages one tag of the JPEG block, and original mode must then give exactly the
// coding that quality 33 gives without the block.
TEST_F(JpegOutput, OriginalModeIgnoresAnUnusableBlock) {
    const std::string fallback = coding_of(djpeg_verbose(folder_.path(), saved(*image_, options({{"quality", L"33"}}))));
    const struct {
        const char* name;
        const char* tag;
        vov::image::_meta_tag value;
    } cases[] = {
        {"too many components", "Components", _meta_tag_write_int::create_tag(12)},
        {"count against the colour space", "Components", _meta_tag_write_int::create_tag(2)},
        {"short component vector", "Component ID", _meta_tag_write_int::create_tag(std::vector<int>{1, 2})},
        {"sampling beyond 4", "H Sampling", _meta_tag_write_int::create_tag(std::vector<int>{9, 1, 1})},
        {"MCU too large", "V Sampling", _meta_tag_write_int::create_tag(std::vector<int>{4, 4, 4})},
        {"table number beyond the tables", "Qtable index", _meta_tag_write_int::create_tag(std::vector<int>{0, 5, 5})},
        {"tables cut short", "QTables", _meta_tag_write_int::create_tag(std::vector<int>{2, 64, 1, 2, 3})},
        {"table size", "QTables", _meta_tag_write_int::create_tag(std::vector<int>{1, 63, 1})},
        {"table count", "QTables", _meta_tag_write_int::create_tag(std::vector<int>{9, 64})},
        {"version", "Info version", _meta_tag_write_int::create_tag(std::vector<int>{1, 0})},
        {"empty version", "Info version", _meta_tag_write_int::create_tag(std::vector<int>{})},
        {"CMYK from RGB samples", "JPEG Colorspace", _meta_tag_write_string::create_tag(L"CMYK")},
        {"mode", "Mode", _meta_tag_write_string::create_tag(L"lossless")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh image for each case, so only one tag is damaged at a time.
        auto image = internal_from(source_);
        image->get_meta().get_format_blocks()[vov::io::jpeg_input::G_JPEG_BLOCK].put_tag(c.tag, c.value);
        const std::string jpeg = saved(*image, options({{"quality", L"33"}}), true);
        EXPECT_EQ(coding_of(djpeg_verbose(folder_.path(), jpeg)), fallback);
    }
}

// A stream buffer that takes `room` bytes and then fails, as a full disk.
class full_disk : public std::streambuf {
public:
    explicit full_disk(std::size_t room) : room_(room) {}

protected:
    // Takes as much of the write as room allows and returns that count; a count below n makes the
    // ostream set badbit. With room 100 and a 4096-byte write, 100 are taken and every later write
    // takes 0.
    std::streamsize xsputn(const char*, std::streamsize n) override {
        const std::streamsize taken = std::min<std::streamsize>(n, std::streamsize(room_));
        room_ -= std::size_t(taken);
        return taken;
    }
    // With no put area set, single characters also arrive here, and they fail once the room is
    // used up.
    int_type overflow(int_type c) override {
        if (room_ == 0) return traits_type::eof();
        --room_;
        return traits_type::not_eof(c);
    }

private:
    std::size_t room_;
};

// A picture of several bands (the last one short), rendered while the
// compressor takes the band before: the file is cjpeg's file of the samples
// the conversion renders, and a stream that fails half-way fails the save.
TEST_F(JpegOutput, BandsMakeTheFileCjpegMakesOfTheSamples) {
    // 400 rows in bands of 174 make three bands: 174, 174 and a last one of 52.
    const int width = 2000, height = 400;  // bands of 174 rows
    const std::unique_ptr<_internal_image> image =
        internal_from(jpeg_fixture::cjpeg(folder_.path(), ppm(width, height), "-quality 90"));
    // The test renders the image itself to 8-bit sRGB with the perceptual intent. It wraps those
    // bytes as a binary PPM (P6, width, height, maxval 255, raw RGB) for cjpeg to code at quality
    // 75, the default seen in ParametersShowInTheFile.
    vov::image::_bitmap_image_common<unsigned char> samples(
        new vov::image::_bitmap_image_meta(width, height, vov::color::_colorspace_sRGB::create(true)));
    vov::cmss::_cmss(true).convert_from_internal(*image, samples, vov::cmss::RI_PERCEPTUAL);
    const std::string rendered = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n" +
                                 std::string(reinterpret_cast<const char*>(samples.get_raster().data()),
                                             std::size_t(samples.get_raster().size()));
    const std::string file = saved(*image);
    // The comparison is byte for byte, headers included.
    EXPECT_TRUE(file == jpeg_fixture::cjpeg(folder_.path(), rendered, "-quality 75")) << "not cjpeg's bytes";

    // Room for half the file makes a write fail in the middle of the save.
    full_disk half(file.size() / 2);
    std::ostream out(&half);
    EXPECT_EQ(vov_test::what_of([&] { save_into(out, *image, {}, false); }),
              "JPEG encoding: Output file write error --- out of disk space?");
}

TEST_F(JpegOutput, AStreamThatFailsFailsTheSave) {
    const std::size_t size = saved(*image_).size();
    // Room of 0, 100 and one byte short of the file all fail the save; only room for the whole
    // file passes.
    for (std::size_t room : {std::size_t(0), std::size_t(100), size - 1}) {
        SCOPED_TRACE(room);
        full_disk buffer(room);
        std::ostream out(&buffer);
        EXPECT_EQ(vov_test::what_of([&] { save_into(out, *image_, {}, false); }),
                  "JPEG encoding: Output file write error --- out of disk space?");
    }
    full_disk enough(size);
    std::ostream out(&enough);
    EXPECT_EQ(vov_test::what_of([&] { save_into(out, *image_, {}, false); }), "no error");
}

}  // namespace
