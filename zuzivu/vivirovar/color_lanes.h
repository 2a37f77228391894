#pragma once
// The decoding and encoding rules of the internal image, eight or sixteen
// values at a time, lane for lane the bits of the one-value rules (color.h,
// and the Vav <-> DEF steps of color.cpp).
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
// The templates take __m256 or __m512 (V); loops over __m512 are compiled
// for VOV_AVX512_TARGET with gnu::flatten after checking
// utils::cpu_has_avx512() (see utils/simd_lanes.h).
//
// Loops over planes take N vectors a step (their steps interleaved), then
// one, with the step written once:
//
//   int i = lanes::in_steps<2, __m256>(0, n, [&]<int N, class V>(int i) VOV_LANES_STEP {
//       V D[N], E[N], F[N];
//       lanes::vav2def_at(decode, b + i, e + i, f + i, D, E, F);
//       lanes::store_n(out_D + i, D);  ...
//   });
//   for (; i < n; ++i) ...               // the last few, one at a time

#include <immintrin.h>

#include <cfloat>

#include "vivirovar/color.h"
#include "vivirovar/utils/float_exp_log.h"
#include "vivirovar/utils/simd_lanes.h"

// The attributes of a step lambda for in_steps: compiled for AVX2 and FMA
// (a lambda does not take its function's target) and inlined.
#define VOV_LANES_STEP __attribute__((target("avx2,fma"), always_inline))

