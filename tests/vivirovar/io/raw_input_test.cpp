// The camera raw input over synthetic DNG files, against LibRaw's own tools
// (dcraw_emu develops, raw-identify describes).

#include "vivirovar/io/RAW_input.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/command.h"
#include "support/error_text.h"
#include "support/found_files.h"
#include "support/raw_decoder_stand_in.h"
#include "support/recording_controller.h"
#include "support/resource_use.h"
#include "support/synthetic_dng.h"
#include "support/temp_folder.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/color_setup.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/config_params.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/io/Jpeg_output.h"
#include "vivirovar/io/exif_tables.h"
#include "vivirovar/io/format_drivers.h"
#include "vivirovar/io/raw_datastream.h"
#include "vivirovar/io/raw_datastream_logger.h"
#include "vivirovar/io/tiff_fixtures.h"
#include "vivirovar/iobase/input_driver.h"
#include "vivirovar/iobase/input_size_printing.h"
#include "vivirovar/iobase/zorfstream.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/meta/meta_adapter_int.h"
#include "vivirovar/meta/meta_adapter_object.h"
#include "vivirovar/meta/meta_adapter_string.h"
#include "vivirovar/zorerror.h"
#include "vivirovar/zorraw.h"

namespace {

using namespace vov::io::raw_input;
using vov::image::_bitmap_image_common;
using vov::image::_generic_image;
using vov::image::_generic_image_meta;
using vov::image::_meta_collection;
using vov::image::_meta_tag_read_float;
using vov::image::_meta_tag_read_int;
using vov::image::_meta_tag_read_string;

// A synthetic shot written to a temporary file, and the same bytes in
// memory for the driver.
class RawFile {
public:
    explicit RawFile(const vov_test::_dng_shot& shot = {})
        : bytes_(vov_test::synthetic_dng(shot)), path_(folder_.path() + "/shot.dng"), stream_(bytes_) {
        std::ofstream(path_, std::ios::binary) << bytes_;
    }

    const std::string& path() const { return path_; }

    std::unique_ptr<vov::io::_input_file_itf> open(const vov::configuration::_config_params& params = {}) {
        std::unique_ptr<vov::io::_input_file_itf> file(_input_raw_factory().create_file(stream_));
        file->set_parameters(params);
        return file;
    }

