/*
 * Checks the non-raw HDRi merge end to end and piece by piece. A Scene of known radiance is
 * written as x1, x4 and x16 frames, 16-bit linear or 8-bit sRGB, into a temp folder that is also
 * the swap folder, and HDRi_merge_nonraw must return a float bitmap proportional to the scene,
 * independent of file order and thread count, with bounded progress, cancellation, refusals by
 * file name and no swap files left. The free tests drive the parts directly: refine_shadows and
 * update_shadows on tiny flat bitmaps, and _merge_raster's EV, ordering, goodness and
 * expocorrection.
 */
#include "vivirovar/hdrimerge/nonraw/merge.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/zorerror.h"
#include "support/recording_controller.h"
#include "support/stand_in_frames.h"
#include "support/temp_folder.h"

namespace {

using vov::hdri::_merge_raster;
using vov::image::_bitmap_image_common;

// Radiance of a test scene: a ramp over 12 stops from right (dark) to left
// (1.0 at most), lightly textured, with channel factors 1, 0.7, 0.45.
struct Scene {
    // 384 columns over 12 stops give 32 columns per stop.
    int w = 384, h = 48;
    std::vector<float> rgb;
    Scene() : rgb(std::size_t(w) * h * 3) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Stops run from 0 at x = 0 to -12 at x = 383, so radiance falls from about 1 to
                // about 2^-12 ≈ 0.00024 across the width.
                const float stops = -12.f * float(x) / float(w - 1);
                // The hash fixes a value in 0..999 per pixel, which becomes a texture factor from
                // 0.92 to just under 1, the same on every run.
                const unsigned hash = unsigned(x * 7919 + y * 104729) % 1000u;
                const float texture = 0.92f + 0.08f * float(hash) / 1000.f;
                const float r = std::exp2(stops) * texture;
                float* p = &rgb[(std::size_t(y) * w + x) * 3];
                // All three channels stay positive, which keeps every ratio in worst_deviation
                // finite.
                p[0] = r, p[1] = 0.7f * r, p[2] = 0.45f * r;
            }
    }
    // The frame at `gain`, clipped at 1.
    std::vector<float> frame(float gain) const {
        std::vector<float> out(rgb);
        // With gain 4, samples clip where radiance exceeds 0.25, roughly the 64 leftmost columns;
        // gain 16 clips roughly the 128 leftmost.
        for (float& v : out) v = std::min(v * gain, 1.f);
        return out;
    }
};

float read_float(const _bitmap_image_common<float>& img, const char* tag) {
    return vov::image::_meta_tag_read_float::get(img.get_meta().get_tag(tag));
}

