/*
 * Lifts shadows and pulls down highlights on channel b. A local average of b is taken first. Each
 * pixel's average is then moved along a piecewise linear curve on the full-log scale, its log
 * detail relative to that average is scaled by lcntr_adj, and the result is optionally blended by
 * a mask. The six entry points differ only in how the average is computed and in the curve: the
 * first generation uses one pivot at Binvariant, the second a shadow and a highlight threshold
 * with a band between them. shadow_highlight runs the two stages in order, each taking half of the
 * progress.
 */
#include "vivirovar/transform/impl/shadow_highlight.h"

#include <immintrin.h>

#include <cmath>

#include "vivirovar/transform/impl/full_log.h"
#include "vivirovar/transform/impl/local_average.h"
#include "zuzivu/threads.h"

namespace vov::transformation {

namespace {

using plane = _raster_channel<float>;

// A side gain this close to 1 leaves its side untouched.
constexpr float kNeutralGain = 0.001f;

// The pivots on the full-log scale and the gains of one run. The first
// generation has one pivot (shadow and highlight thresholds equal and no
// middle band).
struct _tone_curve {
    float Ls, Lh;  // below Ls: shadow side; above Lh (first generation: at or above): highlight
    bool middle_band;
    float shadow, highlight, lcntr_adj;
    // When a flag is set, pixels on that side keep their value, because base returns false for
    // them.
    bool shadow_neutral, highlight_neutral;