    // What dcraw_emu develops with the driver's options and `extra` ones.
    tiff_fixture::libtiff_image developed_by_tool(const std::string& extra = "") const {
        const auto r = vov_test::run_command("dcraw_emu -4 -q 0 -W -o 0 " + extra + " -T " +
                                             vov_test::quoted(path_) + " 2>&1");
        EXPECT_EQ(r.status, 0) << r.out;
        return tiff_fixture::read_with_libtiff(path_ + ".tiff");
    }

private:
    vov_test::TempFolder folder_;
    std::string bytes_;
    std::string path_;
    std::istringstream stream_;
};

vov::configuration::_config_params params(bool libraw, bool camwb = false, int shot = 0) {
    vov::configuration::_config_params p;
    p.set_bool(RAW_LIBRAW.name, libraw);
    p.set_bool(RAW_CAM_WB.name, camwb);
    p.set_int(RAW_SHOT.name, shot);
    return p;
}

void expect_same_pixels(const _bitmap_image_common<unsigned short>& img, const tiff_fixture::libtiff_image& ref) {
    ASSERT_EQ(ref.bits, 16u);
    ASSERT_EQ(ref.samples, 3u);
    ASSERT_EQ(int(ref.width), img.get_meta().get_width());
    ASSERT_EQ(int(ref.height), img.get_meta().get_height());
    const unsigned short* raster = img.get_raster().data();
    std::size_t differ = 0, first = 0;
    for (std::size_t k = 0; k < ref.values.size(); ++k)
        if (raster[k] != ref.values[k] && differ++ == 0) first = k;
    EXPECT_EQ(differ, 0u) << "first at sample " << first << ": " << raster[first] << " vs " << ref.values[first];
}

std::unique_ptr<_generic_image_meta> meta_of(RawFile& raw, const vov::configuration::_config_params& p = {}) {
    return std::unique_ptr<_generic_image_meta>(raw.open(p)->create_meta());
}

std::vector<float> floats(const _meta_collection& block, const char* name) {
    return _meta_tag_read_float::mget(block.get_tag(name));
}

// The rest of the line after `key` in a tool's report, "" without one.
std::string line_after(const std::string& report, const std::string& key) {
    const auto at = report.find(key);
    if (at == std::string::npos) return "";
    const auto from = at + key.size();
    return report.substr(from, report.find('\n', from) - from);
}

// The chromaticity (e, f) of one camera-RGB colour in the colour space.
vov::color::_ef chromaticity(const vov::color::_colorspace& cs, const float rgb[3]) {
    auto* one = new _bitmap_image_common<float>(new vov::image::_bitmap_image_meta(1, 1, cs.clone()));
    std::copy(rgb, rgb + 3, one->get_raster().data());
    std::unique_ptr<vov::image::_internal_image> in(vov::cmss::_cmss(true).convert_to_internal(
        one, vov::g_task_controller_dummy, vov::cmss::RI_PERCEPTUAL));
    return vov::color::_ef(in->channele().data()[0], in->channelf().data()[0]);
}

// The JPEG file the library writes for an 8-bit sRGB picture of w x h
// pixels whose samples `paint` sets.
template <class Paint>
std::string srgb_jpeg(int w, int h, Paint paint) {
    vov::testing::init_color_model();
    auto* bitmap = new vov::image::_bitmap_image_uint8(
        new vov::image::_bitmap_image_meta(w, h, vov::color::_colorspace_sRGB::create(true)));
    paint(bitmap->get_raster());
    const vov::cmss::_cmss cms(true);
    const std::unique_ptr<vov::image::_internal_image> picture(
        cms.convert_to_internal(bitmap, vov::g_task_controller_dummy, vov::cmss::RI_PERCEPTUAL));
    std::ostringstream out;
    std::unique_ptr<vov::io::_output_file_itf> writer(
        vov::io::jpeg_output::_output_jpeg_factory().create_file(picture->get_meta(), false));
    writer->save(*picture, out, cms, vov::g_task_controller_dummy);
    return out.str();
}

class RawInput : public ::testing::Test {
protected:
    void SetUp() override {
        vov::testing::init_color_model();
        if (!vov_test::have_tool("dcraw_emu") || !vov_test::have_tool("raw-identify"))
            GTEST_SKIP() << "LibRaw's tools missing";
    }
};

TEST_F(RawInput, StandardPathDevelopsAsLibRawsTool) {
    for (bool camwb : {false, true}) {
        SCOPED_TRACE(camwb ? "camera white" : "daylight white");
        RawFile raw;
        auto file = raw.open(params(true, camwb));
        std::unique_ptr<_generic_image> img(file->create_image(vov::g_task_controller_dummy));
        EXPECT_EQ(img->get_type(), vov::image::IMGTYPE_BITMAP);
        auto* bitmap = dynamic_cast<_bitmap_image_common<unsigned short>*>(img.get());
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(dynamic_cast<vov::raw::_raw_image*>(img.get()), nullptr);
        expect_same_pixels(*bitmap, raw.developed_by_tool(camwb ? "-w" : ""));
    }
}

TEST_F(RawInput, CameraRgbPathDevelopsWithUnitMultipliersAndUnclippedHighlights) {
    vov_test::_dng_shot shot;
    shot.exposure = 1.0 / 60;  // the blue corner clips
    RawFile raw(shot);
    auto file = raw.open(params(false));
    std::unique_ptr<_generic_image> img(file->create_image(vov::g_task_controller_dummy));
    EXPECT_EQ(img->get_type(), vov::raw::IMGTYPE_RAW);
    auto* undeveloped = dynamic_cast<vov::raw::_raw_image*>(img.get());
    ASSERT_NE(undeveloped, nullptr);
    expect_same_pixels(*undeveloped, raw.developed_by_tool("-r 1 1 1 1 -H 1"));

    // The as-shot white is the tint the file records: relative to the camera
    // white it makes that tint grey.
    const _meta_collection& block = img->get_meta().get_format("LibRaw");
    const auto tone = floats(block, "Shot White Tone");
    const auto camera = floats(block, "Camera White");
    ASSERT_EQ(tone.size(), 2u);
    ASSERT_EQ(camera.size(), 2u);
    const float tint[3] = {float(shot.neutral[0]), float(shot.neutral[1]), float(shot.neutral[2])};
    const vov::color::_ef as_shot = chromaticity(img->get_meta().get_colorspace(), tint);
    EXPECT_NEAR(tone[0] + camera[0], as_shot.values[0], 1e-4);
    EXPECT_NEAR(tone[1] + camera[1], as_shot.values[1], 1e-4);

    vov::raw::_processor processor(static_cast<vov::raw::_raw_image*>(img.release()));
    std::unique_ptr<_bitmap_image_common<float>> developed(processor.create_bitmap(vov::g_task_controller_dummy));
    const float grey_before[3] = {0.25f * tint[0], 0.25f * tint[1], 0.25f * tint[2]};
    std::copy(grey_before, grey_before + 3, developed->get_raster().data());
    vov::raw::apply_wb(*developed, processor.shot_white());
    const float* p = developed->get_raster().data();
    EXPECT_NEAR(p[0], p[1], 1e-4);
    EXPECT_NEAR(p[2], p[1], 1e-4);
}

TEST_F(RawInput, WithoutAnAsShotWhiteTheShotCountsAsDaylight) {
    // LibRaw then reports the multipliers (0, 1, 0).
    vov_test::_dng_shot shot;
    shot.as_shot = false;
    RawFile raw(shot);
    const auto meta = meta_of(raw, params(false));
    const _meta_collection& block = meta->get_format("LibRaw");
    EXPECT_EQ(floats(block, "Shot White Tone"), (std::vector<float>{0.0f, 0.0f}));
    for (float v : floats(block, "Camera White")) EXPECT_TRUE(std::isfinite(v));
}

TEST_F(RawInput, StandardPathMetaHasNoWhiteTags) {
    RawFile raw;
    const auto meta = meta_of(raw, params(true));
    const _meta_collection& block = meta->get_format("LibRaw");
    for (const char* tag : {"Shot White Tone", "Camera White"})
        EXPECT_EQ(vov_test::what_of([&] { block.get_tag(tag); }),
                  std::string("Non-existent meta tag '") + tag + "' requested");
}

TEST_F(RawInput, LibRawBlockAgreesWithRawIdentify) {
    vov_test::_dng_shot shot;
    shot.iso = 400;
    shot.exposure = 1.0 / 60;
    shot.fnumber = 8;
    shot.make = "Zed\xE9";  // Latin-1
    RawFile raw(shot);
    const auto r = vov_test::run_command("raw-identify -v " + vov_test::quoted(raw.path()));
    ASSERT_EQ(r.status, 0) << r.out;
    const auto meta = meta_of(raw);
    const _meta_collection& block = meta->get_format("LibRaw");

    const std::wstring make = _meta_tag_read_string::wget(block.get_tag("Make"));
    EXPECT_EQ(make, L"Zed\u00E9");
    EXPECT_EQ(line_after(r.out, "Camera: ").rfind(std::string(shot.make) + " " + shot.model + " ", 0), 0u)
        << r.out;
    EXPECT_EQ(_meta_tag_read_string::get(block.get_tag("Model")), shot.model);
    EXPECT_FLOAT_EQ(floats(block, "ISO Speed")[0], std::stof(line_after(r.out, "ISO speed: ")));
    const std::string shutter = line_after(r.out, "Shutter: ");
    ASSERT_EQ(shutter.rfind("1/", 0), 0u) << shutter;
    EXPECT_NEAR(floats(block, "Shutter")[0], 1.0f / std::stof(shutter.substr(2)), 1e-6);
    EXPECT_FLOAT_EQ(floats(block, "Aperture")[0], std::stof(line_after(r.out, "Aperture: f/")));
    EXPECT_FLOAT_EQ(floats(block, "Focal Length")[0], std::stof(line_after(r.out, "Focal length: ")));
    // The file has no date: LibRaw's time 0, which the tool prints as 1970.
    EXPECT_NE(line_after(r.out, "Timestamp: ").find("1970"), std::string::npos);
    EXPECT_EQ(_meta_tag_read_int::get(block.get_tag("Timestamp")), 0);
    EXPECT_EQ(_meta_tag_read_int::get(block.get_tag("Shot Order")), 0);
    EXPECT_EQ(_meta_tag_read_string::get(block.get_tag("Description")), "");
    EXPECT_EQ(_meta_tag_read_string::get(block.get_tag("Artist")), "");

    // The colour space: sRGB-to-XYZ times the tool's camera-RGB-to-sRGB matrix.
    std::istringstream rows(r.out.substr(r.out.find("camRGB -> sRGB Matrix:") + 22));
    float cam[3][3];
    for (auto& row : cam)
        for (float& v : row) rows >> v;
    const float s[3][3] = {{0.412453f, 0.357580f, 0.180423f},
                           {0.212671f, 0.715160f, 0.072169f},
                           {0.019334f, 0.119193f, 0.950227f}};
    const auto xyz = dynamic_cast<const vov::color::_colorspace_RGB&>(meta->get_colorspace()).get_XYZ();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(xyz[3 * i + j], s[i][0] * cam[0][j] + s[i][1] * cam[1][j] + s[i][2] * cam[2][j], 2e-4)
                << i << "," << j;
}

TEST_F(RawInput, MetaCarriesSizeBrightnessThumbnailAndBlocks) {
    vov_test::_dng_shot shot;
    shot.iso = 800;
    RawFile raw(shot);
    const auto meta = meta_of(raw);
    EXPECT_EQ(meta->get_width(), shot.width);
    EXPECT_EQ(meta->get_height(), shot.height);
    // As the tag's text keeps it.
    EXPECT_NEAR(_meta_tag_read_float::get(meta->get_tag(vov::image::get_meta_B0())), 22.661951f / 4095.0f, 1e-8);
    EXPECT_EQ(vov_test::what_of([&] { meta->get_tag("DPI"); }), "Non-existent meta tag 'DPI' requested");

    std::unique_ptr<vov::image::_bitmap_image_uint8> thumb(
        vov::image::_meta_tag_read_object<vov::image::_bitmap_image_uint8>::get(
            meta->get_tag(vov::image::VOV_META_THUMBNAIL)));
    ASSERT_EQ(thumb->get_meta().get_width(), shot.width / 4);
    ASSERT_EQ(thumb->get_meta().get_height(), shot.height / 4);
    double rgb[3];
    vov_test::dng_detail::scene(shot, 0, 0, rgb);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(thumb->get_raster().data()[c], int(std::sqrt(rgb[c]) * 255)) << c;

    const auto& blocks = meta->get_format_blocks();
    EXPECT_EQ(_meta_tag_read_int::get(meta->get_format(vov::io::exif::G_EXIF_BLOCK).get_tag("ISOSpeedRatings")),
              800);
    ASSERT_EQ(blocks.count("TIFF"), 1u);
    std::ostringstream tiff_tags;
    blocks.at("TIFF")._dump(tiff_tags);
    EXPECT_EQ(tiff_tags.str(), "");
    EXPECT_EQ(blocks.count("CRW"), 0u);  // a DNG is no CIFF container
}

TEST_F(RawInput, ThumbnailLibRawCannotLoadSafelyIsLeftOut) {
    // LibRaw decodes 16-bit thumbnails like raw data, into a buffer sized for
    // the main picture; this one is larger than the picture and would
    // overrun it.
    vov_test::_dng_shot shot;
    shot.width = 32;  // LibRaw refuses pictures below 22 pixels
    shot.height = 24;
    shot.thumb_width = 128;
    shot.thumb_height = 12;
    shot.thumb_bits = 16;
    RawFile raw(shot);
    auto file = raw.open();
    const std::unique_ptr<_generic_image_meta> meta(file->create_meta());
    EXPECT_EQ(meta->count(vov::image::VOV_META_THUMBNAIL), 0u);
    std::unique_ptr<_generic_image> img(file->create_image(vov::g_task_controller_dummy));
    EXPECT_EQ(img->get_meta().get_width(), 32);
}

TEST_F(RawInput, AFileWithoutAPreviewOpensWithoutAThumbnail) {
    vov_test::_dng_shot shot;
    shot.preview = false;
    RawFile raw(shot);
    auto file = raw.open(params(true));
    const std::unique_ptr<_generic_image_meta> meta(file->create_meta());
    EXPECT_EQ(meta->count(vov::image::VOV_META_THUMBNAIL), 0u);
    EXPECT_EQ(meta->get_width(), shot.width);
    std::unique_ptr<_generic_image> img(file->create_image(vov::g_task_controller_dummy));
    auto* bitmap = dynamic_cast<_bitmap_image_common<unsigned short>*>(img.get());
    ASSERT_NE(bitmap, nullptr);
    expect_same_pixels(*bitmap, raw.developed_by_tool());
}

// The stored pixel that an orientation shows at the top left: column and
// row counted from the right and from the bottom where they are flipped.
struct CornerCase {
    unsigned orientation;
    bool right, bottom;
};
const CornerCase kCorners[] = {{1, false, false}, {2, true, false}, {3, true, true},  {4, false, true},
                               {5, false, false}, {6, false, true}, {7, true, true}, {8, true, false}};

TEST_F(RawInput, APortraitShotOpensUprightWithItsThumbnail) {
    RawFile level;
    std::unique_ptr<_generic_image> flat(level.open(params(true))->create_image(vov::g_task_controller_dummy));
    const auto& flat_raster = dynamic_cast<_bitmap_image_common<unsigned short>&>(*flat).get_raster();
    const auto flat_meta = meta_of(level);
    std::unique_ptr<vov::image::_bitmap_image_uint8> flat_thumb(
        vov::image::_meta_tag_read_object<vov::image::_bitmap_image_uint8>::get(
            flat_meta->get_tag(vov::image::VOV_META_THUMBNAIL)));
    const int w = flat->get_meta().get_width(), h = flat->get_meta().get_height();
    const int tw = flat_thumb->get_meta().get_width(), th = flat_thumb->get_meta().get_height();

    for (const CornerCase& c : kCorners) {
        SCOPED_TRACE(c.orientation);
        vov_test::_dng_shot shot;
        shot.orientation = c.orientation;
        RawFile raw(shot);
        const bool swapped = c.orientation >= 5;
        std::unique_ptr<_generic_image> img(raw.open(params(true))->create_image(vov::g_task_controller_dummy));
        auto& bitmap = dynamic_cast<_bitmap_image_common<unsigned short>&>(*img);
        EXPECT_EQ(bitmap.get_meta().get_width(), swapped ? h : w);
        EXPECT_EQ(bitmap.get_meta().get_height(), swapped ? w : h);
        expect_same_pixels(bitmap, raw.developed_by_tool());
        const std::size_t corner = (std::size_t(c.bottom ? h - 1 : 0) * w + (c.right ? w - 1 : 0)) * 3;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(bitmap.get_raster().data()[k], flat_raster.data()[corner + k]) << k;

        const auto meta = meta_of(raw);
        std::unique_ptr<vov::image::_bitmap_image_uint8> thumb(
            vov::image::_meta_tag_read_object<vov::image::_bitmap_image_uint8>::get(
                meta->get_tag(vov::image::VOV_META_THUMBNAIL)));
        EXPECT_EQ(thumb->get_meta().get_width(), swapped ? th : tw);
        EXPECT_EQ(thumb->get_meta().get_height(), swapped ? tw : th);
        const std::size_t thumb_corner = (std::size_t(c.bottom ? th - 1 : 0) * tw + (c.right ? tw - 1 : 0)) * 3;
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(thumb->get_raster().data()[k], flat_thumb->get_raster().data()[thumb_corner + k]) << k;
    }
}

TEST(RawThumbnail, LayeredThumbnailsAreNotLoaded) {
    // A damaged DNG (found by the fuzzer) whose thumbnail LibRaw takes for a
    // layered one, which it reads past the buffer it makes for it.
    vov::testing::init_color_model();
    std::ifstream in(VOV_TEST_DATA_DIR "/layered_thumbnail.dng", std::ios::binary);
    ASSERT_TRUE(in);
    std::unique_ptr<vov::io::_input_file_itf> file(_input_raw_factory().create_file(in));
    const std::unique_ptr<_generic_image_meta> meta(file->create_meta());
    EXPECT_EQ(meta->count(vov::image::VOV_META_THUMBNAIL), 0u);
}

// LibRaw reads the file in a program of its own: a file it crashes on is
// refused by the operation that reads it, naming the file, and this process
// goes on.
TEST(RawCrash, AFileLibRawCrashesOnIsRefusedNamingIt) {
    vov::testing::init_color_model();
    vov::io::init();
    const std::string path = vov_test::found::raw_model_name_overflow();
    const std::wstring wide(path.begin(), path.end());
    const std::string crashed = "killed by signal 6 (Aborted)";
    const std::string named = "The camera raw decoder stopped on the file '" + path + "': " + crashed;
    const auto through_driver = [wide](const wchar_t* format) {
        vov::configuration::_config_params params;
        params.set_string("file", wide);
        params.set_string("format", format);
        delete vov::io::_input_driver().create_image(vov::g_task_controller_dummy, vov::cmss::_cmss(true), params);
    };
    struct Route {
        const char* name;
        std::function<void()> read;
        std::string what;
    };
    const Route kRoutes[] = {
        {"the file",
         [&] {
             vov::io::_basic_zorifstream in(wide, std::ios::binary);
             delete _input_raw_factory().create_file(in);
         },
         named},
        {"its bytes in memory",
         [&] {
             std::ifstream file(path, std::ios::binary);
             std::stringstream in;
             in << file.rdbuf();
             delete _input_raw_factory().create_file(in);
         },
         "The camera raw decoder stopped: " + crashed},
        {"the input driver, format raw", [&] { through_driver(L"raw"); }, named},
        // Probing by content: no other format takes the file, and the
        // decoder's end is its error rather than "unknown format".
        {"the input driver, format by content", [&] { through_driver(L"auto"); }, named},
    };
    for (const Route& route : kRoutes) {
        SCOPED_TRACE(route.name);
        try {
            route.read();
            ADD_FAILURE() << "accepted";
        } catch (const vov::_brxerror_runtime& e) {
            EXPECT_EQ(e.what(), route.what);
        }
    }
}

// What the decoder program hands back is input from outside: a stand-in
// that misbehaves as a program whose memory a file corrupted could is
// refused within seconds, without taking memory for what it announces and
// without leaving a program behind; a sound one that lingers after its
// result is ended, and its result used.
TEST(RawDecoderResult, AMisbehavingDecoderIsRefusedInSecondsAndMegabytes) {
    vov::testing::init_color_model();
    struct Case {
        const char* mode;
        bool picture;      // create_image, else create_meta
        const char* how;   // how the decoder stopped; null: the file opens
    };
    const Case kCases[] = {
        {"sound", false, nullptr},
        {"sound", true, nullptr},
        {"complete-then-sleeps", false, nullptr},
        {"complete-then-sleeps", true, nullptr},
        {"wrapping-thumbnail", false, "no complete result"},
        {"sparse-thumbnail", false, nullptr},
        {"flag-7", false, "a malformed result"},
        {"closed-pipe-then-sleeps", false, "it closed its progress pipe and did not end"},
        {"closed-pipe-then-sleeps", true, "it closed its progress pipe and did not end"},
        {"picture-beyond-result", true, "no complete result"},
        {"picture-size-disagrees", true, "a malformed result"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.mode) + (c.picture ? ", picture" : ", metadata"));
        const vov_test::StandInDecoder decoder(c.mode);
        std::istringstream in("raw bytes the stand-in never reads");
        std::unique_ptr<vov::io::_input_file_itf> file(_input_raw_factory().create_file(in));
        file->set_parameters({});
        std::string what = "opened";
        const auto start = std::chrono::steady_clock::now();
        const auto use = vov_test::measure([&] {
            try {
                if (c.picture)
                    delete file->create_image(vov::g_task_controller_dummy);
                else
                    delete file->create_meta();
            } catch (const vov::io::_decoder_failure& e) {
                what = e.what();
            }
        });
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_LT(use.peak_mib, 16.0);
        EXPECT_EQ(what, c.how ? std::string("The camera raw decoder stopped: ") + c.how : "opened");
        EXPECT_TRUE(vov_test::no_child_left());
    }
}

