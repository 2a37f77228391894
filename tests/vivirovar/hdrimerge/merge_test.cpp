#include "vivirovar/hdrimerge/merge.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vivirovar/hdrimerge/nonraw/merge.h"
#include "vivirovar/hdrimerge/raw/merge-image.h"
#include "vivirovar/io/format_drivers.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/utils/logger.h"
#include "support/error_text.h"
#include "support/found_files.h"
#include "support/raw_decoder_stand_in.h"
#include "support/recording_controller.h"
#include "support/stand_in_frames.h"
#include "support/synthetic_dng.h"
#include "support/temp_folder.h"
#include "../color_setup.h"

namespace {

using vov::image::_bitmap_image_common;

// Merges of bracketed DNG files (1/500, 1/125 and 1/30 s at f/8 and ISO
// 100, one scene), alone or with other files.
class HdriMerge : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.path().empty());
        vov_test::use_swap_folder(folder.path());
        vov::testing::init_color_model();
        vov::io::init();
        vov_test::register_stand_in_driver();
    }

    std::wstring path(const std::string& name) const {
        const std::string p = folder.path() + "/" + name;
        return std::wstring(p.begin(), p.end());
    }

    std::wstring dng(const std::string& name, double exposure, unsigned iso = 100, int width = 96) {
        vov_test::_dng_shot shot;
        shot.width = width;
        shot.height = 64;
        shot.iso = iso;
        shot.exposure = exposure;
        shot.fnumber = 8;
        const std::wstring file = path(name);
        std::ofstream(std::string(file.begin(), file.end()), std::ios::binary) << vov_test::synthetic_dng(shot);
        return file;
    }

    std::list<std::wstring> bracket() {
        return {dng("a.dng", 1.0 / 500), dng("b.dng", 1.0 / 125), dng("c.dng", 1.0 / 30)};
    }

    // A 96 x 64 8-bit sRGB frame read as a JPEG file is.
    std::wstring jpeg(const std::string& name) {
        std::vector<float> rgb(96 * 64 * 3);
        for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = 0.2f + 0.6f * float(i % 288) / 288.f;
        const std::wstring file = path(name);
        vov_test::write_frame(std::string(file.begin(), file.end()), 96, 64, rgb, false);
        return file;
    }

    static std::unique_ptr<_bitmap_image_common<float>> merge(const std::list<std::wstring>& files) {
        std::unique_ptr<vov::image::_generic_image> out(vov::hdri::HDRi_merge(files, false));
        return std::unique_ptr<_bitmap_image_common<float>>(
            dynamic_cast<_bitmap_image_common<float>*>(out.release()));
    }

    static float tag(const _bitmap_image_common<float>& img, const char* name) {
        return vov::image::_meta_tag_read_float::get(img.get_meta().get_tag(name));
    }

    vov_test::TempFolder folder;
};

TEST_F(HdriMerge, RawBracketFollowsTheSceneWithTheAsShotWhite) {
    auto files = bracket();
    const auto hdr = merge(files);
    ASSERT_TRUE(hdr);
    ASSERT_EQ(96, hdr->get_meta().get_width());
    ASSERT_EQ(64, hdr->get_meta().get_height());

    // The base is the 1/125 s frame (the 1/500 s one has nothing near
    // clipping either and is left out); its as-shot white is the result's.
    const vov::hdri::_merge_image base(path("b.dng"), vov::g_task_controller_dummy);
    EXPECT_EQ(tag(*base.image(), vov::hdri::G_HDRI_MERGE_WB_E), tag(*hdr, vov::hdri::G_HDRI_MERGE_WB_E));
    EXPECT_EQ(tag(*base.image(), vov::hdri::G_HDRI_MERGE_WB_F), tag(*hdr, vov::hdri::G_HDRI_MERGE_WB_F));
    EXPECT_NE(0.f, tag(*hdr, vov::hdri::G_HDRI_MERGE_WB_E));

    // Radiance: result / scene is one constant per channel, within 2 %, where
    // the base is well exposed (away from the demosaicing's border).
    vov_test::_dng_shot shot;
    shot.width = 96, shot.height = 64, shot.exposure = 1.0 / 125;
    for (int c = 0; c < 3; ++c) {
        std::vector<float> ratios;
        for (int y = 2; y < 62; ++y)
            for (int x = 2; x < 94; ++x) {
                double rgb[3];
                vov_test::dng_detail::scene(shot, x, y, rgb);
                const float base_level = base.image()->get_raster()[(std::size_t(y) * 96 + x) * 3 + c];
                if (base_level < 0.05f || base_level > 0.85f) continue;
                ratios.push_back(hdr->get_raster()[(std::size_t(y) * 96 + x) * 3 + c] / float(rgb[c]));
            }
        ASSERT_GT(ratios.size(), 1000u);
        const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
        EXPECT_LT(*hi / *lo, 1.02f) << "channel " << c;
    }

    files.reverse();
    const auto reversed = merge(files);
    ASSERT_TRUE(reversed);
    EXPECT_EQ(0, std::memcmp(hdr->get_raster().data(), reversed->get_raster().data(),
                             hdr->get_raster().size() * sizeof(float)));
}