    // The base of a pixel whose local average is la, or false when the
    // pixel is left as it is.
    bool base(float la, float& o) const {
        // Example: la = Ls - 2 with shadow 0.5 gives o = Ls - 1, raising the base by 1 on the log
        // scale; shadow 1 gives o = la.
        if (la < Ls) {
            if (shadow_neutral) return false;
            o = Ls + shadow * (la - Ls);
        } else if (middle_band ? la > Lh : true) {
            if (highlight_neutral) return false;
            o = Lh + highlight * (la - Lh);
        } else {
            // Inside the middle band the base stays put, so only the caller's detail term can
            // change the pixel.
            o = la;
        }
        return true;
    }
};

// The tone step of pixels [0, w) of a row, eight at a time while they fit;
// returns the first pixel left. The same arithmetic as the pixel loop below.
[[gnu::target("avx2,fma")]] int shl_tone_row8(const _full_log& scale, const _tone_curve& curve,
                                              float* row, const float* avg, const float* m,
                                              int w) {
    const __m256 Ls = _mm256_set1_ps(curve.Ls), Lh = _mm256_set1_ps(curve.Lh);
    const __m256 shadow = _mm256_set1_ps(curve.shadow);
    const __m256 highlight = _mm256_set1_ps(curve.highlight);
    const __m256 adj = _mm256_set1_ps(curve.lcntr_adj);
    const __m256 one = _mm256_set1_ps(1.f), zero = _mm256_setzero_ps();
    const __m256 all = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    // All ones when that side is neutral, so its lanes get b back in the final blend, as when base
    // returns false.
    const __m256 shadow_kept = curve.shadow_neutral ? all : zero;
    const __m256 highlight_kept = curve.highlight_neutral ? all : zero;
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        const __m256 b = _mm256_loadu_ps(row + x);
        const __m256 la = _full_log::to8(_mm256_loadu_ps(avg + x)), lb = _full_log::to8(b);
        // An ordered compare, so a lane whose la is NaN is not low, just as the scalar la < Ls is
        // false.
        const __m256 low = _mm256_cmp_ps(la, Ls, _CMP_LT_OQ);
        // high is the complement of low, narrowed to la > Lh only with a middle band, which
        // mirrors the else-if in base.
        const __m256 high = _mm256_andnot_ps(
            low, curve.middle_band ? _mm256_cmp_ps(la, Lh, _CMP_GT_OQ) : all);
        // Lanes in neither mask keep la. low and high never overlap, so the order of the two
        // blends does not change the result.
        __m256 o = _mm256_blendv_ps(la, _mm256_add_ps(Lh, _mm256_mul_ps(highlight,
                                                                        _mm256_sub_ps(la, Lh))),
                                    high);
        o = _mm256_blendv_ps(o, _mm256_add_ps(Ls, _mm256_mul_ps(shadow, _mm256_sub_ps(la, Ls))),
                             low);
        __m256 kept = _mm256_or_ps(_mm256_and_ps(low, shadow_kept),
                                   _mm256_and_ps(high, highlight_kept));
        // As in the scalar loop, the new base plus lcntr_adj times the pixel's log distance from
        // its local average.
        __m256 out = scale.from8(_mm256_add_ps(o, _mm256_mul_ps(adj, _mm256_sub_ps(lb, la))));
        if (m) {
            const __m256 mv = _mm256_loadu_ps(m + x);
            // Not-greater-unordered is true for mask values at or below 0 and for NaN, the same
            // lanes the scalar loop skips with !(m[x] > 0).
            kept = _mm256_or_ps(kept, _mm256_cmp_ps(mv, zero, _CMP_NGT_UQ));
            out = _mm256_add_ps(_mm256_mul_ps(mv, out), _mm256_mul_ps(_mm256_sub_ps(one, mv), b));
        }
        // Kept lanes are written back with the loaded value of b, unchanged.
        _mm256_storeu_ps(row + x, _mm256_blendv_ps(out, b, kept));
    }
    return x;
}

void shl_tone_step(image::_internal_image& image, _task_controller& controller,
                   const plane& average, const _tone_curve& curve, const plane* mask) {
    // With both sides neutral the image is left as it is, middle band pixels included, and
    // progress goes straight to done.
    if (curve.shadow_neutral && curve.highlight_neutral) {
        controller.report_progress(1.f);
        return;
    }
    const _full_log scale(image.get_B0());
    const int w = image.get_width();
    plane& b = image.channelb();
    const bool vectorised = utils::exp_log_vectorised();
    threads::parallel_for_rows(controller, image.get_height(), [&](int y) {
        float* row = b.row_begin(y);
        const float* avg = average.row_begin(y);
        const float* m = mask ? mask->row_begin(y) : nullptr;
        // The vector path returns where it stopped, a multiple of 8, and the scalar loop finishes
        // the row; for example w = 21 gives first = 16, so the scalar loop handles 16 to 20.
        const int first = vectorised ? shl_tone_row8(scale, curve, row, avg, m, w) : 0;
        for (int x = first; x < w; ++x) {
            const float la = _full_log::to(avg[x]), lb = _full_log::to(row[x]);
            float o;
            if (!curve.base(la, o)) continue;
            const float out = scale.from(o + curve.lcntr_adj * (lb - la));
            if (m) {
                // A mask value at or below 0, or NaN, keeps the pixel. A mask value of 0.25 mixes
                // a quarter of the new value with three quarters of the old.
                if (!(m[x] > 0.f)) continue;
                row[x] = m[x] * out + (1.f - m[x]) * row[x];
            } else {
                row[x] = out;
            }
        }
    });
}

_tone_curve make_curve(float B0, float shadow, float highlight, float shadow_threshold,
                       float highlight_threshold, bool middle_band, float lcntr_adj) {
    _tone_curve c;
    // Example: a threshold equal to B0 gives Ls = log(1) + 1 = 1.
    c.Ls = std::log(shadow_threshold / B0) + 1.f;
    // Without a middle band Lh equals Ls, so the curve has a single pivot.
    c.Lh = middle_band ? std::log(highlight_threshold / B0) + 1.f : c.Ls;
    c.middle_band = middle_band;
    c.shadow = shadow;
    c.highlight = highlight;
    c.lcntr_adj = lcntr_adj;
    // With a tolerance of 0.001, a gain of 1.0008 counts as neutral and a gain of 1.002 does not.
    c.shadow_neutral = std::fabs(shadow - 1.f) <= kNeutralGain;
    c.highlight_neutral = std::fabs(highlight - 1.f) <= kNeutralGain;
    return c;
}

void shadow_highlight(image::_internal_image& image, _task_controller& controller,
                      const _average_choice& choice, const _tone_curve& curve, const plane* mask) {
    // The average is taken from b before the tone step writes b in place. The step reads the
    // separate average plane, so it never sees its own writes.
    const plane average = [&] {
        _task_controller_scaled stage(controller, 0.f, 0.5f);
        return local_average(image.channelb(), stage, choice, mask);
    }();
    _task_controller_scaled stage(controller, 0.5f, 1.f);
    shl_tone_step(image, stage, average, curve, mask);
}

_tone_curve first(const image::_internal_image& image, float shadow, float highlight,
                  float Binvariant, float lcntr_adj) {
    // Binvariant serves as both thresholds.
    return make_curve(image.get_B0(), shadow, highlight, Binvariant, Binvariant, false, lcntr_adj);
}

_tone_curve second(const image::_internal_image& image, float shadow, float highlight,
                   float shadow_threshold, float highlight_threshold, float lcntr_adj) {
    return make_curve(image.get_B0(), shadow, highlight, shadow_threshold, highlight_threshold,
                      true, lcntr_adj);
}

}  // namespace

