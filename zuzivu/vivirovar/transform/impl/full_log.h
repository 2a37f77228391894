#pragma once
// The full-log brightness scale of the tone operations.
//
// Plane b holds B / B0 up to 1 and ln(B / B0) + 1 above; the tone steps work
// on L = ln(B / B0) + 1 everywhere, so that a linear map of L is a power law
// of brightness on both sides of B0:
//
//   const _full_log scale(image.get_B0());
//   const float L = scale.to(b);          // plane b -> full-log
//   const float b2 = scale.from(L * 0.5f); // back, clamped to 0 .. bmax
//
// All arithmetic is single precision except bmax.
//
// to8 and from8 do the same for eight values at once, to the bit, in code
// built for AVX2 and FMA that has checked utils::exp_log_vectorised().

#include <immintrin.h>

#include <cfloat>
#include <cmath>

#include "vivirovar/utils/float_exp_log.h"

namespace vov::transformation {

class _full_log {
public:
    // L of every plane-b value at or below the smallest normal float:
    // ln(2^-126) + 1 in single precision.
    static constexpr float kFloor = -86.3365478515625f;

    explicit _full_log(float B0)
        : m_bmax(float(1.0 + std::log(3.4028234663852886e38 / double(B0)))) {}

    // The largest plane-b value an image of this B0 can hold.
    float bmax() const { return m_bmax; }

    static float to(float b) {
        if (b <= FLT_MIN) return kFloor;
        if (b < 1.f) return std::log(b) + 1.f;
        return b;
    }

    // Back to plane b: exp(y - 1) below 1, then within 0 .. bmax (a value
    // that is not a number becomes bmax).
    float from(float y) const {
        if (y < 1.f) y = std::exp(y - 1.f);
        if (!(y < m_bmax)) y = m_bmax;
        if (!(y > 0.f)) y = 0.f;
        return y;
    }

    [[gnu::target("avx2,fma"), gnu::always_inline]] static __m256 to8(__m256 b) {
        const __m256 one = _mm256_set1_ps(1.f);
        const __m256 tiny = _mm256_cmp_ps(b, _mm256_set1_ps(FLT_MIN), _CMP_LE_OQ);
        const __m256 below = _mm256_cmp_ps(b, one, _CMP_LT_OQ);
        const __m256 logs = _mm256_andnot_ps(tiny, below);
        __m256 y = b;
        // Eight values on the logarithmic part already (a bright area) take
        // no logarithm; otherwise the lanes that take none take it of 1, off
        // the slow path.
        if (_mm256_movemask_ps(logs) != 0)
            y = _mm256_blendv_ps(
                b, _mm256_add_ps(utils::log8(_mm256_blendv_ps(one, b, logs)), one), below);
        return _mm256_blendv_ps(y, _mm256_set1_ps(kFloor), tiny);
    }

    [[gnu::target("avx2,fma"), gnu::always_inline]] __m256 from8(__m256 y) const {
        const __m256 one = _mm256_set1_ps(1.f);
        const __m256 zero = _mm256_setzero_ps();
        const __m256 bmax = _mm256_set1_ps(m_bmax);
        const __m256 below = _mm256_cmp_ps(y, one, _CMP_LT_OQ);
        if (_mm256_movemask_ps(below) != 0)
            y = _mm256_blendv_ps(
                y, utils::exp8(_mm256_blendv_ps(zero, _mm256_sub_ps(y, one), below)), below);
        y = _mm256_blendv_ps(bmax, y, _mm256_cmp_ps(y, bmax, _CMP_LT_OQ));
        return _mm256_blendv_ps(zero, y, _mm256_cmp_ps(y, zero, _CMP_GT_OQ));
    }

private:
    float m_bmax;
};

}  // namespace vov::transformation