// An opened camera raw file states its picture's and its sensor's size from
// the probe that opened it, without a further run for the first shot (and
// with one probe of its own for another), and decodes without one more.
// Sizes that LibRaw could not have made are a malformed result; sizes the
// probe could not tell are unknown, and the file opens all the same.
TEST(RawProbe, StatesTheSizesOfTheShotWithoutTheMetadataJob) {
    vov::testing::init_color_model();
    vov::io::init();
    vov_test::TempFolder folder;
    const std::string path = folder.path() + "/shot.nef";
    std::ofstream(path) << "raw bytes the stand-in never reads";
    struct Case {
        const char* mode;
        int shot;
        vov::io::_image_size picture, sensor;
        std::vector<std::string> jobs;  // the decoder's runs to open the file
        const char* how;                // how the decoder stopped; null: it opens
    };
    const std::vector<std::string> probe{"probe"};
    const Case kCases[] = {
        {"sound", 0, {6, 4}, {8, 6}, probe, nullptr},
        {"two-shots", 1, {4, 6}, {6, 8}, {"probe", "probe 1"}, nullptr},
        {"sizes-unknown", 0, {}, {}, probe, nullptr},
        {"size-negative", 0, {}, {}, probe, "a malformed result"},
        {"size-one-sided", 0, {}, {}, probe, "a malformed result"},
        {"picture-beyond-limit", 0, {}, {}, probe, "a malformed result"},
        {"sensor-beyond-limit", 0, {}, {}, probe, "a malformed result"},
    };
    const vov::io::_input_driver driver;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.mode);
        const vov_test::StandInDecoder decoder(c.mode);
        vov::configuration::_config_params named;
        named.set_string("file", std::wstring(path.begin(), path.end()));
        named.set_string("format", L"raw");
        named.set_int("raw.shot", c.shot);
        std::unique_ptr<vov::io::_input_opened> opened;
        const std::string what = vov_test::what_of([&] { opened = driver.open_image(named); });
        EXPECT_EQ(decoder.jobs(), c.jobs);
        if (c.how) {
            EXPECT_EQ(what, "The camera raw decoder stopped on the file '" + path + "': " + c.how);
            continue;
        }
        ASSERT_EQ(what, "no error");
        EXPECT_EQ(opened->size(), c.picture);
        EXPECT_EQ(opened->sensor_size(), c.sensor);
        // Asked again, the sizes are the ones the probes read.
        EXPECT_EQ(opened->file().image_size(), c.picture);
        EXPECT_EQ(decoder.jobs(), c.jobs);
    }

    // The picture decodes at the size the probe stated, in one run more.
    const vov_test::StandInDecoder decoder("sound");
    vov::configuration::_config_params named;
    named.set_string("file", std::wstring(path.begin(), path.end()));
    const std::unique_ptr<vov::io::_input_opened> opened = driver.open_image(named);
    const std::unique_ptr<vov::image::_internal_image> image(
        driver.create_image(vov::g_task_controller_dummy, vov::cmss::_cmss(true), *opened));
    EXPECT_EQ((vov::io::_image_size{image->get_width(), image->get_height()}), opened->size());
    EXPECT_EQ(decoder.jobs(), (std::vector<std::string>{"probe", "image 0 0 1"}));
    EXPECT_TRUE(vov_test::no_child_left());
}