class HdriMergeNonraw : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.path().empty());
        vov_test::use_swap_folder(folder.path());
        vov_test::register_stand_in_driver();
    }

    std::wstring path(const std::string& name) const {
        const std::string p = folder.path() + "/" + name;
        return std::wstring(p.begin(), p.end());
    }
    // Each wide character is cut to a char, which leaves ASCII paths unchanged.
    std::string narrow(const std::wstring& p) const { return std::string(p.begin(), p.end()); }

    // Writes the bracket x1, x4, x16 of the scene; returns the file names in
    // that order.
    std::list<std::wstring> bracket(bool sixteen) {
        std::list<std::wstring> files;
        const float gains[] = {1.f, 4.f, 16.f};
        for (int k = 0; k < 3; ++k) {
            const std::wstring f = path("frame" + std::to_string(k) + (sixteen ? ".p16" : ".jpg"));
            vov_test::FrameExposure x;
            // Integer division gives denominators 1000, 250 and 62, since 1000 / 16 rounds down.
            x.shutter_den = 1000 / unsigned(gains[k]);
            vov_test::write_frame(narrow(f), scene.w, scene.h, scene.frame(gains[k]), sixteen, x);
            files.push_back(f);
        }
        return files;
    }

    std::unique_ptr<_bitmap_image_common<float>> merge(const std::list<std::wstring>& files) {
        std::unique_ptr<vov::image::_generic_image> out(
            vov::hdri::HDRi_merge_nonraw(files, vov::g_task_controller_dummy, false));
        // Ownership leaves out only after the cast succeeds, so a result of another type is
        // deleted by out and the caller gets null.
        auto* bitmap = dynamic_cast<_bitmap_image_common<float>*>(out.get());
        if (!bitmap) return nullptr;
        out.release();
        return std::unique_ptr<_bitmap_image_common<float>>(bitmap);
    }

    // The largest deviation of result / scene from the median ratio, over
    // single samples (band 1) or over sums of bands of columns.
    float worst_deviation(const _bitmap_image_common<float>& hdr, int band) const {
        std::vector<float> ratios;
        // Columns are taken in whole bands from the left; 384 splits into 48 bands of 8, and any
        // leftover columns would not be compared.
        for (int x0 = 0; x0 + band <= scene.w; x0 += band) {
            double got = 0, want = 0;
            for (int y = 0; y < scene.h; ++y)
                for (int x = x0; x < x0 + band; ++x)
                    for (int c = 0; c < 3; ++c) {
                        const std::size_t i = (std::size_t(y) * scene.w + x) * 3 + c;
                        if (band == 1) {
                            // Band 1 records one ratio per sample, 384 * 48 * 3 = 55296 in all.
                            ratios.push_back(hdr.get_raster()[i] / scene.rgb[i]);
                        } else {
                            got += hdr.get_raster()[i];
                            want += scene.rgb[i];
                        }
                    }
            // Wider bands compare sums over all rows and channels, so rounding in single 8-bit
            // samples averages out.
            if (band > 1) ratios.push_back(float(got / want));
        }
        std::vector<float> sorted(ratios);
        // The median ratio takes the place of the merge's unknown overall scale; nth_element works
        // on a copy and puts only the middle element in its sorted place.
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        const float median = sorted[sorted.size() / 2];
        float worst = 0.f;
        // Example: ratios 0.99, 1.00 and 1.02 give median 1.00 and worst 0.02.
        for (float r : ratios) worst = std::max(worst, std::fabs(r / median - 1.f));
        return worst;
    }

    vov_test::TempFolder folder;
    Scene scene;
};

struct BracketCase {
    const char* what;
    bool sixteen;
    int band;  // columns pooled per comparison (8: a quarter stop)
};

const BracketCase kBrackets[] = {
    {"16-bit linear frames, every sample", true, 1},
    {"8-bit sRGB frames, quarter-stop bands", false, 8},
};

TEST_F(HdriMergeNonraw, BracketMergesProportionalToTheScene) {
    for (const auto& c : kBrackets) {
        SCOPED_TRACE(c.what);
        const auto hdr = merge(bracket(c.sixteen));
        ASSERT_TRUE(hdr);
        ASSERT_EQ(hdr->get_meta().get_width(), scene.w);
        // At most 2 % from the median ratio across all 12 stops means the three frames were scaled
        // onto one another consistently.
        EXPECT_LE(worst_deviation(*hdr, c.band), 0.02f);
        // The darkest frame's scale: the result is the x1 frame.
        EXPECT_NEAR(hdr->get_raster()[0] / scene.rgb[0], 1.f, 0.02f);
        // Non-raw merges leave both white-balance tags at 0.
        EXPECT_EQ(read_float(*hdr, "HDRi.merge.wb_e"), 0.f);
        EXPECT_EQ(read_float(*hdr, "HDRi.merge.wb_f"), 0.f);
        // B0 = largest sample of the frame sorted second (1, clipped) x the
        // product of the corrections (1/16) / 64.
        EXPECT_NEAR(read_float(*hdr, "ZUZ::B0"), 1.f / 1024.f, 0.02f / 1024.f);
    }
}

TEST_F(HdriMergeNonraw, FileOrderDoesNotMatter) {
    const auto files = bracket(true);
    const auto forward = merge(files);
    const auto backward = merge(std::list<std::wstring>(files.rbegin(), files.rend()));
    ASSERT_TRUE(forward && backward);
    ASSERT_EQ(forward->get_raster().size(), backward->get_raster().size());
    // The rasters must match byte for byte, so the frames' position in the list may not change
    // even the rounding.
    EXPECT_EQ(std::memcmp(forward->get_raster().data(), backward->get_raster().data(),
                          sizeof(float) * forward->get_raster().size()),
              0);
    EXPECT_EQ(read_float(*forward, "ZUZ::B0"), read_float(*backward, "ZUZ::B0"));
}

