#pragma once
// exp and log of single-precision floats, eight or sixteen at a time, with exactly the
// bits of std::exp(float) and std::log(float) as the C library computes them.
//
// The C library (glibc 2.36) evaluates both as a small table and polynomial
// in double precision, rounded once to float, and picks a build with fused
// multiply-adds when the processor has FMA and AVX2. The kernels below
// repeat that build operation for operation, fusing the same
// multiply-adds, so a pixel loop gets the scalar call's result without its
// per-pixel call. Inputs outside the kernels' main range (|x| >= 88 for exp;
// zero, subnormal, negative, infinite or NaN for log) go to the scalar call
// itself, lane by lane: they are rare in images.
//
// Array forms dispatch at run time: the kernels sixteen lanes wide when the
// processor has AVX-512, eight wide when it has AVX2 and FMA, the scalar calls
// otherwise.
//
//   utils::exp_floats(src, dst, n);   // dst[i] = std::exp(src[i])
//
// Code of its own compiled for AVX2 and FMA (gnu::target("avx2,fma")) may
// call exp8 / log8, or exp_n / log_n over N vectors, inside its loops after
// checking exp_log_vectorised(); code compiled for VOV_AVX512_TARGET may call
// exp_n / log_n over sixteen-lane vectors after checking
// utils::cpu_has_avx512() (see simd_lanes.h for how it is built).

#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "vivirovar/utils/simd_lanes.h"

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

// The scales 2^(k/32) of exp for N vectors of four k (the low 5 bits
// index the table, the rest go to the exponent). Plain loads: the small
// table stays in the cache, and gathers are slow on some processors. The
// indices go through memory (the empty asm keeps the compiler from taking
// them out of the vector one by one, which costs more).
template <int N>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void exp_scales(const simd::v4di (&ki)[N],
                                                                       __m256d (&s)[N]) {
    alignas(32) std::int64_t at[N][4];
    for (int q = 0; q < N; ++q)
        _mm256_store_si256(reinterpret_cast<__m256i*>(at[q]),
                           _mm256_and_si256(__m256i(ki[q]), _mm256_set1_epi64x(31)));
    asm("" : "+m"(at));
    for (int q = 0; q < N; ++q) {
        const __m256i looked = _mm256_set_epi64x(static_cast<long long>(kExpTable[at[q][3]]),
                                                 static_cast<long long>(kExpTable[at[q][2]]),
                                                 static_cast<long long>(kExpTable[at[q][1]]),
                                                 static_cast<long long>(kExpTable[at[q][0]]));
        s[q] = _mm256_castsi256_pd(_mm256_add_epi64(looked, _mm256_slli_epi64(__m256i(ki[q]), 47)));
    }
}
// The same for vectors of eight k: the table sits in four registers and
// two-register permutes fetch from its halves.
template <int N>
[[gnu::target(VOV_AVX512_TARGET)]] inline void exp_scales(const simd::v8di (&ki)[N],
                                                          __m512d (&s)[N]) {
    const __m512i t0 = _mm512_loadu_si512(kExpTable), t1 = _mm512_loadu_si512(kExpTable + 8);
    const __m512i t2 = _mm512_loadu_si512(kExpTable + 16), t3 = _mm512_loadu_si512(kExpTable + 24);
    for (int q = 0; q < N; ++q) {
        const __m512i k = __m512i(ki[q]);
        const __m512i low = _mm512_permutex2var_epi64(t0, k, t1);
        const __m512i high = _mm512_permutex2var_epi64(t2, k, t3);
        const __m512i looked =
            _mm512_mask_blend_epi64(_mm512_test_epi64_mask(k, _mm512_set1_epi64(16)), low, high);
        // In unsigned lanes, which wrap where signed ones would overflow.
        s[q] = __m512d(simd::v8du(looked) + (simd::v8du(ki[q]) << 47));
    }
}