// The decoder program's probe of a named shot reads what the probe of the
// first one reads; a shot that is no number is no job it knows.
TEST(RawProbe, TheProbeOfAShotIsTheProbe) {
    const std::string dng = vov_test::synthetic_dng({});
    std::istringstream in(dng);
    const _decoder_input input(in);
    const _decoder_output first = run_decoder(decoder_program(), {DECODER_PROBE}, input, nullptr);
    const _decoder_output named = run_decoder(decoder_program(), {DECODER_PROBE, "0"}, input, nullptr);
    for (const _decoder_output* out : {&first, &named}) {
        EXPECT_EQ(out->result().probe_code, 0);
        EXPECT_EQ(out->result().raw_count, 1);
        EXPECT_EQ(out->result().picture_width, 64);
        EXPECT_EQ(out->result().picture_height, 48);
        EXPECT_EQ(out->result().sensor_width, 64);
        EXPECT_EQ(out->result().sensor_height, 48);
    }
    EXPECT_EQ(vov_test::what_of([&] { run_decoder(decoder_program(), {DECODER_PROBE, "x"}, input, nullptr); }),
              "The camera raw decoder stopped: exit status 2");
}

// A file opened by content: a decoder that cannot run leaves a file of
// another format to that format and refuses a camera raw file with its own
// error, not as a file of unknown format; a decoder that died on the file
// refuses it, whatever a later format would make of it.
TEST(RawDecoderByContent, OnlyADecoderThatDiedOnTheFileRefusesIt) {
    vov::testing::init_color_model();
    vov::io::init();
    vov_test::TempFolder folder;
    const std::string not_executable = folder.path() + "/vov_raw_decoder";
    std::ofstream(not_executable) << "not a program";
    tiff_fixture::spec rgb;
    rgb.strips = {std::string(4 * 3 * 3, '\x40')};
    const std::string tiff = tiff_fixture::make(rgb);
    const std::string dng = vov_test::synthetic_dng({});
    const std::string cant_start = "Can't start the camera raw decoder '" + not_executable + "': Permission denied";
    struct Case {
        const char* name;
        std::string decoder;  // empty: the stand-in that crashes
        std::string bytes;
        std::string opened;   // the format, or the error
    };
    const Case kCases[] = {
        {"no runnable decoder, a TIFF", not_executable, tiff, "tiff"},
        {"no runnable decoder, a DNG", not_executable, dng, cant_start},
        {"no runnable decoder, no image", not_executable, "just text", "Input file is of unknown format"},
        {"a decoder that crashes, a TIFF", "", tiff,
         "The camera raw decoder stopped: killed by signal 9 (Killed)"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto decoder = c.decoder.empty() ? vov_test::StandInDecoder("crash") : vov_test::StandInDecoder::file(c.decoder);
        std::istringstream in(c.bytes);
        EXPECT_EQ(c.opened, vov_test::what_of([&] {
                      const std::unique_ptr<vov::io::_input_file_itf> file(vov::io::g_ifactories.create_any(in));
                      throw std::runtime_error(file->name());
                  }));
    }
}

TEST_F(RawInput, ProbeRefusesWhatLibRawDoesNotIdentify) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* what;  // LibRaw's text
    };
    const std::string dng = vov_test::synthetic_dng({});
    const Case kCases[] = {
        {"empty", "", "Unsupported file format or not RAW file"},
        {"text", "not a raw file at all", "Input/output error"},
        {"TIFF header only", dng.substr(0, 8), "Input/output error"},
        {"no camera", std::string(8192, 'x'), "Unsupported file format or not RAW file"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.bytes);
        try {
            delete _input_raw_factory().create_file(in);
            ADD_FAILURE() << "accepted";
        } catch (const vov::_brxerror_runtime& e) {
            EXPECT_STREQ(e.what(), c.what);
            EXPECT_STREQ(e.why(), "");
        }
    }
}

