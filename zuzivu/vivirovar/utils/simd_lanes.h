#pragma once
// Float vectors of eight lanes (__m256, AVX2) and of sixteen (__m512,
// AVX-512), the operations whose instructions differ between the two under
// one name, so that one template serves both widths:
//
//   template <class V> ... {
//       const V zero = simd::splat<V>(0.f);
//       y = simd::select(simd::cmp<_CMP_LT_OQ>(x, zero), zero, x * x);
//   }
//
// Arithmetic (+ - * /) is the vectors' own operators, which compile to the
// same instructions as the intrinsics; each operation here is one plain IEEE
// instruction, so a lane's result does not depend on the width.
//
// The eight-lane forms are inlined always and built for AVX2 and FMA: a
// template using them carries that target (gnu::target("avx2,fma")). The
// sixteen-lane forms carry the AVX-512 target (VOV_AVX512_TARGET), which a
// template of that narrower target may not take in, so they are plain inline
// functions: the loop that runs them is built for VOV_AVX512_TARGET with
// gnu::flatten, which inlines the templates and then the forms into it.

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "vivirovar/utils/cpu_features.h"
#include "vivirovar/utils/simd4.h"
#include "vivirovar/utils/simd8.h"

namespace vov::utils::simd {

typedef unsigned v4su __attribute__((vector_size(16)));
typedef unsigned v8su __attribute__((vector_size(32)));
typedef long long v4di __attribute__((vector_size(32)));
typedef long long v8di __attribute__((vector_size(64)));
typedef unsigned long long v8du __attribute__((vector_size(64)));
typedef int v16si __attribute__((vector_size(64)));
typedef float v16sf __attribute__((vector_size(64)));

// What goes with each float vector V: its lane count, its lanes' bits as
// int32, its lane masks (a vector of all-ones or zero lanes, or a mask
// register), half its lanes as floats, widened to double and as 32-bit
// integers, and a double vector's bits as int64.
template <int Bytes>
struct lanes_by_size;
template <>
struct lanes_by_size<32> {
    static constexpr int count = 8;
    using ints = v8si;
    using mask = __m256;
    using half = __m128;
    using doubles = __m256d;
    using half_ints = v4si;
    using half_uints = v4su;
    using double_bits = v4di;
};
template <>
struct lanes_by_size<64> {
    static constexpr int count = 16;
    using ints = v16si;
    using mask = __mmask16;
    using half = __m256;
    using doubles = __m512d;
    using half_ints = v8si;
    using half_uints = v8su;
    using double_bits = v8di;
};

template <class V>
using lanes_of = lanes_by_size<sizeof(V)>;

// All lanes of a mask, as bits(m) gives them.
template <class V>
inline constexpr int all_lanes = (1 << lanes_of<V>::count) - 1;

// Asks for the cache line `floats` floats on from p, a line that may lie
// past the array's end (a prefetch never faults). The address is formed as
// a number: pointer arithmetic past an array's end is undefined.
[[gnu::always_inline]] inline void prefetch_ahead(const float* p, std::ptrdiff_t floats) {
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(p) +
                                                     std::uintptr_t(floats) * sizeof(float)));
}

#define VOV_SIMD8 [[gnu::target("avx2,fma"), gnu::always_inline]] inline
#define VOV_SIMD16 [[gnu::target(VOV_AVX512_TARGET)]] inline

// ---- eight lanes

template <class V>
VOV_SIMD8 V splat(float x) requires std::is_same_v<V, __m256> { return _mm256_set1_ps(x); }
template <class D>
VOV_SIMD8 D splat(double x) requires std::is_same_v<D, __m256d> { return _mm256_set1_pd(x); }
// The lanes whose bits as int32 are x.
template <class V>
VOV_SIMD8 V splat_bits(std::int32_t x) requires std::is_same_v<V, __m256> {
    return _mm256_castsi256_ps(_mm256_set1_epi32(x));
}
template <class V>
VOV_SIMD8 V load(const float* p) requires std::is_same_v<V, __m256> { return _mm256_loadu_ps(p); }
// Lanes [0, count) from p, +0 in the others (count from 0 to the lane
// count); nothing read past them.
template <class V>
VOV_SIMD8 V load_first(const float* p, int count) requires std::is_same_v<V, __m256> {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    return _mm256_maskload_ps(p, _mm256_cmpgt_epi32(_mm256_set1_epi32(count), lane));
}
VOV_SIMD8 void store(float* p, const __m256& v) { _mm256_storeu_ps(p, v); }

