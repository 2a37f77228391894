#pragma once
// exp and log of single-precision floats, eight at a time, with exactly the
// bits of std::exp(float) and std::log(float) as the C library computes them.
//
// The C library (glibc 2.36) evaluates both as a small table and polynomial
// in double precision, rounded once to float, and picks a build with fused
// multiply-adds when the processor has FMA and AVX2. The eight-lane kernels
// below repeat that build operation for operation, fusing the same
// multiply-adds, so a pixel loop gets the scalar call's result without its
// per-pixel call. Inputs outside the kernels' main range (|x| >= 88 for exp;
// zero, subnormal, negative, infinite or NaN for log) go to the scalar call
// itself, lane by lane: they are rare in images.
//
// Array forms dispatch at run time: the kernels when the processor has AVX2
// and FMA, the scalar calls otherwise.
//
//   utils::exp_floats(src, dst, n);   // dst[i] = std::exp(src[i])
//
// Code of its own compiled for AVX2 and FMA (gnu::target("avx2,fma")) may
// call exp8 / log8 inside its loops after checking exp_log_vectorised(), and
// code compiled for VOV_AVX512_TARGET exp16 after checking cpu_has_avx512().

#include <immintrin.h>

#include <cmath>
#include <cstdint>

#include "vivirovar/utils/cpu_features.h"

