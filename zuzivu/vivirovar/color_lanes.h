#pragma once
// The decoding rules of the internal image, eight values at a time, lane for
// lane the bits of the one-value rules (color.h, and the Vav -> DEF step of
// color.cpp).
//
// For pixel loops compiled for AVX2 and FMA (gnu::target("avx2,fma")) that
// have checked utils::exp_log_vectorised():
//
//   const _b2B decode(B0);
//   __m256 B = lanes::b2B(decode, b);   // log brightness -> linear
//   lanes::vav2def(B, e, f);            // (B, e, f) -> (D, E, F)

#include <immintrin.h>

#include <cfloat>

#include "vivirovar/color.h"
#include "vivirovar/utils/float_exp_log.h"

namespace vov::color::lanes {

// _b2B of eight values: the rule's selects, exp from the kernel that gives
// the C library's bits. Lanes whose result does not come from exp give it
// an argument that keeps it on its main path; eight values that need no exp
// skip it.
[[gnu::target("avx2,fma"), gnu::always_inline]] inline __m256 b2B(const _b2B& rule, __m256 b) {
    const __m256 zero = _mm256_setzero_ps();
    const __m256 one = _mm256_set1_ps(1.f);
    const __m256 B0 = _mm256_set1_ps(rule.B0());
    const __m256 largest = _mm256_set1_ps(FLT_MAX);
    const __m256 exponential = _mm256_and_ps(_mm256_cmp_ps(b, one, _CMP_GT_OQ),
                                             _mm256_cmp_ps(b, _mm256_set1_ps(rule.b_max()), _CMP_LT_OQ));
    const int exp_lanes = _mm256_movemask_ps(exponential);
    // The common case in a bright image: every lane from exp, where min_ps
    // (E < largest ? E : largest) is the clamp and the other rules' selects
    // keep what they get.
    if (exp_lanes == 0xff) return _mm256_min_ps(_mm256_mul_ps(utils::exp8(_mm256_sub_ps(b, one)), B0), largest);
    __m256 B = largest;
    if (exp_lanes != 0) {
        const __m256 x = _mm256_and_ps(_mm256_sub_ps(b, one), exponential);
        const __m256 E = _mm256_mul_ps(utils::exp8(x), B0);
        const __m256 clamped = _mm256_blendv_ps(largest, E, _mm256_cmp_ps(E, largest, _CMP_LT_OQ));
        B = _mm256_blendv_ps(largest, clamped, exponential);
    }
    B = _mm256_blendv_ps(B, _mm256_mul_ps(b, B0), _mm256_cmp_ps(b, one, _CMP_LE_OQ));
    return _mm256_blendv_ps(B, zero, _mm256_cmp_ps(b, zero, _CMP_LE_OQ));
}

// Vav -> DEF of eight pixels in place: (B, e, f) becomes (D, E, F); a
// chromaticity outside the unit disc keeps its direction at radius 1 with
// D = 0. The division is left out when every chromaticity is inside.
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void vav2def(__m256& b, __m256& e, __m256& f) {
    const __m256 B = b, ce = e, cf = f;
    const __m256 s = _mm256_add_ps(_mm256_mul_ps(ce, ce), _mm256_mul_ps(cf, cf));
    const __m256 outside = _mm256_cmp_ps(s, _mm256_set1_ps(1.f), _CMP_GT_OQ);
    const __m256 D = _mm256_mul_ps(_mm256_sqrt_ps(_mm256_sub_ps(_mm256_set1_ps(1.f), s)), B);
    b = _mm256_andnot_ps(outside, D);
    e = _mm256_mul_ps(ce, B);
    f = _mm256_mul_ps(cf, B);
    if (_mm256_movemask_ps(outside) != 0) {
        const __m256 q = _mm256_div_ps(B, _mm256_sqrt_ps(s));
        e = _mm256_blendv_ps(e, _mm256_mul_ps(ce, q), outside);
        f = _mm256_blendv_ps(f, _mm256_mul_ps(cf, q), outside);
    }
}

}  // namespace vov::color::lanes
