/*
 * Compresses the highlights of plane b. It first sets exposure so that Bavg becomes mid-grey, then
 * applies a small negative bleaching offset, then takes a fast advanced local average A. Each
 * pixel is then rebuilt on the full-log scale: the part of its average above a knee 3.5 stops
 * below white is scaled by a slope k, and its detail is multiplied by 1.2. knee_row8 and the
 * scalar loop compute the same per-pixel formula; the AVX2 path runs only when vectorised exp/log
 * is available, and the scalar loop finishes the leftover pixels.
 */
#include <immintrin.h>

#include <algorithm>
#include <cmath>

#include "vivirovar/average.h"
#include "vivirovar/color.h"
#include "vivirovar/transform/impl/bleaching.h"
#include "vivirovar/transform/impl/contrast.h"
#include "vivirovar/transform/impl/full_log.h"
#include "vivirovar/transform/impl/plane_statistics.h"
#include "vivirovar/transform/impl/wand.h"
#include "zuzivu/threads.h"

namespace vov::transformation {

namespace {

// The monitor's white and mid-grey (18 % of it) in Vav brightness.
constexpr float kWhite = 1.416372f;
constexpr float kMidGrey = 0.25494695f;
// Detail gain everywhere, and sqrt(1.2) and 1/sqrt(1.2) of the knee's slope.
constexpr float kDetail = 1.2f;
constexpr float kSqrtDetail = 1.0954452f;
constexpr float kInvSqrtDetail = 0.9128709f;

// The knee of pixels [0, w) of a row, eight at a time while they fit;
// returns the first pixel left. The same arithmetic as the pixel loop below.
[[gnu::target("avx2,fma")]] int knee_row8(const _full_log& scale, float bt, float k, float* row,
                                          const float* avg, int w) {
    const __m256 vbt = _mm256_set1_ps(bt), vk = _mm256_set1_ps(k);
    const __m256 detail = _mm256_set1_ps(kDetail);
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        const __m256 fa = _full_log::to8(_mm256_loadu_ps(avg + x));
        const __m256 fv = _full_log::to8(_mm256_loadu_ps(row + x));
        // Lanes whose average is above the knee are pulled toward it by k; the others keep their
        // average.
        const __m256 base =
            _mm256_blendv_ps(fa, _mm256_add_ps(vbt, _mm256_mul_ps(vk, _mm256_sub_ps(fa, vbt))),
                             _mm256_cmp_ps(fa, vbt, _CMP_GT_OQ));
        _mm256_storeu_ps(row + x, scale.from8(_mm256_add_ps(
                                      base, _mm256_mul_ps(detail, _mm256_sub_ps(fv, fa)))));
    }
    // The remaining w % 8 pixels are left to the scalar loop of the caller.
    return x;
}

}  // namespace

void wand_highlights_implementation(image::_internal_image& image, _task_controller& controller,
                                    float Bavg) {
    const int w = image.get_width(), h = image.get_height();
    if (w <= 0 || h <= 0) return;
    {
        _task_controller_scaled stage(controller, 0.f, 0.1f);
        // The EV is log2(mid-grey / Bavg). Example: Bavg at twice mid-grey gives -1 stop.
        brightness_implementation(image, stage, std::log(kMidGrey / Bavg) / std::log(2.f), nullptr);
    }
    {
        _task_controller_scaled stage(controller, 0.1f, 0.2f);
        bleaching_add_implementation(image, stage, -kWhite / 128.f, nullptr);
    }
    const image::_raster_channel<float> A = [&] {
        _task_controller_scaled stage(controller, 0.2f, 0.9f);
        // The average is taken after exposure and bleaching, so it averages the same values the
        // knee is then applied to.
        return image::_fast_advanced_average(image.channelb(), stage, 50.f, 3.f, 0.1f, 10.f);
    }();

    // The knee: 3.5 stops below white.
    const float B0 = image.get_B0();
    // The knee is white divided by 2^3.5 (about 11.31), ≈ 0.1252 in brightness.
    const float t = kWhite / std::pow(2.f, 3.5f);
    const float bt = color::_B2b(B0)(t);
    const float amax = plane_max(A);
    // This default slope is used when the brightest average does not exceed white.
    float k = kInvSqrtDetail;
    if (color::_b2B(B0)(amax) > kWhite) {
        // s is the knee-to-maximum distance in stops, times sqrt(1.2). Example: a distance of 3.5
        // stops gives s ≈ 3.83 and q ≈ 0.913. Wider ranges give smaller slopes.
        const float s = (amax - bt) / std::log(2.f) * kSqrtDetail;
        const float q = 3.5f / s;
        // A NaN q, for example from 0 / 0, falls back to the 1/3 floor, which also bounds every
        // other slope from below.
        k = std::isnan(q) ? 1.f / 3.f : std::max(q, 1.f / 3.f);
    }
    // The slope never exceeds 1, so the part above the knee is never expanded.
    k = std::min(k, 1.f);

    const _full_log scale(B0);
    const bool vectorised = utils::exp_log_vectorised();
    _task_controller_scaled stage(controller, 0.9f, 1.f);
    threads::parallel_for_rows(stage, h, [&](int y) {
        float* row = image.channelb().row_begin(y);
        const float* avg = A.row_begin(y);
        // The vector path handles the first multiple of 8 pixels, and the scalar loop starts where
        // it stopped.
        const int first = vectorised ? knee_row8(scale, bt, k, row, avg, w) : 0;
        for (int x = first; x < w; ++x) {
            const float fa = _full_log::to(avg[x]), fv = _full_log::to(row[x]);
            const float base = fa > bt ? bt + k * (fa - bt) : fa;
            row[x] = scale.from(base + kDetail * (fv - fa));
        }
    });
    // Progress 1 is reported on the outer controller after all rows are done.
    controller.report_progress(1.f);
}

}  // namespace vov::transformation
