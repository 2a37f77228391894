/*
 * Runs the raw-frame merge end to end on synthetic developed frames. HDRi_merge_raw_frames takes
 * the frames, optionally aligns them, and returns an image that merge casts to a float bitmap.
 * radiance is a textured nine-stop ramp, and developed renders it at a shutter and gain, clipped
 * at 1, with B0 and white tags. The tests check the result radiance, independence from frame order
 * and thread count, the tags carried over, the refusals, _merge_image copy sharing and cropping
 * after alignment.
 */
#include "vivirovar/hdrimerge/raw/merge.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include "vivirovar/hdrimerge/raw/merge-image.h"
#include "vivirovar/zorerror.h"
#include "zuzivu/threads.h"
#include "support/developed_frames.h"
#include "support/error_text.h"
#include "support/temp_folder.h"

namespace {

using vov::hdri::_merge_image;
using vov::image::_bitmap_image_common;
using vov_test::Shot;

// Radiance of the test scene at (x, y): a ramp over 9 stops from left
// (brightest) to right, lightly textured, with channel factors 1, 0.7, 0.45.
float radiance(int x, int y, int w, int c) {
    // The hash scales each pixel by 0.9 up to just under 1.0, so the ramp has texture for
    // alignment and blending.
    const unsigned hash = unsigned(x * 7919 + y * 104729) % 1000u;
    // At x = 0 the ramp is 1, and at x = w - 1 it is 2^-9.
    const float r = std::exp2(-9.f * float(x) / float(w - 1)) * (0.9f + 0.1f * float(hash) / 1000.f);
    const float factor[3] = {1.f, 0.7f, 0.45f};
    return r * factor[c];
}

// The scene as a camera developed it at the exposure gain (clipped at 1).
vov_test::Shot shot(float shutter) {
    Shot s;
    s.shutter = shutter;
    return s;
}

_merge_image developed(int w, int h, float shutter, float gain, float B0 = 1.f, float wb = 0.f) {
    Shot s = shot(shutter);
    s.B0 = B0;
    // The two white values are opposite, which is why the merged tags read wb and -wb.
    s.wb_e = wb, s.wb_f = -wb;
    return _merge_image(vov_test::developed_frame(w, h, s, [=](int x, int y, float* p) {
        // Each channel clips at 1, as a developed frame would.
        for (int c = 0; c < 3; ++c) p[c] = std::min(1.f, gain * radiance(x, y, w, c));
    }));
}

// If the output is not a float bitmap, the cast gives null, and the tests' ASSERT_TRUE catches
// that.
std::unique_ptr<_bitmap_image_common<float>> merge(std::vector<_merge_image> frames, bool align = false) {
    std::unique_ptr<vov::image::_generic_image> out(
        vov::hdri::HDRi_merge_raw_frames(frames, vov::g_task_controller_dummy, align));
    return std::unique_ptr<_bitmap_image_common<float>>(
        dynamic_cast<_bitmap_image_common<float>*>(out.release()));
}

float tag(const _bitmap_image_common<float>& img, const std::string& name) {
    return vov::image::_meta_tag_read_float::get(img.get_meta().get_tag(name));
}

// Compares raw bytes, which is stricter than comparing the floats with ==.
bool same_samples(const _bitmap_image_common<float>& a, const _bitmap_image_common<float>& b) {
    return a.get_raster().size() == b.get_raster().size() &&
           std::memcmp(a.get_raster().data(), b.get_raster().data(),
                       a.get_raster().size() * sizeof(float)) == 0;
}

// The bracket 1/500, 1/125, 1/30 s at f/8 and ISO 100, in the given order;
// the darkest frame reaches 0.8, the others clip. Gains follow the exact
// stops the camera used (2^-9, 2^-7, 2^-5 s).
std::vector<_merge_image> bracket(int w, int h, bool brightest_first) {
    // The gains 0.8, 3.2 and 12.8 step by 4, that is two stops, matching the shutter ratios.
    std::vector<_merge_image> frames{developed(w, h, 1.f / 500, 0.8f, 1.f, 0.1f),
                                     developed(w, h, 1.f / 125, 3.2f, 1.f, 0.2f),
                                     developed(w, h, 1.f / 30, 12.8f, 1.f, 0.3f)};
    if (brightest_first) std::reverse(frames.begin(), frames.end());
    return frames;
}

TEST(HdriRawMerge, RadianceFollowsTheSceneInEitherOrder) {
    const int w = 192, h = 48;
    const auto hdr = merge(bracket(w, h, false));
    ASSERT_TRUE(hdr);
    ASSERT_EQ(w, hdr->get_meta().get_width());
    ASSERT_EQ(h, hdr->get_meta().get_height());
    // The as-shot white of the darkest frame.
    EXPECT_FLOAT_EQ(0.1f, tag(*hdr, vov::hdri::G_HDRI_MERGE_WB_E));
    EXPECT_FLOAT_EQ(-0.1f, tag(*hdr, vov::hdri::G_HDRI_MERGE_WB_F));
    float worst = 0.f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                // The merged radiance is on the darkest frame's scale, gain 0.8. Within 2 % per
                // sample is accepted.
                const float want = 0.8f * radiance(x, y, w, c);
                const float got = hdr->get_raster()[(std::size_t(y) * w + x) * 3 + c];
                worst = std::max(worst, std::fabs(got / want - 1.f));
            }
    EXPECT_LT(worst, 0.02f);