// Lanes of exp in double, from the floats widened to double: N vectors of
// four or eight, each step taken for all of them before the next, so that
// the processor overlaps their chains of dependent steps.
template <int N, class D>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void exp_doubles(const D (&xd)[N],
                                                                        D (&out)[N]) {
    using simd::fmadd;
    using simd::fmsub;
    using bits = std::conditional_t<sizeof(D) == 32, simd::v4di, simd::v8di>;
    const D shift = simd::splat<D>(kExpShift);
    const D inv = simd::splat<D>(kExpInvLn2N);
    D kd[N], r[N];
    bits ki[N];
    for (int q = 0; q < N; ++q) kd[q] = fmadd(inv, xd[q], shift);
    for (int q = 0; q < N; ++q) ki[q] = bits(kd[q]);
    for (int q = 0; q < N; ++q) kd[q] = kd[q] - shift;
    for (int q = 0; q < N; ++q) r[q] = fmsub(inv, xd[q], kd[q]);
    D s[N];
    exp_scales(ki, s);
    D z[N], r2[N], y[N];
    for (int q = 0; q < N; ++q) z[q] = fmadd(simd::splat<D>(kExpC0), r[q], simd::splat<D>(kExpC1));
    for (int q = 0; q < N; ++q) r2[q] = r[q] * r[q];
    for (int q = 0; q < N; ++q) y[q] = fmadd(simd::splat<D>(kExpC2), r[q], simd::splat<D>(1.0));
    for (int q = 0; q < N; ++q) y[q] = fmadd(z[q], r2[q], y[q]);
    for (int q = 0; q < N; ++q) out[q] = y[q] * s[q];
}

// 1 / c and log c of log's sixteenths for N vectors of four indices 2i.
// The doubles from the table's start to each lane's pair go through memory
// as in exp_scales.
template <int N>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void log_centres(const simd::v4si (&at2)[N],
                                                                        __m256d (&invc)[N],
                                                                        __m256d (&logc)[N]) {
    alignas(16) std::uint32_t at[N][4];
    for (int q = 0; q < N; ++q) _mm_store_si128(reinterpret_cast<__m128i*>(at[q]), __m128i(at2[q]));
    asm("" : "+m"(at));
    const double* const table = kLogC;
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
}
// The same for vectors of eight: the table's two columns in two registers
// each, fetched from by two-register permutes.
template <int N>
[[gnu::target(VOV_AVX512_TARGET)]] inline void log_centres(const simd::v8si (&at2)[N],
                                                           __m512d (&invc)[N],
                                                           __m512d (&logc)[N]) {
    const __m512d t0 = _mm512_loadu_pd(kLogC), t1 = _mm512_loadu_pd(kLogC + 8);
    const __m512d t2 = _mm512_loadu_pd(kLogC + 16), t3 = _mm512_loadu_pd(kLogC + 24);
    const __m512i firsts = _mm512_setr_epi64(0, 2, 4, 6, 8, 10, 12, 14);
    const __m512i seconds = _mm512_setr_epi64(1, 3, 5, 7, 9, 11, 13, 15);
    const __m512d inv0 = _mm512_permutex2var_pd(t0, firsts, t1);
    const __m512d inv1 = _mm512_permutex2var_pd(t2, firsts, t3);
    const __m512d log0 = _mm512_permutex2var_pd(t0, seconds, t1);
    const __m512d log1 = _mm512_permutex2var_pd(t2, seconds, t3);
    for (int q = 0; q < N; ++q) {
        const __m512i i = __m512i(__builtin_convertvector(at2[q] >> 1, simd::v8di));
        invc[q] = _mm512_permutex2var_pd(inv0, i, inv1);
        logc[q] = _mm512_permutex2var_pd(log0, i, log1);
    }
}

// Lanes of log in double from the bits of normal positive floats: N
// vectors of four or eight (half of V's lanes), their steps interleaved as
// in exp_doubles.
template <int N, class V>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void log_doubles(
    const typename simd::lanes_of<V>::half_ints (&ix)[N],
    typename simd::lanes_of<V>::doubles (&out)[N]) {
    using lanes = simd::lanes_of<V>;
    using D = typename lanes::doubles;
    using ints = typename lanes::half_ints;
    using uints = typename lanes::half_uints;
    using simd::fmadd;
    ints at2[N];
    D z[N], kd[N];
    for (int q = 0; q < N; ++q) {
        const uints u = uints(ix[q]);
        const uints tmp = u - std::uint32_t(kLogOff);
        at2[q] = ints((tmp >> 18) & 30u);
        const uints iz = u - (tmp & 0xff800000u);
        z[q] = __builtin_convertvector(typename lanes::half(iz), D);
        kd[q] = __builtin_convertvector(ints(tmp) >> 23, D);
    }
    D invc[N], logc[N];
    log_centres(at2, invc, logc);
    D r[N], y0[N], r2[N], y[N];
    for (int q = 0; q < N; ++q) r[q] = fmadd(z[q], invc[q], simd::splat<D>(-1.0));
    for (int q = 0; q < N; ++q) y0[q] = fmadd(kd[q], simd::splat<D>(kLogLn2), logc[q]);
    for (int q = 0; q < N; ++q) r2[q] = r[q] * r[q];
    for (int q = 0; q < N; ++q)
        y[q] = fmadd(simd::splat<D>(kLogA1), r[q], simd::splat<D>(kLogA2));
    for (int q = 0; q < N; ++q) y[q] = fmadd(simd::splat<D>(kLogA0), r2[q], y[q]);
    for (int q = 0; q < N; ++q) out[q] = fmadd(y[q], r2[q], r[q] + y0[q]);
}

