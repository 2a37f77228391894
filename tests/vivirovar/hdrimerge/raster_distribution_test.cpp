/*
 * Checks _raster_distribution, which histograms every float sample of an RGB bitmap and answers
 * density, distribution, quantile, partial_mean, rgb_max and step. The expected values imply 65536
 * bins of width 1/65536 over [0, 1]. Values at 1 or above, including infinity, land in the last
 * bin; NaN and negatives land in bin 0. bitmap builds a w x h float sRGB image with three samples
 * per pixel and fills it from a row-major vector.
 */
#include "vivirovar/hdrimerge/raster-distribution.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include "vivirovar/zorerror.h"

namespace {

using vov::hdri::_raster_distribution;
using vov::image::_bitmap_image_common;

// Only v.size() samples are written, so a shorter or empty vector leaves the rest as created.
std::unique_ptr<_bitmap_image_common<float>> bitmap(int w, int h, const std::vector<float>& v) {
    auto img = std::make_unique<_bitmap_image_common<float>>(
        new vov::image::_bitmap_image_meta(w, h, vov::color::_colorspace_sRGB::create(false)));
    for (std::size_t i = 0; i < v.size(); ++i) img->get_raster()[i] = v[i];
    return img;
}

// All 36 samples are 0.5, which falls in bin 32768 = 0.5 * 65536, so that bin holds every sample.
// distribution counts the samples below the bin (0) and reaches 1 just past it. partial_mean gives
// the bin centre 32768.5 / 65536, and 0 when the bounds are reversed.
TEST(RasterDistribution, OneLevelGivesOneStep) {
    const auto img = bitmap(4, 3, std::vector<float>(36, 0.5f));
    const _raster_distribution d(*img);
    EXPECT_EQ(d.density(0.5f), 1.f);
    EXPECT_EQ(d.distribution(0.5f), 0.f);
    EXPECT_EQ(d.distribution(0.50002f), 1.f);
    EXPECT_NEAR(d.quantile(0.5f), 32768.5f / 65535.f, 1e-7f);
    EXPECT_EQ(d.rgb_max(), 0.5f);
    EXPECT_EQ(d.step(), 1.f / 65536.f);
    EXPECT_EQ(d.partial_mean(0.2f, 0.7f), 32768.5f / 65536.f);
    EXPECT_EQ(d.partial_mean(0.7f, 0.2f), 0.f);
}

TEST(RasterDistribution, EndsAndOutsideValues) {
    const auto img = bitmap(2, 2, {0.f, 0.25f, 0.5f, 0.75f, 1.f, 3.f, 0.1f, 0.2f, 0.3f, 0.4f, 0.6f, 0.7f});
    const _raster_distribution d(*img);
    // Above every sample the distribution is 1. Below every sample, and for NaN, it is 0.
    EXPECT_EQ(d.distribution(2.f), 1.f);
    EXPECT_EQ(d.distribution(-0.5f), 0.f);
    EXPECT_EQ(d.distribution(std::numeric_limits<float>::quiet_NaN()), 0.f);
    // quantile clamps its probability to [0, 1].
    EXPECT_EQ(d.quantile(1.5f), 1.f);
    EXPECT_EQ(d.quantile(0.f), 0.f);
    EXPECT_EQ(d.quantile(-1.f), 0.f);
    // The samples of 1 and 3 share the last bin.
    EXPECT_NEAR(d.density(65535.f / 65536.f), 2.f / 12.f, 1e-7f);
    // Positions outside [0, 1) hold no bin and give density 0.
    EXPECT_EQ(d.density(2.f), 0.f);
    EXPECT_EQ(d.density(-1.f), 0.f);
    EXPECT_EQ(d.rgb_max(), 3.f);
}

// 60000 samples spread evenly over [0, 1) make quantile and distribution both close to the
// identity.
TEST(RasterDistribution, QuantileInvertsDistributionOfASmoothRaster) {
    std::vector<float> ramp(3 * 200 * 100);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i) / float(ramp.size());
    const auto img = bitmap(200, 100, ramp);
    const _raster_distribution d(*img);
    for (float p : {0.1f, 0.3f, 0.55f, 0.8f}) {
        EXPECT_NEAR(d.quantile(p), p, 5e-4f);
        EXPECT_NEAR(d.distribution(p), p, 5e-4f);
    }
    // The samples ranked from 20 % to 60 % have the mean 0.4.
    EXPECT_NEAR(d.partial_mean(0.2f, 0.6f), 0.4f, 1e-4f);
}

TEST(RasterDistribution, NonFiniteAndHugeSamplesLandInTheEndBins) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const auto img = bitmap(2, 2, {nan, inf, -inf, 1e30f, -1e30f, 3e9f, 0.5f, nan, 0.5f, 0.5f, 0.5f, 0.5f});
    const _raster_distribution d(*img);
    // NaN, -inf and -1e30 in bin 0; inf, 1e30 and 3e9 in the last bin.
    EXPECT_NEAR(d.density(0.f), 4.f / 12.f, 1e-7f);
    EXPECT_NEAR(d.density(65535.f / 65536.f), 3.f / 12.f, 1e-7f);
    // Five samples of 0.5.
    EXPECT_NEAR(d.density(0.5f), 5.f / 12.f, 1e-7f);
    // rgb_max keeps infinity as it is and does not clamp it to the histogram range.
    EXPECT_EQ(d.rgb_max(), inf);
}

TEST(RasterDistribution, LargeRasterCountsEverySampleWhateverTheThreads) {
    // 2^25 samples in one bin: more than a float counter can count one by one.
    const int w = 4096, h = 2731;  // 33,558,528 samples
    auto img = bitmap(w, h, {});
    float* data = img->get_raster().data();
    const int n = img->get_raster().size();
    // Every 1000th sample is 0.75, which gives ceil(n / 1000) samples; `share` is that count over
    // n.
    for (int i = 0; i < n; ++i) data[i] = (i % 1000 == 0) ? 0.75f : 0.25f;
    std::unique_ptr<_raster_distribution> one, all;
    // One thread against the default arena; the densities and distributions must be equal exactly.
    tbb::task_arena(1).execute([&] { one = std::make_unique<_raster_distribution>(*img); });
    all = std::make_unique<_raster_distribution>(*img);
    const float share = float((n + 999) / 1000) / float(n);
    EXPECT_NEAR(all->density(0.75f), share, 1e-7f);
    EXPECT_NEAR(all->density(0.25f), 1.f - share, 1e-6f);
    EXPECT_NEAR(all->distribution(0.5f), 1.f - share, 1e-6f);
    for (float v : {0.25f, 0.5f, 0.75f, 0.9f}) {
        EXPECT_EQ(one->density(v), all->density(v));
        EXPECT_EQ(one->distribution(v), all->distribution(v));
    }
}

}  // namespace