    const auto reversed = merge(bracket(w, h, true));
    ASSERT_TRUE(reversed);
    // The same frames in reverse order must give identical bytes.
    EXPECT_TRUE(same_samples(*hdr, *reversed));
}

TEST(HdriRawMerge, OnlyTheBrightestOfUnclippedFramesRemains) {
    const int w = 64, h = 32;
    // The gains 0.05, 0.8 and 0.2 never reach 1, so no frame clips, and the merge returns the
    // brightest frame, 1/30 s, unchanged.
    std::vector<_merge_image> frames{developed(w, h, 1.f / 500, 0.05f, 1.f, 0.1f),
                                     developed(w, h, 1.f / 30, 0.8f, 1.f, 0.3f),
                                     developed(w, h, 1.f / 125, 0.2f, 1.f, 0.2f)};
    // Copies of a _merge_image share one bitmap (see AutoimageSharesOneBitmap), so this refers to
    // the very frame the merge receives.
    const _merge_image brightest = frames[1];
    const auto hdr = merge(frames);
    ASSERT_TRUE(hdr);
    EXPECT_TRUE(same_samples(*hdr, *brightest.image()));
    EXPECT_FLOAT_EQ(0.3f, tag(*hdr, vov::hdri::G_HDRI_MERGE_WB_E));
}

TEST(HdriRawMerge, OneFrameIsItsOwnResult) {
    const _merge_image only = developed(64, 32, 1.f / 125, 3.2f, 1.f, 0.2f);
    const auto hdr = merge({only});
    ASSERT_TRUE(hdr);
    // The result is a new image with equal samples, not the input itself.
    EXPECT_NE(only.image(), hdr.get());
    EXPECT_TRUE(same_samples(*hdr, *only.image()));
    EXPECT_FLOAT_EQ(0.2f, tag(*hdr, vov::hdri::G_HDRI_MERGE_WB_E));
    EXPECT_FLOAT_EQ(-0.2f, tag(*hdr, vov::hdri::G_HDRI_MERGE_WB_F));
}

TEST(HdriRawMerge, ReferenceBrightnessNeverGrows) {
    const int w = 64, h = 32;
    // The source's B0 of 2, at a quarter of the base's exposure, gives about 0.5, below the base's
    // 1.
    const auto lower = merge({developed(w, h, 1.f / 500, 0.8f, 1.f), developed(w, h, 1.f / 125, 3.2f, 2.f)});
    // 2 x 1/4, times the histogram correction of the source's exposure.
    EXPECT_NEAR(0.5f, tag(*lower, vov::image::get_meta_B0()), 1e-3f);
    const auto kept = merge({developed(w, h, 1.f / 500, 0.8f, 0.25f), developed(w, h, 1.f / 125, 3.2f, 2.f)});
    // The base's 0.25 is already below the source's candidate, so it stays.
    EXPECT_FLOAT_EQ(0.25f, tag(*kept, vov::image::get_meta_B0()));
}

TEST(HdriRawMerge, RefusesUnequalSizesAndNoFrames) {
    struct Case { int w2, h2; const char* error; };
    const Case kCases[] = {{65, 32, "Assertion 'iter->width() == width'"},
                           {64, 30, "Assertion 'iter->height() == height'"}};
    for (const auto& c : kCases)
        EXPECT_EQ(c.error, vov_test::what_of([&] {
                      // The second frame differs in width or in height only, and the matching
                      // assertion names which one.
                      merge({developed(64, 32, 1.f / 500, 0.8f), developed(c.w2, c.h2, 1.f / 125, 3.2f)});
                  }));
    EXPECT_EQ("Assertion '0 < m_sources.size()'", vov_test::what_of([] { merge({}); }));
}