TEST_F(HdriMergeNonraw, OneThreadMergesLikeAll) {
    const auto files = bracket(false);
    std::unique_ptr<_bitmap_image_common<float>> one;
    // An arena of one thread runs the whole merge serially; byte equality with the default arena
    // means the result may not depend on how the work is split.
    tbb::task_arena(1).execute([&] { one = merge(files); });
    const auto all = merge(files);
    ASSERT_TRUE(one && all);
    EXPECT_EQ(std::memcmp(one->get_raster().data(), all->get_raster().data(),
                          sizeof(float) * all->get_raster().size()),
              0);
}

TEST_F(HdriMergeNonraw, SizeMismatchFailsAndLeavesNoSwapFile) {
    auto files = bracket(true);
    const std::wstring small = path("small.p16");
    // 10 x 10 pixels of three samples give 300.
    vov_test::write_frame(narrow(small), 10, 10, std::vector<float>(300, 0.3f), true);
    // The small frame goes in third, so the mismatch is not in the first file read.
    files.insert(std::next(files.begin(), 2), small);
    try {
        merge(files);
        ADD_FAILURE() << "no error";
    } catch (const vov::_brxerror_runtime& e) {
        EXPECT_STREQ(e.what(), "All images should have the same pixel dimensions");
    }
    // The three bracket frames plus the small one; any swap file left would be a fifth entry.
    EXPECT_EQ(folder.entries().size(), 4u);  // the four frames, nothing else
    for (const auto& name : folder.entries()) EXPECT_EQ(name.rfind("swap-", 0), std::string::npos);
    // Swap files unlinked but still held open would not show in the listing, so they are looked
    // for separately.
    EXPECT_TRUE(vov_test::open_deleted_swap_files(folder.path()).empty());
}

TEST_F(HdriMergeNonraw, ReportsUpToNineTenthsAndStopsWhenCancelled) {
    const auto files = bracket(true);
    vov_test::RecordingController progress;
    std::unique_ptr<vov::image::_generic_image> out(
        vov::hdri::HDRi_merge_nonraw(files, progress, false));
    ASSERT_FALSE(progress.reports.empty());
    // The largest report expected below is 0.5 + 0.4 * 1.9 / 3 ≈ 0.753, under the 0.9 bound.
    EXPECT_LE(*std::max_element(progress.reports.begin(), progress.reports.end()), 0.9f);
    // Two steps of three slices of 0.5 to 0.9, each reported to 0.9 of its slice.
    EXPECT_NEAR(*std::max_element(progress.reports.begin(), progress.reports.end()),
                0.5f + 0.4f * (1.9f / 3.f), 1e-5f);

    // Controllers are made with report counts 2, half of the full run's and the full run's own
    // count, covering the start, the middle and the last step.
    for (int at : {2, int(progress.reports.size()) / 2, int(progress.reports.size())}) {
        SCOPED_TRACE(at);
        vov_test::RecordingController cancelling(at);
        EXPECT_THROW(vov::hdri::HDRi_merge_nonraw(files, cancelling, false),
                     vov::_brxerror_cancelled);
        // A cancelled merge must also release every swap file it made.
        EXPECT_TRUE(vov_test::open_deleted_swap_files(folder.path()).empty());
    }
}

struct RefusedFile {
    const char* what;
    const char* content;  // null: the file does not exist
    const char* message;  // followed by the file name
    const char* after;    // after the file name
};

// The unknown-format message carries no file name, which a null after marks; the grey frame is a 2
// x 2 one-channel PGM whose four bytes are its pixels.
const RefusedFile kRefused[] = {
    {"missing file", nullptr, "Can't open file ", ""},
    {"no image decoded", "PNUL", "Can't read raster from file ", ""},
    {"grey frame", "P5\n2 2\n255\nabcd", "Can't merge ", ": the image has 1 channels, 3 are needed"},
    {"unknown format", "GIF89a", "Input file is of unknown format", nullptr},
};

