/*
 * Tests the threefold resampling of _vav_image_t channels and the _svrx_stats summary over a
 * pyramid. Downsizing averages each 3x3 block, clipped at the right and bottom edges. Upsizing
 * runs a column pass and then a row pass, and the tests require it to keep each block's mean, keep
 * linear ramps straight, come back under downsizing, and give identical bits on 1 or 8 TBB
 * threads. The remaining tests check that planes wrapped around caller buffers are shared on copy
 * while owned planes are duplicated, and that the stats take minima and maxima across every level.
 */
#include "vivirovar/io/LinLogVav/svrx_image.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include "support/error_text.h"

namespace {

using namespace vov::iVav;

// Gives deterministic, non-linear data: a sine plus a period-7 sawtooth, so neighbouring samples
// always differ.
std::vector<float> ramp(int n, float scale) {
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[std::size_t(i)] = std::sin(float(i) * scale) + float(i % 7) * 0.1f;
    return v;
}

// src (sw x sh) upsized to w x h: the column pass, then each row.
std::vector<float> upsize(const std::vector<float>& src, int sw, int sh, int w, int h) {
    // The intermediate buffer is sw x h, because columns are brought to full height before any row
    // is widened.
    std::vector<float> columns(std::size_t(sw) * std::size_t(h)), up(std::size_t(w) * std::size_t(h));
    _vav_image_t::upsize_columns_3x(columns.data(), src.data(), sw, sh, h);
    for (int r = 0; r < h; ++r)
        _vav_image_t::upsize_line_3x(columns.data() + std::ptrdiff_t(r) * sw, w,
                                     up.data() + std::ptrdiff_t(r) * w);
    return up;
}

TEST(SvrxImage, DownsizingAveragesWhatEachBlockHolds) {
    // 4 x 4 -> 2 x 2: a full block, one column, one row, one corner.
    std::vector<float> src(16);
    for (int i = 0; i < 16; ++i) src[std::size_t(i)] = float(i);
    const _vav_image_t image(4, 4);
    float dst[4];
    image.downsize_channel_3x(src.data(), dst);
    // dst[0] is the full 3x3 block; dst[1] and dst[2] cover only column 3 and row 3 of the 4 x 4
    // grid; dst[3] is pixel 15 alone.
    EXPECT_FLOAT_EQ(dst[0], (0 + 1 + 2 + 4 + 5 + 6 + 8 + 9 + 10) / 9.0f);
    EXPECT_FLOAT_EQ(dst[1], (3 + 7 + 11) / 3.0f);
    EXPECT_FLOAT_EQ(dst[2], (12 + 13 + 14) / 3.0f);
    EXPECT_EQ(dst[3], 15.0f);
}

TEST(SvrxImage, UpsizedLinesKeepTheirMeans) {
    for (int n : {4, 5, 6, 7, 8, 9, 31, 32, 33}) {
        SCOPED_TRACE(n);
        // m = ceil(n / 3) source samples; e.g. n = 7 gives m = 3, and the last block holds one
        // output.
        const int m = (n + 2) / 3;
        const auto in = ramp(m, 0.7f);
        std::vector<float> out(static_cast<std::size_t>(n));
        _vav_image_t::upsize_line_3x(in.data(), n, out.data());
        for (int k = 0; k < m; ++k) {
            // The last block may hold only 1 or 2 outputs, and its mean must still equal its
            // input.
            const int first = 3 * k, count = std::min(3, n - first);
            float sum = 0;
            for (int j = first; j < first + count; ++j) sum += out[std::size_t(j)];
            EXPECT_NEAR(sum / float(count), in[std::size_t(k)], 1e-5f) << k;
        }
    }
    // A straight ramp stays straight inside.
    const float in[] = {0.f, 3.f, 6.f, 9.f};
    float out[12];
    _vav_image_t::upsize_line_3x(in, 12, out);
    // The expected value r - 1 gives block k the outputs 3k - 1, 3k, 3k + 1, whose mean is the
    // input 3k.
    for (int r = 0; r < 12; ++r) EXPECT_NEAR(out[r], float(r) - 1.f, 1e-5f) << r;
}

TEST(SvrxImage, UpsizeThenDownsizeGivesTheSourceBack) {
    // A 20 x 13 target needs ceil(20/3) = 7 by ceil(13/3) = 5 source samples.
    const int sw = 7, sh = 5, w = 20, h = 13;
    const auto src = ramp(sw * sh, 0.37f);
    const _vav_image_t target(w, h);
    const std::vector<float> up = upsize(src, sw, sh, w, h);
    std::vector<float> down(static_cast<std::size_t>(sw * sh));
    target.downsize_channel_3x(up.data(), down.data());
    for (int i = 0; i < sw * sh; ++i) EXPECT_NEAR(down[std::size_t(i)], src[std::size_t(i)], 1e-5f) << i;
}

TEST(SvrxImage, UpsizingGivesTheSameBitsOnAnyNumberOfThreads) {
    // sw = 334 and sh = 234, so the source is rounded up to whole blocks.
    const int w = 1000, h = 700, sw = (w + 2) / 3, sh = (h + 2) / 3;
    const auto src = ramp(sw * sh, 0.013f);
    std::vector<float> one, many;
    tbb::task_arena(1).execute([&] { one = upsize(src, sw, sh, w, h); });
    tbb::task_arena(8).execute([&] { many = upsize(src, sw, sh, w, h); });
    // The comparison is bitwise, not within a tolerance, so the parallel split must not change the
    // order of arithmetic.
    EXPECT_EQ(std::memcmp(one.data(), many.data(), one.size() * sizeof(float)), 0);
}

TEST(SvrxImage, ImagesOwnOrShareTheirPlanes) {
    float b[6] = {1, 2, 3, 4, 5, 6}, e[6] = {}, f[6] = {};
    const _vav_image_t wrap(3, 2, b, e, f);
    _vav_image_t shared(wrap);
    // Copying an image that wraps caller arrays shares the same plane pointer.
    EXPECT_EQ(shared.component(0), b);
    _vav_image_t owned(3, 2);
    std::memcpy(owned.component(0), b, sizeof b);
    const _vav_image_t copy(owned);
    // Copying an owning image allocates a new plane and copies its contents.
    EXPECT_NE(copy.component(0), owned.component(0));
    EXPECT_EQ(copy.component(0)[5], 6.f);
    EXPECT_EQ(vov_test::what_of([] { _vav_image_t(0, 2); }),
              "Assertion '( width > 0 ) && ( height > 0 )'");
    EXPECT_EQ(vov_test::what_of([&] { _vav_image_t(3, 2, b, nullptr, f); }),
              "Assertion 'chan_one && chan_two && chan_three'");
}

TEST(SvrxImage, StatsSpanAllLevels) {
    std::vector<_quant_image_t> levels;
    levels.emplace_back(1, 2);
    levels.emplace_back(2, 2);
    const std::int32_t B[] = {5, -3, 0, 0, 9, 1};
    const std::int16_t e[] = {1, 2, -7, 0, 0, 0};
    std::memcpy(levels[0].B(), B, 2 * sizeof(std::int32_t));
    std::memcpy(levels[1].B(), B + 2, 4 * sizeof(std::int32_t));
    for (auto& level : levels) {
        std::fill(level.e(), level.e() + level.pixel_count(), std::int16_t(0));
        std::fill(level.f(), level.f() + level.pixel_count(), std::int16_t(4));
    }
    std::memcpy(levels[1].e(), e + 2, 4 * sizeof(std::int16_t));
    // B spans -3..9 over all 6 samples of both levels; e spans -7..0 because level 0's e is all
    // zeros; width() is 2, the width of the second level.
    const _svrx_stats stats(levels);
    EXPECT_EQ(stats.B(), std::make_pair(-3, 9));
    EXPECT_EQ(stats.e(), std::make_pair(std::int16_t(-7), std::int16_t(0)));
    EXPECT_EQ(stats.f(), std::make_pair(std::int16_t(4), std::int16_t(4)));
    EXPECT_EQ(stats.width(), 2u);
    EXPECT_EQ(stats.sample_count(), 6u);
}

}  // namespace
