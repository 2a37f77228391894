#pragma once
// The decoding and encoding rules of the internal image, eight values at a
// time, lane for lane the bits of the one-value rules (color.h, and the
// Vav <-> DEF steps of color.cpp).
//
// For pixel loops compiled for AVX2 and FMA (gnu::target("avx2,fma")) that
// have checked utils::exp_log_vectorised():
//
//   const _b2B decode(B0);
//   __m256 B = lanes::b2B(decode, b);   // log brightness -> linear
//   lanes::vav2def(B, e, f);            // (B, e, f) -> (D, E, F)
//
//   lanes::def2vav(D, E, F, limits);    // (D, E, F) -> (B, e, f)
//   __m256 b = lanes::B2b(encode, D);   // linear brightness -> log
//
// Loops over planes take N vectors a step (their steps interleaved), then
// one, with the step written once:
//
//   int i = lanes::in_steps<2>(0, n, [&]<int N>(int i) VOV_LANES_STEP {
//       __m256 D[N], E[N], F[N];
//       lanes::vav2def_at(decode, b + i, e + i, f + i, D, E, F);
//       lanes::store_n(out_D + i, D);  ...
//   });
//   for (; i < n; ++i) ...               // the last few, one at a time

#include <immintrin.h>

#include <cfloat>

#include "vivirovar/color.h"
#include "vivirovar/utils/float_exp_log.h"

// The attributes of a step lambda for in_steps: compiled for AVX2 and FMA
// (a lambda does not take its function's target) and inlined.
#define VOV_LANES_STEP __attribute__((target("avx2,fma"), always_inline))