TEST_F(HdriMergeNonraw, UnusableFilesAreRefusedByName) {
    for (const auto& c : kRefused) {
        SCOPED_TRACE(c.what);
        const std::wstring f = path(std::string("refused-") + c.what);
        if (c.content) std::ofstream(narrow(f), std::ios::binary) << c.content;
        // The refused file follows a full good bracket, so the error can only come from that file.
        std::list<std::wstring> files = bracket(true);
        files.push_back(f);
        try {
            merge(files);
            ADD_FAILURE() << "no error";
        } catch (const vov::_brxerror_runtime& e) {
            const std::string expected =
                c.after ? std::string(c.message) + narrow(f) + c.after : c.message;
            EXPECT_EQ(std::string(e.what()), expected);
        }
    }
}

TEST_F(HdriMergeNonraw, NothingUsableIsAnError) {
    const std::wstring black = path("black.p16");
    // 8 x 8 pixels of three samples give 192; frames of all 0 and all 1 are wholly under- and
    // over-exposed.
    vov_test::write_frame(narrow(black), 8, 8, std::vector<float>(192, 0.f), true);
    const std::wstring white = path("white.p16");
    vov_test::write_frame(narrow(white), 8, 8, std::vector<float>(192, 1.f), true);
    // An empty list and a list of only unusable frames fail with the same message.
    for (const auto& files : {std::list<std::wstring>{}, std::list<std::wstring>{black, white}}) {
        try {
            merge(files);
            ADD_FAILURE() << "no error";
        } catch (const vov::_brxerror_runtime& e) {
            EXPECT_STREQ(e.what(),
                         "Need at least 1 non over- and/or under- exposured image to merge HDRi");
        }
    }
}

TEST_F(HdriMergeNonraw, OneUsableFrameComesBackAsLoaded) {
    const std::wstring black = path("black.p16");
    // A frame of zeros is unusable, leaving the x4 frame as the only one to merge.
    vov_test::write_frame(narrow(black), scene.w, scene.h, std::vector<float>(scene.rgb.size(), 0.f), true);
    const std::wstring good = path("good.p16");
    vov_test::write_frame(narrow(good), scene.w, scene.h, scene.frame(4.f), true);
    const auto hdr = merge({black, good});
    ASSERT_TRUE(hdr);
    const auto loaded = scene.frame(4.f);
    for (std::size_t i = 0; i < loaded.size(); ++i)
        ASSERT_NEAR(hdr->get_raster()[i], loaded[i], 1e-4f) << i;
    EXPECT_EQ(read_float(*hdr, "HDRi.merge.wb_e"), 0.f);
    // With a single frame no B0 tag is written.
    EXPECT_EQ(hdr->get_meta().count("ZUZ::B0"), 0u);
}

// A 3-channel float bitmap of w x h pixels, all samples v.
std::unique_ptr<_bitmap_image_common<float>> flat(int w, int h, float v) {
    auto img = std::make_unique<_bitmap_image_common<float>>(
        new vov::image::_bitmap_image_meta(w, h, vov::color::_colorspace_sRGB::create(false)));
    std::fill_n(img->get_raster().data(), img->get_raster().size(), v);
    return img;
}

class ShiftRight : public vov::hdri::_plane_motion_base {
public:
    // Pixel (x, y) of the frame being refined reads the other frame at (x + 1, y), so the
    // rightmost column maps outside it.
    void prototype(int x, int y, int& xs, int& ys) const override { xs = x + 1, ys = y; }
    void prototype(int x, int y, float& xs, float& ys) const override {
        xs = float(x + 1), ys = float(y);
    }
    // The bounding box is left as it is.
    void update_bbox(int&, int&, int&, int&) const override {}
};