TEST_F(RawInput, ShotMustBeOneOfTheFile) {
    RawFile raw;  // a DNG holds one shot
    struct Case {
        int shot;
        bool accepted;
    };
    for (const Case c : {Case{0, true}, Case{1, false}, Case{-1, false}}) {
        SCOPED_TRACE(c.shot);
        try {
            raw.open(params(true, false, c.shot));
            EXPECT_TRUE(c.accepted);
        } catch (const vov::_brxerror_bad_argument& e) {
            EXPECT_FALSE(c.accepted);
            EXPECT_STREQ(e.what(), "Illegal shot number");
            EXPECT_STREQ(e.why(), "Shot number should be nonnegative and less than 1");
        }
    }
}

TEST_F(RawInput, ProgressStaysInRangeAndCancelEndsTheDecode) {
    RawFile raw;
    vov_test::RecordingController watching;
    std::unique_ptr<_generic_image>(raw.open()->create_image(watching));
    ASSERT_FALSE(watching.reports.empty());
    for (float f : watching.reports) {
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 1.0f);
    }

    vov_test::RecordingController stopping(1);
    auto file = raw.open();
    EXPECT_THROW(std::unique_ptr<_generic_image>(file->create_image(stopping)), vov::_brxerror_cancelled);
    // The file object stays usable.
    std::unique_ptr<_generic_image> img(file->create_image(vov::g_task_controller_dummy));
    EXPECT_EQ(img->get_meta().get_width(), 64);
}

