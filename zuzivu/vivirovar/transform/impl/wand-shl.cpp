/*
 * Shadow/highlight wand. black_level first subtracts a dark offset, then a local average M of
 * plane b is built with the chosen filter at wand_radius, so M sees the shifted image.
 * wand_shl_internals then moves every pixel by how its mask value maps (1 stays, the mask mean
 * goes to a middle level, the mask maximum to the top level). After that come an exposure shift,
 * two fast advanced local contrast passes and a chroma gain of 1.05. _shl_levels_step holds the
 * per-pixel arithmetic, with an AVX2 row path that hands lanes whose mask is at most 1 back to the
 * scalar pixel(). Progress: black level 0 .. 0.1, mask 0.1 .. 0.3 (Gaussian) or 0.7, and the
 * internals the rest.
 */
#include <immintrin.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "vivirovar/average.h"
#include "vivirovar/transform/impl/bleaching.h"
#include "vivirovar/transform/impl/chroma-hue.h"
#include "vivirovar/transform/impl/contrast.h"
#include "vivirovar/transform/impl/local_contrast.h"
#include "vivirovar/transform/impl/local_average.h"
#include "vivirovar/transform/impl/plane_statistics.h"
#include "vivirovar/transform/impl/wand.h"
#include "vivirovar/utils/float_exp_log.h"
#include "zuzivu/threads.h"
#include "zuzivu/throwif.h"

namespace vov::transformation {

namespace {

// This source name goes into the logic errors thrown by the gain checks.
constexpr const char* kSource = "zuzivu/vivirovar/transform/impl/wand-shl";

// ln(FLT_MAX) + 1 in single precision: the cap of the highlight side.
constexpr float kLogMax = 89.72284f;

using plane = image::_raster_channel<float>;

// The black level: the darkest local average is taken off every pixel, as
// a share of the image's mean brightness.
void black_level(image::_internal_image& image, _task_controller& controller, float r) {
    // The Gaussian average at the wand radius is built only for its summary (minimum and mean),
    // then dropped.
    const _plane_summary s = [&] {
        _task_controller_scaled stage(controller, 0.f, 0.05f);
        const plane G = image::_gauss_average(image.channelb(), stage, r);
        return plane_summary(G);
    }();
    _task_controller_scaled stage(controller, 0.05f, 0.1f);
    // The offset is -min / mean, computed in double. Example: min 0.2 and mean 2 give -0.1.
    bleaching_baverage_implementation(image, stage, float(-double(s.min) / s.mean), nullptr);
}

void wand_shl(image::_internal_image& image, _task_controller& controller, float contrast,
              float Bmax, _average_choice::_kind kind, float maskthreshold, float gridradius) {
    const int w = image.get_width(), h = image.get_height();
    if (w <= 0 || h <= 0) return;
    const float r = wand_radius(w, h);
    black_level(image, controller, r);
    // The Gaussian filter is cheaper, so it gets a shorter progress range than the advanced ones.
    const float mask_end = kind == _average_choice::gauss ? 0.3f : 0.7f;
    const plane M = [&] {
        _task_controller_scaled stage(controller, 0.1f, mask_end);
        return local_average(image.channelb(), stage, {kind, r, 3.f, maskthreshold, gridradius},
                             nullptr);
    }();
    _task_controller_scaled stage(controller, mask_end, 1.f);
    // The internals report 0 .. 1 mapped onto mask_end .. 1.
    wand_shl_internals(image, stage, M, contrast, Bmax);
}

// The levels step of one row, given its mask row: see wand_shl_internals.
struct _shl_levels_step {
    // gs1 and gh1 are the shadow and highlight gains minus 1, mu is the mask mean, and lift =
    // middle - mu, which makes the two branches meet at m = mu: gs1 * (mu - 1) = middle - mu.
    float gs1, gh1, mu, lift;

    // Example with mu = 2, gamma_shadows = 0.874 (gs1 = -0.126): v = m = 1.5 gives 1.5 - 0.063 =
    // 1.437. A pixel equal to its mask value goes to 1 + gamma_shadows * (m - 1), so mu lands on
    // middle, and on the highlight side mx lands on top.
    void pixel(float& b, float m) const {
        const float v = b;
        // Zero, negative and tiny values are returned unchanged. NaN is not less than FLT_MIN, so
        // it goes on.
        if (v < FLT_MIN) return;
        if (m <= 1.f) {
            // With a mask of at most 1 the gain is a power of m applied in linear terms, so values
            // above 1 are taken off the log scale first and put back after.
            const float u = v > 1.f ? std::exp(v - 1.f) : v;
            const float out = u * std::pow(m, gs1);
            b = out <= 1.f ? out : std::log(out) + 1.f;
        } else {
            // With a mask above 1 the gains are additive on the log scale, so values below 1 are
            // put on it first.
            const float u = v < 1.f ? std::log(v) + 1.f : v;
            if (m <= mu) {
                const float out = u + gs1 * (m - 1.f);
                b = out < 1.f ? std::exp(out - 1.f) : out;
            } else {
                const float out = u + gh1 * (m - mu) + lift;
                // Highlight results that are NaN or below 1 go back through exp; the rest are
                // capped at kLogMax.
                b = (out < 1.f || std::isnan(out)) ? std::exp(out - 1.f) : std::min(out, kLogMax);
            }
        }
    }