namespace vov::utils {

// True when the eight-lane kernels run on this processor.
bool exp_log_vectorised();

// dst[i] = std::exp(src[i]) / std::log(src[i]) for i in [0, n); src and dst
// may be the same array. Nothing for n < 1.
void exp_floats(const float* src, float* dst, int n);
void log_floats(const float* src, float* dst, int n);

namespace exp_log_detail {

// exp: x * 32 / ln 2 = k + r, exp(x) = 2^(k/32) * 2^(r/32), the power of two
// from a table of 2^(i/32) with the exponent bits taken out, the rest a cubic.
inline constexpr double kExpInvLn2N = 0x1.71547652b82fep+5;
inline constexpr double kExpShift = 0x1.8p+52;  // rounds to an integer in the low bits
inline constexpr double kExpC0 = 0x1.c6af84b912394p-20;
inline constexpr double kExpC1 = 0x1.ebfce50fac4f3p-13;
inline constexpr double kExpC2 = 0x1.62e42ff0c52d6p-6;
extern const std::uint64_t kExpTable[32];
// |x| with its bits at or above this goes to the scalar call (|x| >= 88, inf, NaN).
inline constexpr std::int32_t kExpSpecialAbs = 0x42b00000;

// log: x = 2^k z with z in [0x3f330000, 2 * 0x3f330000) as bits,
// log(x) = log1p(z / c - 1) + log(c) + k ln 2, c the centre of z's sixteenth.
inline constexpr std::int32_t kLogOff = 0x3f330000;
inline constexpr double kLogLn2 = 0x1.62e42fefa39efp-1;
inline constexpr double kLogA0 = -0x1.00ea348b88334p-2;
inline constexpr double kLogA1 = 0x1.5575b0be00b6ap-2;
inline constexpr double kLogA2 = -0x1.ffffef20a4123p-2;
// 1 / c and log(c) of each sixteenth i at 2i and 2i + 1, side by side so
// that one load fetches both.
alignas(16) extern const double kLogC[32];

// Lanes of exp in double, from the floats widened to double: N vectors of
// four, each step taken for all of them before the next, so that the
// processor overlaps their chains of dependent steps.
template <int N>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void exp4n(const __m256d (&xd)[N],
                                                                  __m128 (&out)[N]) {
    const __m256d shift = _mm256_set1_pd(kExpShift);
    const __m256d inv = _mm256_set1_pd(kExpInvLn2N);
    __m256d kd[N], r[N];
    __m256i ki[N];
    for (int q = 0; q < N; ++q) kd[q] = _mm256_fmadd_pd(inv, xd[q], shift);
    for (int q = 0; q < N; ++q) ki[q] = _mm256_castpd_si256(kd[q]);
    for (int q = 0; q < N; ++q) kd[q] = _mm256_sub_pd(kd[q], shift);
    for (int q = 0; q < N; ++q) r[q] = _mm256_fmsub_pd(inv, xd[q], kd[q]);
    // Plain loads: the small tables stay in the cache, and gathers are slow
    // on some processors. The indices go through memory (the empty asm keeps
    // the compiler from taking them out of the vector one by one, which
    // costs more).
    alignas(32) std::int64_t at[N][4];
    for (int q = 0; q < N; ++q)
        _mm256_store_si256(reinterpret_cast<__m256i*>(at[q]),
                           _mm256_and_si256(ki[q], _mm256_set1_epi64x(31)));
    asm("" : "+m"(at));
    __m256d s[N];
    for (int q = 0; q < N; ++q) {
        const __m256i looked = _mm256_set_epi64x(static_cast<long long>(kExpTable[at[q][3]]),
                                                 static_cast<long long>(kExpTable[at[q][2]]),
                                                 static_cast<long long>(kExpTable[at[q][1]]),
                                                 static_cast<long long>(kExpTable[at[q][0]]));
        s[q] = _mm256_castsi256_pd(_mm256_add_epi64(looked, _mm256_slli_epi64(ki[q], 47)));
    }
    __m256d z[N], r2[N], y[N];
    for (int q = 0; q < N; ++q) z[q] = _mm256_fmadd_pd(_mm256_set1_pd(kExpC0), r[q], _mm256_set1_pd(kExpC1));
    for (int q = 0; q < N; ++q) r2[q] = _mm256_mul_pd(r[q], r[q]);
    for (int q = 0; q < N; ++q) y[q] = _mm256_fmadd_pd(_mm256_set1_pd(kExpC2), r[q], _mm256_set1_pd(1.0));
    for (int q = 0; q < N; ++q) y[q] = _mm256_fmadd_pd(z[q], r2[q], y[q]);
    for (int q = 0; q < N; ++q) out[q] = _mm256_cvtpd_ps(_mm256_mul_pd(y[q], s[q]));
}

// Lanes of log in double from the bits of normal positive floats: N
// vectors of four, their steps interleaved as in exp4n.
template <int N>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void log4n(const __m128i (&ix)[N],
                                                                  __m128 (&out)[N]) {
    // The doubles from the table's start to each lane's pair, through
    // memory as in exp4n.
    alignas(16) std::uint32_t at[N][4];
    __m256d z[N], kd[N];
    for (int q = 0; q < N; ++q) {
        const __m128i tmp = _mm_sub_epi32(ix[q], _mm_set1_epi32(kLogOff));
        const __m128i i = _mm_and_si128(_mm_srli_epi32(tmp, 18), _mm_set1_epi32(30));
        const __m128i iz = _mm_sub_epi32(
            ix[q], _mm_and_si128(tmp, _mm_set1_epi32(static_cast<int>(0xff800000u))));
        _mm_store_si128(reinterpret_cast<__m128i*>(at[q]), i);
        z[q] = _mm256_cvtps_pd(_mm_castsi128_ps(iz));
        kd[q] = _mm256_cvtepi32_pd(_mm_srai_epi32(tmp, 23));
    }
    asm("" : "+m"(at));
    const double* const table = kLogC;
    __m256d invc[N], logc[N];
    for (int q = 0; q < N; ++q) {
        // Lanes 0 and 2, and 1 and 3, of (1 / c, log c) pairs, then the
        // pairs split.
        const __m256d even = _mm256_insertf128_pd(
            _mm256_castpd128_pd256(_mm_load_pd(table + at[q][0])), _mm_load_pd(table + at[q][2]), 1);
        const __m256d odd = _mm256_insertf128_pd(
            _mm256_castpd128_pd256(_mm_load_pd(table + at[q][1])), _mm_load_pd(table + at[q][3]), 1);
        invc[q] = _mm256_unpacklo_pd(even, odd);
        logc[q] = _mm256_unpackhi_pd(even, odd);
    }
    __m256d r[N], y0[N], r2[N], y[N];
    for (int q = 0; q < N; ++q) r[q] = _mm256_fmadd_pd(z[q], invc[q], _mm256_set1_pd(-1.0));
    for (int q = 0; q < N; ++q) y0[q] = _mm256_fmadd_pd(kd[q], _mm256_set1_pd(kLogLn2), logc[q]);
    for (int q = 0; q < N; ++q) r2[q] = _mm256_mul_pd(r[q], r[q]);
    for (int q = 0; q < N; ++q)
        y[q] = _mm256_fmadd_pd(_mm256_set1_pd(kLogA1), r[q], _mm256_set1_pd(kLogA2));
    for (int q = 0; q < N; ++q) y[q] = _mm256_fmadd_pd(_mm256_set1_pd(kLogA0), r2[q], y[q]);
    for (int q = 0; q < N; ++q) y[q] = _mm256_fmadd_pd(y[q], r2[q], _mm256_add_pd(r[q], y0[q]));
    for (int q = 0; q < N; ++q) out[q] = _mm256_cvtpd_ps(y[q]);
}

// out[lane] = std::exp(in[lane]) / std::log(in[lane]) for the lanes whose
// bit is set in `lanes`.
void exp_lanes(const float* in, float* out, int lanes);
void log_lanes(const float* in, float* out, int lanes);

// y with the lanes whose bit is set in `lanes` made again from x by
// redo (exp_lanes or log_lanes); y itself where no bit is set.
[[gnu::target("avx2,fma"), gnu::always_inline]] inline __m256 with_lanes_redone(
    void (*redo)(const float*, float*, int), __m256 x, __m256 y, int lanes) {
    if (lanes == 0) return y;
    alignas(32) float in[8];
    alignas(32) float out[8];
    _mm256_store_ps(in, x);
    _mm256_store_ps(out, y);
    redo(in, out, lanes);
    return _mm256_load_ps(out);
}

}  // namespace exp_log_detail

// std::exp of N times eight floats, bit for bit, their steps interleaved.
template <int N>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void exp8n(const __m256 (&x)[N],
                                                                   __m256 (&y)[N]) {
    using namespace exp_log_detail;
    __m256d halves[2 * N];
    for (int q = 0; q < N; ++q) {
        halves[2 * q] = _mm256_cvtps_pd(_mm256_castps256_ps128(x[q]));
        halves[2 * q + 1] = _mm256_cvtps_pd(_mm256_extractf128_ps(x[q], 1));
    }
    __m128 e[2 * N];
    exp4n(halves, e);
    for (int q = 0; q < N; ++q) {
        y[q] = _mm256_set_m128(e[2 * q + 1], e[2 * q]);
        const __m256i abs =
            _mm256_and_si256(_mm256_castps_si256(x[q]), _mm256_set1_epi32(0x7fffffff));
        const int special = _mm256_movemask_ps(
            _mm256_castsi256_ps(_mm256_cmpgt_epi32(abs, _mm256_set1_epi32(kExpSpecialAbs - 1))));
        y[q] = with_lanes_redone(exp_lanes, x[q], y[q], special);
    }
}

// std::exp of eight floats, bit for bit.
[[gnu::target("avx2,fma"), gnu::always_inline]] inline __m256 exp8(__m256 x) {
    const __m256 in[1] = {x};
    __m256 out[1];
    exp8n(in, out);
    return out[0];
}

// std::log of N times eight floats, bit for bit, their steps interleaved.
template <int N>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void log8n(const __m256 (&x)[N],
                                                                   __m256 (&y)[N]) {
    using namespace exp_log_detail;
    __m128i halves[2 * N];
    for (int q = 0; q < N; ++q) {
        const __m256i ix = _mm256_castps_si256(x[q]);
        halves[2 * q] = _mm256_castsi256_si128(ix);
        halves[2 * q + 1] = _mm256_extracti128_si256(ix, 1);
    }
    __m128 l[2 * N];
    log4n(halves, l);
    for (int q = 0; q < N; ++q) {
        y[q] = _mm256_set_m128(l[2 * q + 1], l[2 * q]);
        // Normal positive floats: 0x00800000 <= bits < 0x7f800000 as signed ints.
        const __m256i ix = _mm256_castps_si256(x[q]);
        const __m256i normal =
            _mm256_and_si256(_mm256_cmpgt_epi32(ix, _mm256_set1_epi32(0x007fffff)),
                             _mm256_cmpgt_epi32(_mm256_set1_epi32(0x7f800000), ix));
        const int special = _mm256_movemask_ps(_mm256_castsi256_ps(normal)) ^ 0xff;
        y[q] = with_lanes_redone(log_lanes, x[q], y[q], special);
    }
}

// std::log of eight floats, bit for bit.
[[gnu::target("avx2,fma"), gnu::always_inline]] inline __m256 log8(__m256 x) {
    const __m256 in[1] = {x};
    __m256 out[1];
    log8n(in, out);
    return out[0];
}

// exp's table of 2^(i/32) in four registers of eight, for exp16.
struct _exp16_table {
    __m512i part[4];