namespace vov::color::lanes {

namespace simd = utils::simd;

// Pixels [i, n) a step at a time while a step fits: step.operator()<N, V>(i)
// over N vectors V of pixels from i, then operator()<1, V>(i) over one.
// Returns the first pixel left, fewer than one vector before n.
template <int N, class V, class Step>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline int in_steps(int i, int n, Step&& step) {
    constexpr int W = simd::lanes_of<V>::count;
    for (; i + W * N <= n; i += W * N) step.template operator()<N, V>(i);
    if constexpr (N > 1)
        for (; i + W <= n; i += W) step.template operator()<1, V>(i);
    return i;
}

// N vectors of floats from p on, and back.
template <int N, class V>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void load_n(const float* p, V (&v)[N]) {
    for (int q = 0; q < N; ++q) v[q] = simd::load<V>(p + simd::lanes_of<V>::count * q);
}
template <int N, class V>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void store_n(float* p, const V (&v)[N]) {
    for (int q = 0; q < N; ++q) simd::store(p + simd::lanes_of<V>::count * q, v[q]);
}

// _b2B of N vectors in place: the rule's selects, exp from the kernel that
// gives the C library's bits, the N vectors' steps interleaved. Lanes whose
// result does not come from exp give it an argument that keeps it on its
// main path; values none of which need exp skip it.
template <int N, class V>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void b2B_n(const _b2B& rule, V (&b)[N]) {
    using simd::cmp;
    using simd::select;
    const V zero = simd::splat<V>(0.f);
    const V one = simd::splat<V>(1.f);
    const V B0 = simd::splat<V>(rule.B0());
    const V largest = simd::splat<V>(FLT_MAX);
    const V b_max = simd::splat<V>(rule.b_max());
    typename simd::lanes_of<V>::mask exponential[N];
    V B[N];
    int any = 0, all = simd::all_lanes<V>;
    for (int q = 0; q < N; ++q) {
        exponential[q] = simd::both(cmp<_CMP_GT_OQ>(b[q], one), cmp<_CMP_LT_OQ>(b[q], b_max));
        any |= simd::bits(exponential[q]);
        all &= simd::bits(exponential[q]);
        B[q] = largest;
    }
    if (all == simd::all_lanes<V>) {
        // The common case in a bright image: every lane from exp, where
        // min (E < largest ? E : largest) is the clamp and the other rules'
        // selects keep what they get.
        V x[N];
        for (int q = 0; q < N; ++q) x[q] = b[q] - one;
        utils::exp_n(x, B);
        for (int q = 0; q < N; ++q) b[q] = simd::min(B[q] * B0, largest);
        return;
    }
    if (any != 0) {
        V x[N], E[N];
        for (int q = 0; q < N; ++q) x[q] = simd::keep(exponential[q], b[q] - one);
        utils::exp_n(x, E);
        for (int q = 0; q < N; ++q) {
            E[q] = E[q] * B0;
            const V clamped = select(cmp<_CMP_LT_OQ>(E[q], largest), E[q], largest);
            B[q] = select(exponential[q], clamped, largest);
        }
    }
    for (int q = 0; q < N; ++q) {
        B[q] = select(cmp<_CMP_LE_OQ>(b[q], one), b[q] * B0, B[q]);
        b[q] = select(cmp<_CMP_LE_OQ>(b[q], zero), zero, B[q]);
    }
}

// _b2B of eight values.
[[gnu::target("avx2,fma"), gnu::always_inline]] inline __m256 b2B(const _b2B& rule, __m256 b) {
    __m256 v[1] = {b};
    b2B_n(rule, v);
    return v[0];
}

// Vav -> DEF of a vector of pixels in place: (B, e, f) becomes (D, E, F);
// a chromaticity outside the unit disc keeps its direction at radius 1 with
// D = 0. The division is left out when every chromaticity is inside.
template <class V>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void vav2def(V& b, V& e, V& f) {
    const V B = b, ce = e, cf = f;
    const V one = simd::splat<V>(1.f);
    const V s = ce * ce + cf * cf;
    const auto outside = simd::cmp<_CMP_GT_OQ>(s, one);
    const V D = simd::sqrt(one - s) * B;
    b = simd::clear(outside, D);
    e = ce * B;
    f = cf * B;
    if (simd::bits(outside) != 0) {
        const V q = B / simd::sqrt(s);
        e = simd::select(outside, ce * q, e);
        f = simd::select(outside, cf * q, f);
    }
}

// vav -> DEF of the N vectors of pixels from b, e and f on: their D, E
// and F. The chromaticities are loaded after the brightness is decoded,
// which keeps them out of registers through exp.
template <int N, class V>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void vav2def_at(
    const _b2B& decode, const float* b, const float* e, const float* f, V (&D)[N], V (&E)[N],
    V (&F)[N]) {
    load_n(b, D);
    b2B_n(decode, D);
    load_n(e, E);
    load_n(f, F);
    for (int q = 0; q < N; ++q) vav2def(D[q], E[q], F[q]);
}

// _B2b of N vectors in place: the rule's selects, log from the kernel that
// gives the C library's bits, the N vectors' steps interleaved. Lanes whose
// result does not come from log give it 1; values none of which need log
// skip it.
template <int N, class V>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void B2b_n(const _B2b& rule, V (&B)[N]) {
    using simd::cmp;
    using simd::select;
    const V zero = simd::splat<V>(0.f);
    const V one = simd::splat<V>(1.f);
    const V inv = simd::splat<V>(1.f / rule.B0());
    const V B0 = simd::splat<V>(rule.B0());
    V ratio[N];
    typename simd::lanes_of<V>::mask linear[N];
    int all = simd::all_lanes<V>;
    for (int q = 0; q < N; ++q) {
        ratio[q] = B[q] * inv;
        linear[q] = cmp<_CMP_LE_OQ>(B[q], B0);
        all &= simd::bits(linear[q]);
    }
    V b[N];
    for (int q = 0; q < N; ++q) b[q] = ratio[q];
    if (all != simd::all_lanes<V>) {
        V x[N], logged[N];
        for (int q = 0; q < N; ++q) x[q] = select(linear[q], one, ratio[q]);
        utils::log_n(x, logged);
        for (int q = 0; q < N; ++q) b[q] = select(linear[q], ratio[q], logged[q] + one);
    }
    for (int q = 0; q < N; ++q) B[q] = select(cmp<_CMP_LE_OQ>(B[q], zero), zero, b[q]);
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

// DEF -> Vav of a vector of pixels in place: (D, E, F) becomes (B, e, f).
// The clipping scale is left out when no chromaticity needs it.
template <class V>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void def2vav(V& d, V& e, V& f,
                                                                    const _def2vav_limits& limits) {
    using simd::cmp;
    using simd::select;
    const V zero = simd::splat<V>(0.f);
    const V D = d, E = e, F = f;
    const V B = simd::sqrt(D * D + E * E + F * F);
    const V ce = E / B, cf = F / B;
    const V s = ce * ce + cf * cf;
    const auto clip = cmp<_CMP_GT_OQ>(s, simd::splat<V>(limits.limit2));
    const auto black =
        simd::either(cmp<_CMP_LT_OQ>(B, simd::splat<V>(limits.floor)),
                     simd::both(clip, cmp<_CMP_NLT_UQ>(s, simd::splat<V>(limits.overflow))));
    V oe = ce, of = cf;
    if (simd::bits(clip) != 0) {
        const V k = simd::splat<V>(limits.max_ef) / simd::sqrt(s);
        oe = select(clip, ce * k, ce);
        of = select(clip, cf * k, cf);
    }
    d = select(black, zero, B);
    e = select(black, zero, oe);
    f = select(black, zero, of);
}

// DEF -> vav of the N vectors of pixels from d, e and f on: their b, e
// and f, the brightness through _B2b.
template <int N, class V>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void def2vav_at(
    const _def2vav_limits& limits, const _B2b& encode, const float* d, const float* e,
    const float* f, V (&b)[N], V (&ce)[N], V (&cf)[N]) {
    load_n(d, b);
    load_n(e, ce);
    load_n(f, cf);
    for (int q = 0; q < N; ++q) def2vav(b[q], ce[q], cf[q], limits);
    B2b_n(encode, b);
}

}  // namespace vov::color::lanes