template <int P>
VOV_SIMD8 __m256 cmp(const __m256& a, const __m256& b) { return _mm256_cmp_ps(a, b, P); }
// a > b, the lanes' bits taken as int32.
VOV_SIMD8 __m256 greater_bits(const __m256& a, const __m256& b) {
    return _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_castps_si256(a), _mm256_castps_si256(b)));
}
VOV_SIMD8 __m256 both(const __m256& a, const __m256& b) { return _mm256_and_ps(a, b); }
VOV_SIMD8 __m256 either(const __m256& a, const __m256& b) { return _mm256_or_ps(a, b); }
// Bit i set where lane i of m is.
VOV_SIMD8 int bits(const __m256& m) { return _mm256_movemask_ps(m); }
// set where m is, otherwise elsewhere.
VOV_SIMD8 __m256 select(const __m256& m, const __m256& set, const __m256& otherwise) {
    return _mm256_blendv_ps(otherwise, set, m);
}
// v where m is, +0 elsewhere; +0 where m is, v elsewhere.
VOV_SIMD8 __m256 keep(const __m256& m, const __m256& v) { return _mm256_and_ps(v, m); }
VOV_SIMD8 __m256 clear(const __m256& m, const __m256& v) { return _mm256_andnot_ps(m, v); }
// a < b ? a : b, lane by lane.
VOV_SIMD8 __m256 min(const __m256& a, const __m256& b) { return _mm256_min_ps(a, b); }
// a > b ? a : b, lane by lane.
VOV_SIMD8 __m256 max(const __m256& a, const __m256& b) { return _mm256_max_ps(a, b); }
// a + b where m is, otherwise elsewhere.
VOV_SIMD8 __m256 select_sum(const __m256& m, const __m256& a, const __m256& b, const __m256& otherwise) {
    return _mm256_blendv_ps(otherwise, _mm256_add_ps(a, b), m);
}
// The lanes as int32, rounded towards zero.
VOV_SIMD8 __m256i truncate(const __m256& v) { return _mm256_cvttps_epi32(v); }
VOV_SIMD8 __m256 sqrt(const __m256& v) { return _mm256_sqrt_ps(v); }

// The lanes widened to double, low half and high half, and back.
VOV_SIMD8 void widen(const __m256& v, __m256d& lo, __m256d& hi) {
    lo = _mm256_cvtps_pd(_mm256_castps256_ps128(v));
    hi = _mm256_cvtps_pd(_mm256_extractf128_ps(v, 1));
}
VOV_SIMD8 __m256 narrow(const __m256d& lo, const __m256d& hi) {
    return _mm256_set_m128(_mm256_cvtpd_ps(hi), _mm256_cvtpd_ps(lo));
}
// The lanes' bits as int32, low half and high half.
VOV_SIMD8 void split_bits(const __m256& v, v4si& lo, v4si& hi) {
    const __m256i i = _mm256_castps_si256(v);
    lo = v4si(_mm256_castsi256_si128(i));
    hi = v4si(_mm256_extracti128_si256(i, 1));
}
// a * b + c and a * b - c, rounded once.
VOV_SIMD8 __m256d fmadd(const __m256d& a, const __m256d& b, const __m256d& c) {
    return _mm256_fmadd_pd(a, b, c);
}
VOV_SIMD8 __m256d fmsub(const __m256d& a, const __m256d& b, const __m256d& c) {
    return _mm256_fmsub_pd(a, b, c);
}

// ---- sixteen lanes