TEST_F(RawInput, CanonWhiteLevelsChangeOnlyTheDecodedPixels) {
    struct Case {
        const char* make;
        const char* model;
        unsigned iso;
        const char* tool_white;  // dcraw_emu's saturation option, "" for LibRaw's level
    };
    const Case kCases[] = {
        {"Canon", "EOS 40D", 100, "-S 13824"},
        {"Canon", "EOS 40D", 400, ""},
        {"Canon", "EOS 40D", 101, ""},  // |101 - 100| is not below 1
        {"Canon", "EOS 5D Mark II", 200, "-S 12810"},
        {"Canon", "PowerShot S60", 50, "-S 3963"},
        {"Acme", "EOS 40D", 100, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.make) + " " + c.model + " ISO " + std::to_string(c.iso));
        vov_test::_dng_shot shot;
        shot.make = c.make;
        shot.model = c.model;
        shot.iso = c.iso;
        RawFile raw(shot);
        auto file = raw.open();
        std::unique_ptr<_generic_image> img(file->create_image(vov::g_task_controller_dummy));
        expect_same_pixels(dynamic_cast<_bitmap_image_common<unsigned short>&>(*img), raw.developed_by_tool(c.tool_white));
        EXPECT_NEAR(_meta_tag_read_float::get(img->get_meta().get_tag(vov::image::get_meta_B0())),
                    22.661951f / 4095.0f, 1e-8);
    }
}