TEST(HdriRawMerge, FrameWithoutUsableExposureIsRefused) {
    struct Case { float iso, shutter, aperture; };
    // Zero ISO, a negative shutter and a zero aperture are each refused when the _merge_image is
    // built.
    const Case kCases[] = {{0.f, 0.01f, 8.f}, {100.f, -0.01f, 8.f}, {100.f, 0.01f, 0.f}};
    for (const auto& c : kCases) {
        Shot s;
        s.iso = c.iso, s.shutter = c.shutter, s.aperture = c.aperture;
        const std::string what = vov_test::what_of(
            [&] { _merge_image(vov_test::developed_frame(4, 4, s, nullptr)); });
        // The message only has to start with this text.
        EXPECT_EQ(0u, what.find("Frame has no usable exposure")) << what;
    }
}

TEST(HdriRawMerge, AutoimageSharesOneBitmap) {
    vov_test::TempFolder folder;
    // unload and restore below need a swap folder.
    vov_test::use_swap_folder(folder.path());
    _merge_image a = developed(8, 4, 1.f / 125, 1.f);
    {
        const _merge_image b = a;
        _merge_image c = developed(8, 4, 1.f / 30, 1.f);
        // Assignment from a copy, and then self-assignment, must both keep sharing a's bitmap.
        c = b;
        c = c;
        EXPECT_EQ(a.image(), c.image());
    }
    // a still works after b and c are destroyed, so the bitmap outlives them.
    EXPECT_EQ(8, a.image()->get_meta().get_width());  // still alive
    a.unload();
    EXPECT_FALSE(a.is_loaded());
    a.restore();
    EXPECT_TRUE(a.is_loaded());
    // After restore, pixel (3, 2) holds its green sample at gain 1 again.
    EXPECT_EQ(1.f * radiance(3, 2, 8, 1), a.image()->get_raster()[(2 * 8 + 3) * 3 + 1]);
}

// The dotted scene seen through a shift or rotation (as in the alignment's
// tests); at gain 1 nothing clips, at gain 4 the dots do.
_merge_image dotted(float shutter, float gain, float dx, float degrees) {
    const float a = degrees * 3.14159265f / 180.f;
    return _merge_image(vov_test::developed_frame(320, 240, shot(shutter), [=](int x, int y, float* p) {
        const float sx = std::cos(a) * float(x) - std::sin(a) * float(y) + dx;
        const float sy = std::sin(a) * float(x) + std::cos(a) * float(y);
        const float v = vov_test::dotted_scene(sx, sy);
        p[0] = std::min(1.f, gain * v), p[1] = std::min(1.f, gain * 0.8f * v), p[2] = std::min(1.f, gain * 0.6f * v);
    }));
}

TEST(HdriRawMerge, AlignmentCropsToTheCoveredArea) {
    // A 5-pixel shift leaves 315 columns that both frames cover, and the aligned result is cropped
    // to them.
    const auto aligned = merge({dotted(1.f / 125, 1.f, 0.f, 0.f), dotted(1.f / 30, 4.f, 5.f, 0.f)}, true);
    ASSERT_TRUE(aligned);
    EXPECT_EQ(315, aligned->get_meta().get_width());
    EXPECT_EQ(240, aligned->get_meta().get_height());
    // Without alignment, the full width of 320 is kept.
    const auto unaligned = merge({dotted(1.f / 125, 1.f, 0.f, 0.f), dotted(1.f / 30, 4.f, 5.f, 0.f)}, false);
    EXPECT_EQ(320, unaligned->get_meta().get_width());
    EXPECT_EQ("Camera motion compensation is too big", vov_test::what_of([] {
                  // A 2-degree turn is too large for alignment to compensate.
                  merge({dotted(1.f / 125, 1.f, 0.f, 0.f), dotted(1.f / 30, 4.f, 0.f, 2.f)}, true);
              }));
}

// Registered as its own ctest entries with ZUZ_NUM_THREADS 1 and 8: the
// merge on the pool as the environment sizes it, on one thread and on
// eight gives the same samples.
TEST(HdriRawMergeThreadsEnv, SameResultOnAnyNumberOfThreads) {
    // Sizes the pool from the environment, which the ctest entries set to 1 or 8.
    vov::threads::init();
    const auto run = [] {
        std::vector<_merge_image> frames{dotted(1.f / 500, 1.f, 0.f, 0.f), dotted(1.f / 125, 4.f, 3.f, 0.f),
                                         dotted(1.f / 30, 16.f, -2.f, 0.f)};
        return merge(frames, true);
    };
    // The same three frames, shifted, are merged with alignment on the default pool, on one thread
    // and on eight, and all three results must match byte for byte.
    const auto pooled = run();
    std::unique_ptr<_bitmap_image_common<float>> single, eight;
    tbb::task_arena(1).execute([&] { single = run(); });
    tbb::task_arena(8).execute([&] { eight = run(); });
    ASSERT_TRUE(pooled && single && eight);
    EXPECT_TRUE(same_samples(*pooled, *single));
    EXPECT_TRUE(same_samples(*pooled, *eight));
}

}  // namespace