TEST(RefineShadows, BlendsByLevelAndKeepsPixelsTheMovedFrameLacks) {
    // LDRi: largest sample 1, so lo = 0.1 and hi = 0.3.
    auto ldr = flat(4, 1, 0.05f);
    ldr->get_raster()[0] = 1.f;
    auto hdr = flat(4, 1, 0.f);
    const float dark[4] = {0.5f, 0.08f, 0.15f, 0.02f};
    for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 3; ++c) hdr->get_raster()[x * 3 + c] = dark[x];
    const float ldr1 = 0.2f;
    for (int c = 0; c < 3; ++c) ldr->get_raster()[3 + c] = 0.05f, ldr->get_raster()[6 + c] = ldr1;
    // The blend level per pixel is the geometric mean of LDRi and HDRi: above hi HDRi is kept, at
    // or below lo LDRi is taken, and between them the weight s of HDRi rises linearly from 0 at lo
    // to 1 at hi. Pixel 0 gives sqrt(1 * 0.5) ≈ 0.71 > 0.3; pixel 1 gives sqrt(0.05 * 0.08) ≈
    // 0.063 < 0.1.
    vov::hdri::refine_shadows(*hdr, *ldr, vov::hdri::_plane_motion_none(), 0.1f, 0.3f,
                              vov::g_task_controller_dummy);
    EXPECT_EQ(hdr->get_raster()[0], 0.5f);    // bright: kept
    EXPECT_EQ(hdr->get_raster()[3], 0.05f);   // LDRi at or below lo: taken
    // Here sqrt(0.2 * 0.15) ≈ 0.173, so s ≈ 0.366 and the result ≈ 0.366 * 0.15 + 0.634 * 0.2 ≈
    // 0.182.
    const float s = (std::sqrt(ldr1 * 0.15f) - 0.1f) / 0.2f;
    EXPECT_FLOAT_EQ(hdr->get_raster()[6], s * 0.15f + (1.f - s) * ldr1);
    // Pixel 3 gives sqrt(0.05 * 0.02) ≈ 0.032, below lo, so LDRi's 0.05 is taken.
    EXPECT_EQ(hdr->get_raster()[9], 0.05f);

    // Moved one pixel left, the last column has no data and keeps HDRi's.
    auto hdr2 = flat(4, 1, 0.02f);
    // Pixel 1 now meets LDRi's pixel 2: sqrt(0.2 * 0.02) ≈ 0.063 is below lo, so LDRi's 0.2 is
    // taken.
    vov::hdri::refine_shadows(*hdr2, *ldr, ShiftRight(), 0.1f, 0.3f, vov::g_task_controller_dummy);
    EXPECT_EQ(hdr2->get_raster()[9], 0.02f);
    EXPECT_EQ(hdr2->get_raster()[3], 0.2f);  // from LDRi's pixel 2

    // HDRi three pixels wide against LDRi's four fails the width check.
    auto narrow = flat(3, 1, 0.f);
    try {
        vov::hdri::refine_shadows(*narrow, *ldr, vov::hdri::_plane_motion_none(), 0.1f, 0.3f,
                                  vov::g_task_controller_dummy);
        ADD_FAILURE() << "no error";
    } catch (const vov::_brxerror_logic& e) {
        EXPECT_STREQ(e.what(), "Assertion 'LDRi.get_width() == width'");
    }
}

TEST(UpdateShadows, AgreeingFramesStayAsTheyAre) {
    auto hdr = flat(5, 3, 0.f), ldr = flat(5, 3, 0.f);
    // Both frames hold the same non-zero levels, 0.01 to 0.45.
    for (int i = 0; i < 45; ++i) hdr->get_raster()[i] = ldr->get_raster()[i] = 0.01f * float(i + 1);
    vov::hdri::update_shadows(*hdr, *ldr, vov::hdri::_plane_motion_none(), 0.8f, 2.f,
                              vov::g_task_controller_dummy);
    for (int i = 0; i < 45; ++i) EXPECT_FLOAT_EQ(hdr->get_raster()[i], 0.01f * float(i + 1)) << i;
}