    [[gnu::target(VOV_AVX512_TARGET), gnu::always_inline]] _exp16_table() {
        for (int q = 0; q < 4; ++q) part[q] = _mm512_loadu_si512(exp_log_detail::kExpTable + 8 * q);
    }
};

namespace exp_log_detail {

// exp4n's steps on eight lanes of double, the table looked up in registers.
[[gnu::target(VOV_AVX512_TARGET), gnu::always_inline]] inline __m256 exp8d(__m512d xd,
                                                                            const _exp16_table& t) {
    const __m512d shift = _mm512_set1_pd(kExpShift);
    const __m512d inv = _mm512_set1_pd(kExpInvLn2N);
    __m512d kd = _mm512_fmadd_pd(inv, xd, shift);
    const __m512i ki = _mm512_castpd_si512(kd);
    kd = _mm512_sub_pd(kd, shift);
    const __m512d r = _mm512_fmsub_pd(inv, xd, kd);
    // Bits 0 to 3 of ki pick an entry of a pair of registers, bit 4 the pair.
    const __m512i low = _mm512_permutex2var_epi64(t.part[0], ki, t.part[1]);
    const __m512i high = _mm512_permutex2var_epi64(t.part[2], ki, t.part[3]);
    const __m512i looked = _mm512_mask_blend_epi64(_mm512_test_epi64_mask(ki, _mm512_set1_epi64(16)), low, high);
    const __m512d s = _mm512_castsi512_pd(_mm512_add_epi64(looked, _mm512_slli_epi64(ki, 47)));
    const __m512d z = _mm512_fmadd_pd(_mm512_set1_pd(kExpC0), r, _mm512_set1_pd(kExpC1));
    const __m512d r2 = _mm512_mul_pd(r, r);
    __m512d y = _mm512_fmadd_pd(_mm512_set1_pd(kExpC2), r, _mm512_set1_pd(1.0));
    y = _mm512_fmadd_pd(z, r2, y);
    return _mm512_cvtpd_ps(_mm512_mul_pd(y, s));
}

}  // namespace exp_log_detail

// std::exp of sixteen floats, bit for bit: exp8's arithmetic, lane for lane.
[[gnu::target(VOV_AVX512_TARGET), gnu::always_inline]] inline __m512 exp16(__m512 x, const _exp16_table& t) {
    using namespace exp_log_detail;
    const __m256 low = exp8d(_mm512_cvtps_pd(_mm512_castps512_ps256(x)), t);
    const __m256 high = exp8d(_mm512_cvtps_pd(_mm512_extractf32x8_ps(x, 1)), t);
    __m512 y = _mm512_insertf32x8(_mm512_castps256_ps512(low), high, 1);
    const __m512i abs = _mm512_and_si512(_mm512_castps_si512(x), _mm512_set1_epi32(0x7fffffff));
    const unsigned special = _mm512_cmpgt_epi32_mask(abs, _mm512_set1_epi32(kExpSpecialAbs - 1));
    if (special == 0) return y;
    alignas(64) float in[16];
    alignas(64) float out[16];
    _mm512_store_ps(in, x);
    _mm512_store_ps(out, y);
    exp_lanes(in, out, int(special & 0xff));
    exp_lanes(in + 8, out + 8, int(special >> 8));
    return _mm512_load_ps(out);
}

}  // namespace vov::utils