    // Pixels [0, w) eight at a time while they fit, with the arithmetic of
    // pixel(); returns the first pixel left. Lanes whose mask value is at or
    // below 1 are left to pixel(), for their power.
    [[gnu::target("avx2,fma")]] int row8(float* row, const float* mask, int w) const {
        const __m256 one = _mm256_set1_ps(1.f), zero = _mm256_setzero_ps();
        const __m256 vgs1 = _mm256_set1_ps(gs1), vgh1 = _mm256_set1_ps(gh1);
        const __m256 vmu = _mm256_set1_ps(mu), vlift = _mm256_set1_ps(lift);
        const __m256 top = _mm256_set1_ps(kLogMax);
        int x = 0;
        for (; x + 8 <= w; x += 8) {
            const __m256 v = _mm256_loadu_ps(row + x);
            const __m256 m = _mm256_loadu_ps(mask + x);
            // Dark lanes keep their input, as in pixel().
            const __m256 dark = _mm256_cmp_ps(v, _mm256_set1_ps(FLT_MIN), _CMP_LT_OQ);
            const __m256 low_mask = _mm256_cmp_ps(m, one, _CMP_LE_OQ);
            const __m256 below = _mm256_cmp_ps(v, one, _CMP_LT_OQ);
            // Logarithms only of the lanes that need them, 1 elsewhere.
            const __m256 logged = _mm256_add_ps(
                utils::log8(_mm256_blendv_ps(one, v, _mm256_andnot_ps(dark, below))), one);
            const __m256 u = _mm256_blendv_ps(v, logged, below);
            const __m256 middle = _mm256_cmp_ps(m, vmu, _CMP_LE_OQ);
            const __m256 shadows = _mm256_add_ps(u, _mm256_mul_ps(vgs1, _mm256_sub_ps(m, one)));
            const __m256 highlights = _mm256_add_ps(
                _mm256_add_ps(u, _mm256_mul_ps(vgh1, _mm256_sub_ps(m, vmu))), vlift);
            // Mask values at or below mu take the shadow formula; this includes the low-mask lanes
            // that are recomputed below.
            const __m256 out = _mm256_blendv_ps(highlights, shadows, middle);
            // Below 1 (and, on the highlight side, not a number): exp(out - 1).
            const __m256 up = _mm256_or_ps(
                _mm256_cmp_ps(out, one, _CMP_LT_OQ),
                _mm256_andnot_ps(middle, _mm256_cmp_ps(out, out, _CMP_UNORD_Q)));
            // Only lanes going back below 1 are exponentiated; the others take exp(0) and are
            // discarded.
            const __m256 raised = utils::exp8(_mm256_blendv_ps(zero, _mm256_sub_ps(out, one), up));
            // The cap applies only to the highlight side, as in pixel().
            const __m256 capped = _mm256_blendv_ps(_mm256_min_ps(top, out), out, middle);
            __m256 result = _mm256_blendv_ps(capped, raised, up);
            result = _mm256_blendv_ps(result, v, dark);
            _mm256_storeu_ps(row + x, result);
            // Low-mask lanes got the additive result from the vector code, so each one is restored
            // from v and recomputed by pixel() with the power rule.
            int left = _mm256_movemask_ps(_mm256_andnot_ps(dark, low_mask));
            while (left) {
                const int lane = __builtin_ctz(unsigned(left));
                left &= left - 1;
                row[x + lane] = v[lane];
                pixel(row[x + lane], mask[x + lane]);
            }
        }
        return x;
    }
};

}  // namespace

_wand_shl_levels wand_shl_levels(float contrast, float mu, float mx) {
    _wand_shl_levels l;
    // Example: contrast 1000 gives top = ln 15.625 + 1 ≈ 3.749 and middle ≈ 1.874. With mu = 2 and
    // mx = 5, gamma_shadows ≈ 0.874 and gamma_highlights ≈ 0.625.
    l.top = std::log(0.015625f * contrast) + 1.f;
    l.middle = 0.5f * l.top;
    l.gamma_shadows = (l.middle - 1.f) / (mu - 1.f);
    l.gamma_highlights = (l.top - l.middle) / (mx - mu);
    return l;
}

void wand_shl_internals(image::_internal_image& image, _task_controller& controller,
                        const plane& mask, float contrast, float Bmax) {
    const int w = image.get_width(), h = image.get_height();
    if (w <= 0 || h <= 0) return;
    const _plane_summary s = plane_summary(mask);
    const float mu = float(s.mean);
    // A mask that is uniform but for the rounding of the filter (a few units
    // in the last place) is flat: it has no highlights to map.
    const float mx = s.max - mu <= 4.f * FLT_EPSILON * std::fabs(mu) ? mu : s.max;
    // A mask mean below 1 leaves the image as it is: no levels, exposure, detail or chroma step,
    // and only the final progress is reported.
    if (mu < 1.f) {
        controller.report_progress(1.f);
        return;
    }
    const _wand_shl_levels l = wand_shl_levels(contrast, mu, mx);
    const float gamma_shadows = l.gamma_shadows, gamma_highlights = l.gamma_highlights;
    // A mean of exactly 1 makes the shadow gain infinite or NaN, so this check throws a
    // _brxerror_logic with the source and line.
    if (!(( gamma_shadows > 0.f ) && ( gamma_shadows < FLT_MAX )))
        brxthrowif_impl<_brxerror_logic>(
            kSource, __LINE__, "Assertion '( gamma_shadows > 0.f ) && ( gamma_shadows < FLT_MAX )'");
    if (!(( gamma_highlights > 0.f ) && ( gamma_highlights < FLT_MAX )))
        brxthrowif_impl<_brxerror_logic>(
            kSource, __LINE__,
            "Assertion '( gamma_highlights > 0.f ) && ( gamma_highlights < FLT_MAX )'");

    {
        // Every pixel moves by what its mask value moves: level 1 stays,
        // mu goes to the middle level, mx to the top level.
        _task_controller_scaled stage(controller, 0.f, 0.25f);
        const _shl_levels_step step{gamma_shadows - 1.f, gamma_highlights - 1.f, mu,
                                    l.middle - mu};
        const bool vectorised = utils::exp_log_vectorised();
        threads::parallel_for_rows(stage, h, [&](int y) {
            float* row = image.channelb().row_begin(y);
            const float* mrow = mask.row_begin(y);
            // The vector path covers the first multiple of 8 pixels, and pixel() covers the rest.
            const int first = vectorised ? step.row8(row, mrow, w) : 0;
            for (int x = first; x < w; ++x) step.pixel(row[x], mrow[x]);
        });
    }
    // The top level one stop below Bmax.
    const float B0 = image.get_B0();
    // The top level has brightness B0 * contrast / 64, and log2(64 Bmax / (contrast B0)) moves it
    // to Bmax; the -1 places it one stop below.
    const float EV = std::log((64.f * Bmax / contrast) / B0) / std::log(2.f) - 1.f;
    brightness_implementation(image, g_task_controller_dummy, EV, nullptr);

    // Example: a shorter side of 2000 gives 50, and one of 400 gives 10, which is raised to 20.
    const float r2 = std::max(0.025f * float(std::min(w, h)), 20.f);
    {
        _task_controller_scaled stage(controller, 0.25f, 0.5f);
        // Both detail passes use the fast advanced filter with fixed settings, whichever filter
        // built the mask.
        local_contrast3_implementation(image, stage, r2, 1.2f, 0.f, 0.1f, 10.f, nullptr, 3.f);
    }
    {
        _task_controller_scaled stage(controller, 0.5f, 0.75f);
        local_contrast3_implementation(image, stage, 0.4f, 2.5f, 0.f, 0.1f, 10.f, nullptr, 3.f);
    }
    _task_controller_scaled stage(controller, 0.75f, 1.f);
    chroma_implementation(image, stage, 1.05f, nullptr);
}

void wand_shl_implementation(image::_internal_image& image, _task_controller& controller,
                             float contrast, float Bmax) {
    // The Gaussian and advanced entry points pass zero maskthreshold and gridradius.
    wand_shl(image, controller, contrast, Bmax, _average_choice::gauss, 0.f, 0.f);
}

void wand_shl2_implementation(image::_internal_image& image, _task_controller& controller,
                              float contrast, float Bmax) {
    wand_shl(image, controller, contrast, Bmax, _average_choice::advanced, 0.f, 0.f);
}

void wand_shl3_implementation(image::_internal_image& image, _task_controller& controller,
                              float contrast, float Bmax, float maskthreshold, float gridradius) {
    wand_shl(image, controller, contrast, Bmax, _average_choice::fast_advanced, maskthreshold,
             gridradius);
}

}  // namespace vov::transformation