namespace vov::color::lanes {

// Pixels [i, n) a step at a time while a step fits: step.operator()<N>(i)
// over N * 8 pixels from i, then operator()<1>(i) over eight. Returns the
// first pixel left, fewer than eight before n.
template <int N, class Step>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline int in_steps(int i, int n, Step&& step) {
    for (; i + 8 * N <= n; i += 8 * N) step.template operator()<N>(i);
    if constexpr (N > 1)
        for (; i + 8 <= n; i += 8) step.template operator()<1>(i);
    return i;
}

// N vectors of eight floats from p on, and back.
template <int N>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void load_n(const float* p,
                                                                  __m256 (&v)[N]) {
    for (int q = 0; q < N; ++q) v[q] = _mm256_loadu_ps(p + 8 * q);
}
template <int N>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void store_n(float* p,
                                                                   const __m256 (&v)[N]) {
    for (int q = 0; q < N; ++q) _mm256_storeu_ps(p + 8 * q, v[q]);
}

// _b2B of N times eight values in place: the rule's selects, exp from the
// kernel that gives the C library's bits, the N vectors' steps interleaved.
// Lanes whose result does not come from exp give it an argument that keeps
// it on its main path; values none of which need exp skip it.
template <int N>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void b2B_n(const _b2B& rule,
                                                                  __m256 (&b)[N]) {
    const __m256 zero = _mm256_setzero_ps();
    const __m256 one = _mm256_set1_ps(1.f);
    const __m256 B0 = _mm256_set1_ps(rule.B0());
    const __m256 largest = _mm256_set1_ps(FLT_MAX);
    const __m256 b_max = _mm256_set1_ps(rule.b_max());
    __m256 exponential[N], B[N];
    int any = 0, all = 0xff;
    for (int q = 0; q < N; ++q) {
        exponential[q] = _mm256_and_ps(_mm256_cmp_ps(b[q], one, _CMP_GT_OQ),
                                       _mm256_cmp_ps(b[q], b_max, _CMP_LT_OQ));
        any |= _mm256_movemask_ps(exponential[q]);
        all &= _mm256_movemask_ps(exponential[q]);
        B[q] = largest;
    }
    if (all == 0xff) {
        // The common case in a bright image: every lane from exp, where
        // min_ps (E < largest ? E : largest) is the clamp and the other
        // rules' selects keep what they get.
        __m256 x[N];
        for (int q = 0; q < N; ++q) x[q] = _mm256_sub_ps(b[q], one);
        utils::exp8n(x, B);
        for (int q = 0; q < N; ++q) b[q] = _mm256_min_ps(_mm256_mul_ps(B[q], B0), largest);
        return;
    }
    if (any != 0) {
        __m256 x[N], E[N];
        for (int q = 0; q < N; ++q) x[q] = _mm256_and_ps(_mm256_sub_ps(b[q], one), exponential[q]);
        utils::exp8n(x, E);
        for (int q = 0; q < N; ++q) {
            E[q] = _mm256_mul_ps(E[q], B0);
            const __m256 clamped =
                _mm256_blendv_ps(largest, E[q], _mm256_cmp_ps(E[q], largest, _CMP_LT_OQ));
            B[q] = _mm256_blendv_ps(largest, clamped, exponential[q]);
        }
    }
    for (int q = 0; q < N; ++q) {
        B[q] = _mm256_blendv_ps(B[q], _mm256_mul_ps(b[q], B0),
                                _mm256_cmp_ps(b[q], one, _CMP_LE_OQ));
        b[q] = _mm256_blendv_ps(B[q], zero, _mm256_cmp_ps(b[q], zero, _CMP_LE_OQ));
    }
}

// _b2B of eight values.
[[gnu::target("avx2,fma"), gnu::always_inline]] inline __m256 b2B(const _b2B& rule, __m256 b) {
    __m256 v[1] = {b};
    b2B_n(rule, v);
    return v[0];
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

// vav -> DEF of the N times eight pixels from b, e and f on: their D, E
// and F. The chromaticities are loaded after the brightness is decoded,
// which keeps them out of registers through exp.
template <int N>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void vav2def_at(
    const _b2B& decode, const float* b, const float* e, const float* f, __m256 (&D)[N],
    __m256 (&E)[N], __m256 (&F)[N]) {
    load_n(b, D);
    b2B_n(decode, D);
    load_n(e, E);
    load_n(f, F);
    for (int q = 0; q < N; ++q) vav2def(D[q], E[q], F[q]);
}

// _B2b of N times eight values in place: the rule's selects, log from the
// kernel that gives the C library's bits, the N vectors' steps interleaved.
// Lanes whose result does not come from log give it 1; values none of which
// need log skip it.
template <int N>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void B2b_n(const _B2b& rule,
                                                                  __m256 (&B)[N]) {
    const __m256 zero = _mm256_setzero_ps();
    const __m256 one = _mm256_set1_ps(1.f);
    const __m256 inv = _mm256_set1_ps(1.f / rule.B0());
    const __m256 B0 = _mm256_set1_ps(rule.B0());
    __m256 ratio[N], linear[N];
    int all = 0xff;
    for (int q = 0; q < N; ++q) {
        ratio[q] = _mm256_mul_ps(B[q], inv);
        linear[q] = _mm256_cmp_ps(B[q], B0, _CMP_LE_OQ);
        all &= _mm256_movemask_ps(linear[q]);
    }
    __m256 b[N];
    for (int q = 0; q < N; ++q) b[q] = ratio[q];
    if (all != 0xff) {
        __m256 x[N], logged[N];
        for (int q = 0; q < N; ++q) x[q] = _mm256_blendv_ps(ratio[q], one, linear[q]);
        utils::log8n(x, logged);
        for (int q = 0; q < N; ++q)
            b[q] = _mm256_blendv_ps(_mm256_add_ps(logged[q], one), ratio[q], linear[q]);
    }
    for (int q = 0; q < N; ++q)
        B[q] = _mm256_blendv_ps(b[q], zero, _mm256_cmp_ps(B[q], zero, _CMP_LE_OQ));
}

// _B2b of eight values.
[[gnu::target("avx2,fma"), gnu::always_inline]] inline __m256 B2b(const _B2b& rule, __m256 B) {
    __m256 v[1] = {B};
    B2b_n(rule, v);
    return v[0];
}

// The limits of the DEF -> Vav step: the chromaticity radius a clipped one
// gets, the squared radius beyond which it is clipped, the squared radius
// beyond which it is meaningless (black), and the brightness below which a
// pixel is black.
struct _def2vav_limits {
    float max_ef, limit2, overflow, floor;
};

// DEF -> Vav of eight pixels in place: (D, E, F) becomes (B, e, f). The
// clipping scale is left out when no chromaticity needs it.
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void def2vav(__m256& d, __m256& e,
                                                                    __m256& f,
                                                                    const _def2vav_limits& limits) {
    const __m256 zero = _mm256_setzero_ps();
    const __m256 D = d, E = e, F = f;
    const __m256 B = _mm256_sqrt_ps(_mm256_add_ps(
        _mm256_add_ps(_mm256_mul_ps(D, D), _mm256_mul_ps(E, E)), _mm256_mul_ps(F, F)));
    const __m256 ce = _mm256_div_ps(E, B), cf = _mm256_div_ps(F, B);
    const __m256 s = _mm256_add_ps(_mm256_mul_ps(ce, ce), _mm256_mul_ps(cf, cf));
    const __m256 clip = _mm256_cmp_ps(s, _mm256_set1_ps(limits.limit2), _CMP_GT_OQ);
    const __m256 black = _mm256_or_ps(
        _mm256_cmp_ps(B, _mm256_set1_ps(limits.floor), _CMP_LT_OQ),
        _mm256_and_ps(clip, _mm256_cmp_ps(s, _mm256_set1_ps(limits.overflow), _CMP_NLT_UQ)));
    __m256 oe = ce, of = cf;
    if (_mm256_movemask_ps(clip) != 0) {
        const __m256 k = _mm256_div_ps(_mm256_set1_ps(limits.max_ef), _mm256_sqrt_ps(s));
        oe = _mm256_blendv_ps(ce, _mm256_mul_ps(ce, k), clip);
        of = _mm256_blendv_ps(cf, _mm256_mul_ps(cf, k), clip);
    }
    d = _mm256_blendv_ps(B, zero, black);
    e = _mm256_blendv_ps(oe, zero, black);
    f = _mm256_blendv_ps(of, zero, black);
}

// DEF -> vav of the N times eight pixels from d, e and f on: their b, e
// and f, the brightness through _B2b.
template <int N>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void def2vav_at(
    const _def2vav_limits& limits, const _B2b& encode, const float* d, const float* e,
    const float* f, __m256 (&b)[N], __m256 (&ce)[N], __m256 (&cf)[N]) {
    load_n(d, b);
    load_n(e, ce);
    load_n(f, cf);
    for (int q = 0; q < N; ++q) def2vav(b[q], ce[q], cf[q], limits);
    B2b_n(encode, b);
}

}  // namespace vov::color::lanes