TEST(RawWhiteColour, UnusableMultipliersCountAsUnit) {
    vov::testing::init_color_model();
    std::unique_ptr<vov::color::_colorspace> linear(vov::color::_colorspace_sRGB::create(false));
    const float unit[3] = {1, 1, 1};
    const auto reference = _input_raw_file::_get_color(*linear, unit);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float kCases[][3] = {{0, 1, 1}, {1, 0, 1}, {2, 1, -1}, {nan, 1, 1}, {1, inf, 1}};
    for (const auto& m : kCases) {
        SCOPED_TRACE(::testing::Message() << m[0] << " " << m[1] << " " << m[2]);
        const auto c = _input_raw_file::_get_color(*linear, m);
        EXPECT_EQ(c.values[0], reference.values[0]);
        EXPECT_EQ(c.values[1], reference.values[1]);
    }
    // Usable multipliers move the white: halving red turns it towards cyan.
    const float half_red[3] = {2, 1, 1};
    const auto cyan = _input_raw_file::_get_color(*linear, half_red);
    EXPECT_TRUE(std::isfinite(cyan.values[0]) && std::isfinite(cyan.values[1]));
    EXPECT_GT(std::fabs(cyan.values[0] - reference.values[0]) + std::fabs(cyan.values[1] - reference.values[1]),
              0.01f);
}

