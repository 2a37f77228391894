/*
 * Changes local contrast in plane b. The entry points differ only in the averaging filter they put
 * in an _average_choice. local_contrast first computes the full local average into a separate
 * plane, then runs the tone step. The tone step moves each pixel on the full-log scale to la +
 * gamma (lb - la), blending it with the old value where a mask is given. It runs row-parallel: an
 * AVX2/FMA kernel takes groups of eight when the vectorised exp/log is available, and a scalar
 * loop takes the rest.
 */
#include "vivirovar/transform/impl/local_contrast.h"

#include <immintrin.h>

#include "vivirovar/transform/impl/full_log.h"
#include "vivirovar/transform/impl/local_average.h"
#include "zuzivu/threads.h"

namespace vov::transformation {

namespace {

using plane = image::_raster_channel<float>;

// The tone step of pixels [0, w) of a row, eight at a time while they fit;
// returns the first pixel left. The same arithmetic as the pixel loop below.
[[gnu::target("avx2,fma")]] int local_contrast_row8(const _full_log& scale, float gamma,
                                                    float* row, const float* avg,
                                                    const float* m, int w) {
    const __m256 g = _mm256_set1_ps(gamma);
    const __m256 one = _mm256_set1_ps(1.f);
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        const __m256 b = _mm256_loadu_ps(row + x);
        const __m256 lb = _full_log::to8(b), la = _full_log::to8(_mm256_loadu_ps(avg + x));
        __m256 out = scale.from8(_mm256_add_ps(la, _mm256_mul_ps(g, _mm256_sub_ps(lb, la))));
        if (m) {
            const __m256 mv = _mm256_loadu_ps(m + x);
            const __m256 blended = _mm256_add_ps(_mm256_mul_ps(mv, out),
                                                 _mm256_mul_ps(_mm256_sub_ps(one, mv), b));
            // A sample not above 0 keeps the pixel.
            out = _mm256_blendv_ps(b, blended, _mm256_cmp_ps(mv, _mm256_setzero_ps(), _CMP_GT_OQ));
        }
        _mm256_storeu_ps(row + x, out);
    }
    // The first pixel not processed here; with w = 21 this is 16.
    return x;
}

// The tone step: on the full-log scale, y = la + gamma (lb - la).
void local_contrast_internals(image::_internal_image& image, _task_controller& controller,
                              const plane& average, float gamma,
                              const plane* mask) {
    // B0 enters only the conversion back from the log scale; to and to8 are static.
    const _full_log scale(image.get_B0());
    const int w = image.get_width();
    plane& b = image.channelb();
    const bool vectorised = utils::exp_log_vectorised();
    threads::parallel_for_rows(controller, image.get_height(), [&](int y) {
        float* row = b.row_begin(y);
        const float* avg = average.row_begin(y);
        const float* m = mask ? mask->row_begin(y) : nullptr;
        // Without the vectorised exp/log, the scalar loop starts at 0 and does the whole row.
        const int first = vectorised ? local_contrast_row8(scale, gamma, row, avg, m, w) : 0;
        for (int x = first; x < w; ++x) {
            if (m && !(m[x] > 0.f)) continue;
            const float lb = _full_log::to(row[x]), la = _full_log::to(avg[x]);
            const float out = scale.from(la + gamma * (lb - la));
            // With m = 0.25 a pixel stores 0.25 * out + 0.75 * old. The mask value is not clamped.
            row[x] = m ? m[x] * out + (1.f - m[x]) * row[x] : out;
        }
    });
}

void local_contrast(image::_internal_image& image, _task_controller& controller,
                    const _average_choice& choice, float gamma, const plane* mask) {
    // The average must be complete before the tone step rewrites plane b in place, because every
    // pixel is compared with the average of the unchanged plane. The lambda ends the first stage's
    // scope before the second stage is created.
    const plane average = [&] {
        _task_controller_scaled stage(controller, 0.f, 0.95f);
        return local_average(image.channelb(), stage, choice, mask);
    }();
    _task_controller_scaled stage(controller, 0.95f, 1.f);
    local_contrast_internals(image, stage, average, gamma, mask);
}

}  // namespace

// Sigma, maskthreshold and gridradius keep their default of 0 for the Gaussian choice.
void local_contrast_implementation(image::_internal_image& image, _task_controller& controller,
                                   float radius, float gamma, float /*threshold: no effect*/,
                                   const plane* mask) {
    local_contrast(image, controller, {_average_choice::gauss, radius}, gamma, mask);
}

void local_contrast2_implementation(image::_internal_image& image, _task_controller& controller,
                                    float radius, float gamma, float /*threshold*/,
                                    const plane* mask, float sigma) {
    local_contrast(image, controller, {_average_choice::advanced, radius, sigma}, gamma, mask);
}

void local_contrast3_implementation(image::_internal_image& image, _task_controller& controller,
                                    float radius, float gamma, float /*threshold*/,
                                    float maskthreshold, float gridradius, const plane* mask,
                                    float sigma) {
    // The aggregate fields go in declaration order: kind, radius, sigma, maskthreshold,
    // gridradius.
    local_contrast(image, controller,
                   {_average_choice::fast_advanced, radius, sigma, maskthreshold, gridradius},
                   gamma, mask);
}

}  // namespace vov::transformation