// A frame with a "LibRaw" block of the given exposure.
_merge_raster raw_frame(float iso, float shutter, float aperture, float level = 0.5f) {
    // The pixels are a flat level; the exposure comes only from the three LibRaw tags.
    auto img = flat(4, 4, level);
    auto& block = img->get_meta().get_format_blocks()["LibRaw"];
    block.put_tag("ISO Speed", vov::image::_meta_tag_write_float::create_tag(iso));
    block.put_tag("Shutter", vov::image::_meta_tag_write_float::create_tag(shutter));
    block.put_tag("Aperture", vov::image::_meta_tag_write_float::create_tag(aperture));
    return _merge_raster(img.release());
}

TEST(MergeRaster, CameraExposureNeedsPositiveValues) {
    struct Case {
        const char* what;
        float iso, shutter, aperture;
        bool raw;
        float ev;
    };
    // EV 13 fits log2(8^2 * 128) = log2(8192), with 0.008 s counted as 1/128 s, and ISO 400 adds
    // two stops for 15. Zero, negative, NaN or infinite values make the frame non-raw, and get_EV
    // then throws.
    const Case cases[] = {
        {"ISO 100, 1/125 s, f/8", 100.f, 0.008f, 8.f, true, 13.f},
        {"ISO 400, 1/125 s, f/8", 400.f, 0.008f, 8.f, true, 15.f},
        {"ISO 0", 0.f, 0.008f, 8.f, false, 0.f},
        {"shutter 0", 100.f, 0.f, 8.f, false, 0.f},
        {"negative aperture", 100.f, 0.008f, -2.f, false, 0.f},
        {"NaN shutter", 100.f, std::nanf(""), 8.f, false, 0.f},
        {"infinite ISO", INFINITY, 0.008f, 8.f, false, 0.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const _merge_raster f = raw_frame(c.iso, c.shutter, c.aperture);
        EXPECT_EQ(f.is_RAW(), c.raw);
        if (c.raw)
            EXPECT_NEAR(f.get_EV(), c.ev, 1e-4f);
        else
            EXPECT_THROW(f.get_EV(), vov::_brxerror_logic);
    }
}

TEST(MergeRaster, RawFramesSortAndCorrectByEV) {
    std::vector<_merge_raster> series;
    // ISO 100, 1/4 s, f/1 give log2(1 / 0.25) = 2; 1/16 s gives 4.
    series.push_back(raw_frame(100.f, 1.f / 4, 1.f));   // EV 2 + log2(1/1)... bright
    series.push_back(raw_frame(100.f, 1.f / 16, 1.f));  // two stops darker
    EXPECT_NEAR(series[0].get_EV(), 2.f, 1e-5f);
    EXPECT_NEAR(series[1].get_EV(), 4.f, 1e-5f);
    // Sorting puts the higher EV, the darker frame, first.
    std::sort(series.begin(), series.end());
    EXPECT_NEAR(series[0].get_EV(), 4.f, 1e-5f);
    // The EV 2 frame is two stops brighter, so scaling it onto the EV 4 frame takes 2^-2 = 0.25.
    EXPECT_FLOAT_EQ(vov::hdri::expocorrection(series[1], series[0]), 0.25f);
}

TEST(MergeSeries, MixedSeriesSortsByHistogram) {
    // x1 and x4 carry exposure data that contradicts their pixels; x2 has
    // none. Pair by pair the frames would form no ordering.
    std::vector<_merge_raster> series;
    // Gains 4, 1 and 2 in that order, so list position does not give the brightness order.
    for (float gain : {4.f, 1.f, 2.f}) {
        auto img = flat(64, 16, 0.f);
        for (int i = 0; i < 64 * 16 * 3; ++i)
            img->get_raster()[i] = std::min(gain * std::exp2(-8.f * float(i % 192) / 191.f), 1.f);
        if (gain != 2.f) {
            auto& block = img->get_meta().get_format_blocks()["LibRaw"];
            block.put_tag("ISO Speed", vov::image::_meta_tag_write_float::create_tag(100.f));
            block.put_tag("Shutter", vov::image::_meta_tag_write_float::create_tag(gain / 1000.f));
            // Counted as 1/1024 s at f/32 and 1/256 s at f/1, the x1 frame reads EV 20 against the
            // x4 frame's 8, twelve stops apart, while its pixels are only two stops darker.
            block.put_tag("Aperture", vov::image::_meta_tag_write_float::create_tag(gain > 1.f ? 1.f : 32.f));
        }
        series.emplace_back(img.release());
    }
    std::unique_ptr<vov::image::_generic_image> out(
        vov::hdri::HDRi_merge_series(series, vov::g_task_controller_dummy, false));
    // The merge consumes the series.
    EXPECT_TRUE(series.empty());
    auto& hdr = dynamic_cast<_bitmap_image_common<float>&>(*out);
    // The x1 frame's scale: its largest sample is 1.
    EXPECT_NEAR(hdr.get_raster()[0], 1.f, 1e-6f);
    // At sample 96 the x1 frame holds 2^(-8 * 96 / 191) ≈ 0.0616, unclipped in every frame (the x4
    // frame's 0.246 included).
    EXPECT_NEAR(hdr.get_raster()[96], std::exp2(-8.f * 96.f / 191.f), 1e-3f);
}

TEST(MergeRaster, HistogramCorrectionOfATwiceBrighterFrame) {
    std::vector<float> ramp(3 * 64 * 64);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = 0.4f * float(i) / float(ramp.size());
    auto dark = flat(64, 64, 0.f), bright = flat(64, 64, 0.f);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        dark->get_raster()[i] = ramp[i], bright->get_raster()[i] = 2.f * ramp[i];
    const _merge_raster d(dark.release()), b(bright.release());
    // The bright frame is exactly twice the dark one and stays at most 0.8, below clipping, so its
    // correction is 0.5, required within 0.1 %.
    EXPECT_NEAR(vov::hdri::expocorrection(b, d), 0.5f, 0.5f / 1000.f);
    // The darker frame sorts before the brighter one.
    EXPECT_TRUE(d < b);
    EXPECT_FALSE(b < d);
}

TEST(MergeRaster, CorrectionOfEightBitFramesHoldsToAPercent) {
    // A ramp over 8 stops as 8-bit linear codes, x1 and x4 (clipped): a
    // single matching level would fall on one code of the dark frame.
    const int w = 512, h = 64;
    auto dark = flat(w, h, 0.f), bright = flat(w, h, 0.f);
    for (int i = 0; i < w * h * 3; ++i) {
        const int x = (i / 3) % w, y = i / 3 / w;
        const float r = std::exp2(-8.f * float(x) / float(w - 1)) * (0.9f + 0.1f * float(y) / h);
        dark->get_raster()[i] = std::round(255.f * r) / 255.f;
        // The x4 frame clips where r exceeds 0.25, about the first two of the eight stops.
        bright->get_raster()[i] = std::round(255.f * std::min(4.f * r, 1.f)) / 255.f;
    }
    const _merge_raster d(dark.release()), b(bright.release());
    // 0.0025 is 1 % of 0.25.
    EXPECT_NEAR(vov::hdri::expocorrection(b, d), 0.25f, 0.0025f);
}

TEST(MergeRaster, GoodFramesAreNeitherBlackNorClipped) {
    struct Case {
        const char* what;
        float low_share;  // share of samples at 0.005, the rest at 0.5
        float clipped;    // share of samples at 1
        bool good;
    };
    const Case cases[] = {
        {"ordinary", 0.2f, 0.2f, true},
        {"99.5 % black", 0.995f, 0.f, false},
        {"99 % black", 0.99f, 0.f, true},
        {"95 % clipped", 0.f, 0.95f, false},
        {"85 % clipped", 0.f, 0.85f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto img = flat(100, 100, 0.5f);
        float* s = img->get_raster().data();
        const int n = img->get_raster().size();
        // 100 x 100 pixels of three samples are 30000; low samples fill from the start and clipped
        // ones from the end, and + 0.5 rounds the counts, so 99.5 % black is 29850 samples at
        // 0.005.
        std::fill_n(s, int(c.low_share * float(n) + 0.5f), 0.005f);
        std::fill_n(s + n - int(c.clipped * float(n) + 0.5f), int(c.clipped * float(n) + 0.5f), 1.f);
        EXPECT_EQ(_merge_raster(img.release()).is_good(), c.good);
    }
}

}  // namespace