// out[lane] = std::exp(in[lane]) / std::log(in[lane]) for the lanes of the
// eight from in whose bit is set in `lanes`.
void exp_lanes(const float* in, float* out, int lanes);
void log_lanes(const float* in, float* out, int lanes);

// The lanes of y whose bit is set in `lanes` made again from x by redo
// (exp_lanes or log_lanes), eight lanes at a time.
template <class V>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void with_lanes_redone(
    void (*redo)(const float*, float*, int), const V& x, V& y, int lanes) {
    if (lanes == 0) return;
    constexpr int count = simd::lanes_of<V>::count;
    alignas(64) float in[count];
    alignas(64) float out[count];
    simd::store(in, x);
    simd::store(out, y);
    for (int k = 0; k < count; k += 8) redo(in + k, out + k, (lanes >> k) & 0xff);
    y = simd::load<V>(out);
}

}  // namespace exp_log_detail

// std::exp of N vectors of floats (__m256 or __m512), bit for bit, their
// steps interleaved.
template <int N, class V>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void exp_n(const V (&x)[N], V (&y)[N]) {
    using namespace exp_log_detail;
    using lanes = simd::lanes_of<V>;
    typename lanes::doubles halves[2 * N], e[2 * N];
    for (int q = 0; q < N; ++q) simd::widen(x[q], halves[2 * q], halves[2 * q + 1]);
    exp_doubles(halves, e);
    for (int q = 0; q < N; ++q) {
        y[q] = simd::narrow(e[2 * q], e[2 * q + 1]);
        const V abs = V(typename lanes::ints(x[q]) & 0x7fffffff);
        const int special =
            simd::bits(simd::greater_bits(abs, simd::splat_bits<V>(kExpSpecialAbs - 1)));
        with_lanes_redone(exp_lanes, x[q], y[q], special);
    }
}

// std::exp of eight floats, bit for bit.
[[gnu::target("avx2,fma"), gnu::always_inline]] inline __m256 exp8(__m256 x) {
    const __m256 in[1] = {x};
    __m256 out[1];
    exp_n(in, out);
    return out[0];
}

// std::log of N vectors of floats (__m256 or __m512), bit for bit, their
// steps interleaved.
template <int N, class V>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void log_n(const V (&x)[N], V (&y)[N]) {
    using namespace exp_log_detail;
    using lanes = simd::lanes_of<V>;
    typename lanes::half_ints halves[2 * N];
    for (int q = 0; q < N; ++q) simd::split_bits(x[q], halves[2 * q], halves[2 * q + 1]);
    typename lanes::doubles l[2 * N];
    log_doubles<2 * N, V>(halves, l);
    for (int q = 0; q < N; ++q) {
        y[q] = simd::narrow(l[2 * q], l[2 * q + 1]);
        // Normal positive floats: 0x00800000 <= bits < 0x7f800000 as signed ints.
        const auto normal = simd::both(simd::greater_bits(x[q], simd::splat_bits<V>(0x007fffff)),
                                       simd::greater_bits(simd::splat_bits<V>(0x7f800000), x[q]));
        const int special = simd::bits(normal) ^ simd::all_lanes<V>;
        with_lanes_redone(log_lanes, x[q], y[q], special);
    }
}

// std::log of eight floats, bit for bit.
[[gnu::target("avx2,fma"), gnu::always_inline]] inline __m256 log8(__m256 x) {
    const __m256 in[1] = {x};
    __m256 out[1];
    log_n(in, out);
    return out[0];
}

}  // namespace vov::utils