TEST(RawThumbnail, OnlyWholeBitmapsAndJpegsAreDecoded) {
    vov::testing::init_color_model();
    std::vector<char> bytes(64, char(200));
    struct Case {
        const char* name;
        LibRaw_thumbnail_formats format;
        unsigned width, height, length;
        int decoded_width;  // 0: "Can''t decompress thumbnail"
    };
    const Case kCases[] = {
        {"bitmap", LIBRAW_THUMBNAIL_BITMAP, 4, 3, 36, 4},
        {"bitmap with spare bytes", LIBRAW_THUMBNAIL_BITMAP, 4, 3, 40, 4},
        {"bitmap one byte short", LIBRAW_THUMBNAIL_BITMAP, 4, 3, 35, 0},
        {"bitmap without pixels", LIBRAW_THUMBNAIL_BITMAP, 0, 3, 36, 0},
        {"16-bit bitmap", LIBRAW_THUMBNAIL_BITMAP16, 2, 3, 36, 0},
        {"unknown", LIBRAW_THUMBNAIL_UNKNOWN, 4, 3, 36, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        libraw_thumbnail_t t{};
        t.tformat = c.format;
        t.twidth = static_cast<ushort>(c.width);
        t.theight = static_cast<ushort>(c.height);
        t.tlength = c.length;
        t.thumb = bytes.data();
        if (c.decoded_width == 0) {
            EXPECT_EQ(vov_test::what_of([&] { delete _input_raw_file::_extract_thumbnail(t, 1u << 20); }),
                      "Can''t decompress thumbnail");
            continue;
        }
        std::unique_ptr<vov::image::_bitmap_image_uint8> thumb(_input_raw_file::_extract_thumbnail(t, 1u << 20));
        EXPECT_EQ(thumb->get_meta().get_width(), c.decoded_width);
        EXPECT_EQ(thumb->get_raster().data()[0], 200);
    }
    // A JPEG the decoder refuses fails with the decoder's error.
    libraw_thumbnail_t jpeg{};
    jpeg.tformat = LIBRAW_THUMBNAIL_JPEG;
    jpeg.tlength = 16;
    jpeg.thumb = bytes.data();
    EXPECT_THROW(delete _input_raw_file::_extract_thumbnail(jpeg, 1u << 20), vov::_brxerror_runtime);
}

// A JPEG preview's header is not trusted beyond the sensor's size: a few
// bytes declaring 65000 x 65000 would otherwise allocate gigabytes.
TEST(RawThumbnail, JpegPreviewsLargerThanTheSensorAreLeftOut) {
    const std::string small = srgb_jpeg(8, 8, [](auto& raster) { std::fill(raster.begin(), raster.end(), 120); });
    std::string huge = small;
    const size_t sof = huge.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // Height and width 65000, within what the JPEG library accepts.
    for (size_t k = sof + 5; k < sof + 9; k += 2) {
        huge[k] = '\xFD';
        huge[k + 1] = '\xE8';
    }

    struct Case {
        const char* name;
        const std::string* bytes;
        std::uint64_t sensor;
        bool decoded;
    };
    const Case kCases[] = {{"as large as the sensor", &small, 64, true},
                           {"larger than the sensor", &small, 63, false},
                           {"declaring 65000 x 65000", &huge, 64, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        libraw_thumbnail_t t{};
        t.tformat = LIBRAW_THUMBNAIL_JPEG;
        t.tlength = unsigned(c.bytes->size());
        t.thumb = const_cast<char*>(c.bytes->data());
        if (!c.decoded) {
            EXPECT_EQ(vov_test::what_of([&] { delete _input_raw_file::_extract_thumbnail(t, c.sensor); }),
                      "Can''t decompress thumbnail");
            continue;
        }
        std::unique_ptr<vov::image::_bitmap_image_uint8> thumb(_input_raw_file::_extract_thumbnail(t, c.sensor));
        EXPECT_EQ(thumb->get_meta().get_width(), 8);
    }
}

// A preview is turned by the raw file's orientation once: a JPEG preview
// that records the same Orientation in its own EXIF data comes out of the
// JPEG input upright already.
TEST(RawThumbnail, APreviewIsTurnedUprightOnce) {
    std::vector<unsigned char> stored;
    const std::string plain = srgb_jpeg(8, 6, [&](auto& raster) {
        for (int k = 0; k < raster.size(); ++k) raster[k] = (k / 3) % 8 < 4 ? 30 : 220;  // dark left, light right
        stored.assign(raster.begin(), raster.end());
    });
    // The same file with an APP1 "Exif" marker whose IFD0 holds Orientation 6.
    const std::string exif = std::string("Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0", 32);
    const std::string tagged = plain.substr(0, 2) + "\xFF\xE1" + char(0) + char(exif.size() + 2) + exif + plain.substr(2);

    auto thumbnail = [](const std::string& bytes, unsigned o) {
        libraw_thumbnail_t t{};
        t.tformat = LIBRAW_THUMBNAIL_JPEG;
        t.tlength = unsigned(bytes.size());
        t.thumb = const_cast<char*>(bytes.data());
        return std::unique_ptr<vov::image::_bitmap_image_uint8>(_input_raw_file::_extract_thumbnail(t, 1u << 20, o));
    };
    const auto turned = thumbnail(plain, 6), once = thumbnail(tagged, 6);
    EXPECT_EQ(turned->get_meta().get_width(), 6);
    EXPECT_EQ(turned->get_meta().get_height(), 8);
    EXPECT_LT(turned->get_raster().data()[0], 128) << "the left side is the top";
    EXPECT_EQ(once->get_meta().get_width(), 6);
    EXPECT_EQ(once->get_meta().get_height(), 8);
    EXPECT_TRUE(std::equal(once->get_raster().begin(), once->get_raster().end(), turned->get_raster().begin()));

    // A bitmap preview is turned the same way.
    libraw_thumbnail_t t{};
    t.tformat = LIBRAW_THUMBNAIL_BITMAP;
    t.twidth = 8;
    t.theight = 6;
    t.tlength = unsigned(stored.size());
    t.thumb = reinterpret_cast<char*>(const_cast<unsigned char*>(stored.data()));
    const std::unique_ptr<vov::image::_bitmap_image_uint8> upright(_input_raw_file::_extract_thumbnail(t, 1u << 20, 6));
    EXPECT_EQ(upright->get_meta().get_width(), 6);
    EXPECT_EQ(upright->get_raster().data()[0], 30);
}

TEST(RawDatastream, ReadsLikeStdio) {
    std::istringstream in("ab\ncd\n\nlonger line\nend");
    _istream_datastream data(in);
    EXPECT_EQ(data.size(), 22);
    // gets: one line per call, long lines in pieces of n - 1 characters.
    char buffer[5];
    std::vector<std::string> lines;
    while (const char* line = data.gets(buffer, sizeof buffer)) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"ab\n", "cd\n", "\n", "long", "er l", "ine\n", "end"}));
    EXPECT_EQ(data.get_char(), -1);
    EXPECT_EQ(data.tell(), -1);
    EXPECT_EQ(data.valid(), 0);
    // A seek ends the end-of-data state, as fseek does.
    EXPECT_EQ(data.seek(-3, SEEK_END), 0);
    EXPECT_EQ(data.get_char(), 'e');
    EXPECT_EQ(data.tell(), 20);
    // Reads count whole items and leave the stream usable at the end.
    char items[8];
    EXPECT_EQ(data.read(items, 2, 4), 1);  // "nd"
    EXPECT_EQ(data.valid(), 1);
    EXPECT_EQ(data.read(items, 0, 4), 0);
    EXPECT_EQ(data.seek(2, SEEK_SET), 0);
    EXPECT_EQ(data.seek(1, SEEK_CUR), 0);
    EXPECT_EQ(data.tell(), 3);
    // A target before the start leaves the position as it was.
    EXPECT_EQ(data.seek(-100, SEEK_CUR), -1);
    EXPECT_EQ(data.tell(), 3);
    // Past the end, as fseek allows: no data there, and relative seeks
    // count from that position.
    EXPECT_EQ(data.seek(100, SEEK_SET), 0);
    EXPECT_EQ(data.tell(), 100);
    EXPECT_EQ(data.read(items, 1, 4), 0);
    EXPECT_EQ(data.seek(-90, SEEK_CUR), 0);
    EXPECT_EQ(data.get_char(), 'g');
    EXPECT_EQ(data.scanf_one("%d", items), -1);
    EXPECT_EQ(data.fname(), nullptr);

    std::istringstream empty("");
    EXPECT_EQ(_istream_datastream(empty).size(), 0);
}

TEST(RawDatastream, LoggerPrintsOneLinePerCall) {
    std::istringstream in("0123456789");
    _istream_datastream_logger data(in);
    char buffer[4];
    ::testing::internal::CaptureStdout();
    data.seek(2, SEEK_SET);
    data.read(buffer, 2, 2);
    data.tell();
    data.eof();
    data.valid();
    data.get_char();  // not logged
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "seek(2, 0): 0, position after: 2\n"
              "read(2, 2): 2, position after: 6\n"
              "tell: 6, position after: 6\n"
              "eof: 0, position after: 6\n"
              "valid: 1, position after: 6\n");
}

}  // namespace