template <class V>
VOV_SIMD16 V splat(float x) requires std::is_same_v<V, __m512> { return _mm512_set1_ps(x); }
template <class D>
VOV_SIMD16 D splat(double x) requires std::is_same_v<D, __m512d> { return _mm512_set1_pd(x); }
template <class V>
VOV_SIMD16 V splat_bits(std::int32_t x) requires std::is_same_v<V, __m512> {
    return _mm512_castsi512_ps(_mm512_set1_epi32(x));
}
template <class V>
VOV_SIMD16 V load(const float* p) requires std::is_same_v<V, __m512> { return _mm512_loadu_ps(p); }
template <class V>
VOV_SIMD16 V load_first(const float* p, int count) requires std::is_same_v<V, __m512> {
    return _mm512_maskz_loadu_ps(__mmask16((1u << count) - 1), p);
}
VOV_SIMD16 void store(float* p, const __m512& v) { _mm512_storeu_ps(p, v); }

template <int P>
VOV_SIMD16 __mmask16 cmp(const __m512& a, const __m512& b) { return _mm512_cmp_ps_mask(a, b, P); }
VOV_SIMD16 __mmask16 greater_bits(const __m512& a, const __m512& b) {
    return _mm512_cmpgt_epi32_mask(_mm512_castps_si512(a), _mm512_castps_si512(b));
}
VOV_SIMD16 __mmask16 both(__mmask16 a, __mmask16 b) { return _kand_mask16(a, b); }
VOV_SIMD16 __mmask16 either(__mmask16 a, __mmask16 b) { return _kor_mask16(a, b); }
VOV_SIMD16 int bits(__mmask16 m) { return int(m); }
VOV_SIMD16 __m512 select(__mmask16 m, const __m512& set, const __m512& otherwise) {
    return _mm512_mask_blend_ps(m, otherwise, set);
}
VOV_SIMD16 __m512 keep(__mmask16 m, const __m512& v) { return _mm512_maskz_mov_ps(m, v); }
VOV_SIMD16 __m512 clear(__mmask16 m, const __m512& v) {
    return _mm512_maskz_mov_ps(_knot_mask16(m), v);
}
VOV_SIMD16 __m512 min(const __m512& a, const __m512& b) { return _mm512_mask_min_ps(a, 0xffff, a, b); }
VOV_SIMD16 __m512 max(const __m512& a, const __m512& b) { return _mm512_mask_max_ps(a, 0xffff, a, b); }
VOV_SIMD16 __m512 select_sum(__mmask16 m, const __m512& a, const __m512& b, const __m512& otherwise) {
    return _mm512_mask_add_ps(otherwise, m, a, b);
}
// The all-lanes forms below that the header writes with an undefined
// source vector are taken as their masked forms with every lane set, or
// as generic shuffles and conversions: the same instructions, without the
// compiler's false warnings about the undefined vector.
VOV_SIMD16 __m512 sqrt(const __m512& v) { return _mm512_mask_sqrt_ps(v, 0xffff, v); }
VOV_SIMD16 __m512i truncate(const __m512& v) { return _mm512_maskz_cvttps_epi32(0xffff, v); }

VOV_SIMD16 void widen(const __m512& v, __m512d& lo, __m512d& hi) {
    lo = __builtin_convertvector(__builtin_shufflevector(v, v, 0, 1, 2, 3, 4, 5, 6, 7), __m512d);
    hi = __builtin_convertvector(__builtin_shufflevector(v, v, 8, 9, 10, 11, 12, 13, 14, 15),
                                 __m512d);
}
VOV_SIMD16 __m512 narrow(const __m512d& lo, const __m512d& hi) {
    const v8sf l = __builtin_convertvector(lo, v8sf), h = __builtin_convertvector(hi, v8sf);
    return __builtin_shufflevector(l, h, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}
VOV_SIMD16 void split_bits(const __m512& v, v8si& lo, v8si& hi) {
    const v16si i = v16si(v);
    lo = __builtin_shufflevector(i, i, 0, 1, 2, 3, 4, 5, 6, 7);
    hi = __builtin_shufflevector(i, i, 8, 9, 10, 11, 12, 13, 14, 15);
}
VOV_SIMD16 __m512d fmadd(const __m512d& a, const __m512d& b, const __m512d& c) {
    return _mm512_fmadd_pd(a, b, c);
}
VOV_SIMD16 __m512d fmsub(const __m512d& a, const __m512d& b, const __m512d& c) {
    return _mm512_fmsub_pd(a, b, c);
}

#undef VOV_SIMD8
#undef VOV_SIMD16

}  // namespace vov::utils::simd