void shl_implementation(image::_internal_image& image, _task_controller& controller, float radius,
                        float shadow, float highlight, float Binvariant, float lcntr_adj,
                        const plane* mask) {
    // Gaussian averaging, which takes only the radius.
    shadow_highlight(image, controller, {_average_choice::gauss, radius},
                     first(image, shadow, highlight, Binvariant, lcntr_adj), mask);
}

void shl2_implementation(image::_internal_image& image, _task_controller& controller, float radius,
                         float shadow, float highlight, float Binvariant, float lcntr_adj,
                         const plane* mask, float sigma) {
    // Advanced averaging, which takes the radius and sigma.
    shadow_highlight(image, controller, {_average_choice::advanced, radius, sigma},
                     first(image, shadow, highlight, Binvariant, lcntr_adj), mask);
}

void shl3_implementation(image::_internal_image& image, _task_controller& controller, float radius,
                         float shadow, float highlight, float Binvariant, float lcntr_adj,
                         float maskthreshold, float gridradius, const plane* mask, float sigma) {
    // Fast advanced averaging, which also takes the mask threshold and the grid radius.
    shadow_highlight(image, controller,
                     {_average_choice::fast_advanced, radius, sigma, maskthreshold, gridradius},
                     first(image, shadow, highlight, Binvariant, lcntr_adj), mask);
}

void shl_implementation2(image::_internal_image& image, _task_controller& controller, float radius,
                         float shadow, float highlight, float shadow_threshold,
                         float highlight_threshold, float lcntr_adj, const plane* mask) {
    // Second-generation curve, with separate thresholds and the middle band between them.
    shadow_highlight(image, controller, {_average_choice::gauss, radius},
                     second(image, shadow, highlight, shadow_threshold, highlight_threshold,
                            lcntr_adj),
                     mask);
}

void shl2_implementation2(image::_internal_image& image, _task_controller& controller,
                          float radius, float shadow, float highlight, float shadow_threshold,
                          float highlight_threshold, float lcntr_adj, const plane* mask,
                          float sigma) {
    shadow_highlight(image, controller, {_average_choice::advanced, radius, sigma},
                     second(image, shadow, highlight, shadow_threshold, highlight_threshold,
                            lcntr_adj),
                     mask);
}

void shl3_implementation2(image::_internal_image& image, _task_controller& controller,
                          float radius, float shadow, float highlight, float shadow_threshold,
                          float highlight_threshold, float lcntr_adj, float maskthreshold,
                          float gridradius, const plane* mask, float sigma) {
    shadow_highlight(image, controller,
                     {_average_choice::fast_advanced, radius, sigma, maskthreshold, gridradius},
                     second(image, shadow, highlight, shadow_threshold, highlight_threshold,
                            lcntr_adj),
                     mask);
}

}  // namespace vov::transformation