TEST_F(HdriMerge, FallsBackToTheBitmapPath) {
    // A JPEG among raw files, or a raw file without a usable ISO speed.
    const std::list<std::wstring> kLists[] = {
        {dng("a.dng", 1.0 / 500), jpeg("b.jpg"), dng("c.dng", 1.0 / 30)},
        {dng("a.dng", 1.0 / 500), dng("z.dng", 1.0 / 125, 0), dng("c.dng", 1.0 / 30)},
    };
    for (const auto& files : kLists) {
        const auto hdr = merge(files);
        ASSERT_TRUE(hdr);
        EXPECT_EQ(0.f, tag(*hdr, vov::hdri::G_HDRI_MERGE_WB_E));
        EXPECT_EQ(0.f, tag(*hdr, vov::hdri::G_HDRI_MERGE_WB_F));
        for (std::size_t i = 0; i < std::size_t(hdr->get_raster().size()); ++i)
            ASSERT_TRUE(std::isfinite(hdr->get_raster()[i])) << i;
    }
}

TEST_F(HdriMerge, UnequalSizesAndNoFilesAreRefused) {
    EXPECT_EQ("Assertion 'iter->width() == width'",
              vov_test::what_of([&] { merge({dng("a.dng", 1.0 / 500), dng("b.dng", 1.0 / 125, 100, 98)}); }));
    EXPECT_EQ("Assertion '0 < m_sources.size()'", vov_test::what_of([] { merge({}); }));
}

// A frame the raw decoder crashes on stops the merge with that file's
// error: the bitmap path would only run the decoder on it again.
TEST_F(HdriMerge, AFrameTheRawDecoderCrashesOnStopsTheMerge) {
    const std::string crashing = vov_test::found::raw_model_name_overflow();
    const std::wstring file(crashing.begin(), crashing.end());
    const std::string error =
        "The camera raw decoder stopped on the file '" + crashing + "': killed by signal 6 (Aborted)";
    EXPECT_EQ(error, vov_test::what_of([&] { merge({dng("a.dng", 1.0 / 500), file, dng("c.dng", 1.0 / 30)}); }));
    EXPECT_EQ(error, vov_test::what_of([&] { vov::hdri::_merge_image frame(file, vov::g_task_controller_dummy); }));
}

// A raw decoder that cannot run (a file that is no program in its place)
// says nothing of files of other formats: a bracket of JPEG frames merges on
// the bitmap path. A bracket of raw files is refused with the decoder's
// error, not as files of unknown format.
TEST_F(HdriMerge, ARawDecoderThatCannotRunLeavesOtherFormatsToTheBitmapPath) {
    const std::string not_executable = folder.path() + "/vov_raw_decoder";
    std::ofstream(not_executable) << "not a program";
    const auto decoder = vov_test::StandInDecoder::file(not_executable);
    const auto hdr = merge({jpeg("a.jpg"), jpeg("b.jpg"), jpeg("c.jpg")});
    ASSERT_TRUE(hdr);
    EXPECT_EQ(0.f, tag(*hdr, vov::hdri::G_HDRI_MERGE_WB_E));
    EXPECT_EQ("Can't start the camera raw decoder '" + not_executable + "': Permission denied",
              vov_test::what_of([&] { merge(bracket()); }));
}

TEST_F(HdriMerge, CancellingNeverFallsBackAndProgressEndsAtOne) {
    const auto files = bracket();
    for (int at : {1, 5, 40}) {
        SCOPED_TRACE(at);
        vov_test::RecordingController ctl(at);
        EXPECT_THROW(std::unique_ptr<vov::image::_generic_image>(vov::hdri::HDRi_merge(files, ctl, false)),
                     vov::_brxerror_cancelled);
    }
    vov_test::RecordingController ctl;
    std::unique_ptr<vov::image::_generic_image>(vov::hdri::HDRi_merge(files, ctl, true));
    ASSERT_FALSE(ctl.reports.empty());
    EXPECT_FLOAT_EQ(1.f, ctl.reports.back());
    for (float r : ctl.reports) {
        EXPECT_GE(r, 0.f);
        EXPECT_LE(r, 1.f);
    }
}

// Registered as its own ctest entry with ZUZ_LOG_FILE: the log names the
// files and the path taken.
class HdriMergeLogEnv : public HdriMerge {};

TEST_F(HdriMergeLogEnv, NamesThePathTaken) {
    const char* log_file = std::getenv("ZUZ_LOG_FILE");
    ASSERT_TRUE(log_file);
    std::remove(log_file);
    vov::utils::logger::init();
    const auto files = bracket();
    ASSERT_TRUE(merge(files));
    ASSERT_TRUE(merge({dng("a.dng", 1.0 / 500), jpeg("b.jpg"), dng("c.dng", 1.0 / 30)}));
    vov::utils::logger::unregister_logger();

    std::ifstream in(log_file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    const std::string a(files.front().begin(), files.front().end());
    const std::string kInOrder[] = {
        "vov::hdri::HDRi_merge no_align\n", "  " + a + "\n",
        "in HDRi merge: all files are RAW, use new merge algorithm\n",
        "vov::hdri::HDRi_merge done, type raw\n",
        "vov::hdri::HDRi_merge no_align\n",
        "in HDRi merge: not all files are RAW, switch to old merge algorithm\n",
        "vov::hdri::HDRi_merge done, type bitmap\n",
    };
    std::size_t at = 0;
    for (const std::string& line : kInOrder) {
        const std::size_t found = log.find(line, at);
        ASSERT_NE(std::string::npos, found) << "missing after " << at << ": " << line << "\n" << log;
        at = found + 1;
    }
}

}  // namespace
