// The lane vectors of this unit never cross a library boundary.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "vivirovar/utils/float_exp_log.h"

#include "vivirovar/utils/cpu_features.h"

namespace vov::utils {

namespace exp_log_detail {

// 2^(i/32) as double bits, less i << 47 (the exponent the index adds back).
const std::uint64_t kExpTable[32] = {
    0x3ff0000000000000, 0x3fefd9b0d3158574, 0x3fefb5586cf9890f, 0x3fef9301d0125b51,
    0x3fef72b83c7d517b, 0x3fef54873168b9aa, 0x3fef387a6e756238, 0x3fef1e9df51fdee1,
    0x3fef06fe0a31b715, 0x3feef1a7373aa9cb, 0x3feedea64c123422, 0x3feece086061892d,
    0x3feebfdad5362a27, 0x3feeb42b569d4f82, 0x3feeab07dd485429, 0x3feea47eb03a5585,
    0x3feea09e667f3bcd, 0x3fee9f75e8ec5f74, 0x3feea11473eb0187, 0x3feea589994cce13,
    0x3feeace5422aa0db, 0x3feeb737b0cdc5e5, 0x3feec49182a3f090, 0x3feed503b23e255d,
    0x3feee89f995ad3ad, 0x3feeff76f2fb5e47, 0x3fef199bdd85529c, 0x3fef3720dcef9069,
    0x3fef5818dcfba487, 0x3fef7c97337b9b5f, 0x3fefa4afa2a490da, 0x3fefd0765b6e4540,
};

// The centres' reciprocals and logarithms of the sixteen subintervals.
alignas(16) const double kLogC[32] = {
    0x1.661ec79f8f3bep+0, -0x1.57bf7808caadep-2,
    0x1.571ed4aaf883dp+0, -0x1.2bef0a7c06ddbp-2,
    0x1.49539f0f010b0p+0, -0x1.01eae7f513a67p-2,
    0x1.3c995b0b80385p+0, -0x1.b31d8a68224e9p-3,
    0x1.30d190c8864a5p+0, -0x1.6574f0ac07758p-3,
    0x1.25e227b0b8ea0p+0, -0x1.1aa2bc79c8100p-3,
    0x1.1bb4a4a1a343fp+0, -0x1.a4e76ce8c0e5ep-4,
    0x1.12358f08ae5bap+0, -0x1.1973c5a611cccp-4,
    0x1.0953f419900a7p+0, -0x1.252f438e10c1ep-5,
    0x1.0000000000000p+0, 0x0.0p+0,
    0x1.e608cfd9a47acp-1, 0x1.aa5aa5df25984p-5,
    0x1.ca4b31f026aa0p-1, 0x1.c5e53aa362eb4p-4,
    0x1.b2036576afce6p-1, 0x1.526e57720db08p-3,
    0x1.9c2d163a1aa2dp-1, 0x1.bc2860d224770p-3,
    0x1.886e6037841edp-1, 0x1.1058bc8a07ee1p-2,
    0x1.767dcf5534862p-1, 0x1.4043057b6ee09p-2,
};

// Only bits 0 to 7 of lanes are read. Each set lane is overwritten with the scalar result, and the
// other lanes keep what the vector kernel wrote. exp16 calls this once for each half of its
// sixteen lanes.
void exp_lanes(const float* in, float* out, int lanes) {
    for (int lane = 0; lane < 8; ++lane)
        if (lanes & (1 << lane)) out[lane] = std::exp(in[lane]);
}

// The same lane selection as exp_lanes, applied with std::log.
void log_lanes(const float* in, float* out, int lanes) {
    for (int lane = 0; lane < 8; ++lane)
        if (lanes & (1 << lane)) out[lane] = std::log(in[lane]);
}

}  // namespace exp_log_detail

namespace {

// dst[i] = std::exp(src[i]) (Exp) or std::log(src[i]) from pixel i on, a
// vector V at a time while one fits; returns the first left.
template <bool Exp, class V>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline int in_vectors(const float* src, float* dst,
                                                                      int i, int n) {
    constexpr int W = simd::lanes_of<V>::count;
    // Only whole vectors are processed. If W is 8 and n is 20, pixels 0 to 15 are done here and 16
    // is returned for the scalar tail.
    for (; i + W <= n; i += W) {
        const V x[1] = {simd::load<V>(src + i)};
        V y[1];
        if constexpr (Exp)
            exp_n(x, y);
        else
            log_n(x, y);
        simd::store(dst + i, y[0]);
    }
    return i;
}

template <bool Exp>
void scalar_from(const float* src, float* dst, int i, int n) {
    // Does nothing when i >= n, which covers n < 1 as well.
    for (; i < n; ++i) dst[i] = Exp ? std::exp(src[i]) : std::log(src[i]);
}

template <bool Exp>
[[gnu::target("avx2,fma")]] void floats_avx2(const float* src, float* dst, int n) {
    // The index returned by the vector pass is where the scalar tail starts.
    scalar_from<Exp>(src, dst, in_vectors<Exp, __m256>(src, dst, 0, n), n);
}

#if VOV_AVX512_LOOPS
template <bool Exp>
[[gnu::target(VOV_AVX512_TARGET), gnu::flatten]] void floats_avx512(const float* src, float* dst,
                                                                    int n) {
    // Sixteen-lane vectors go first, then one eight-lane pass, then scalars. For n = 45 they cover
    // 0 to 31, 32 to 39 and 40 to 44.
    const int i = in_vectors<Exp, __m512>(src, dst, 0, n);
    scalar_from<Exp>(src, dst, in_vectors<Exp, __m256>(src, dst, i, n), n);
}
#endif

// The widest form the processor runs.
template <bool Exp>
void floats(const float* src, float* dst, int n) {
#if VOV_AVX512_LOOPS
    // The widest form comes first, and each check honours any _vector_form_cap in force.
    if (cpu_has_avx512()) return floats_avx512<Exp>(src, dst, n);
#endif
    if (exp_log_vectorised()) return floats_avx2<Exp>(src, dst, n);
    scalar_from<Exp>(src, dst, 0, n);
}

}  // namespace

bool exp_log_vectorised() {
    // Both features are required because the kernels use AVX2 vectors and fused multiply-adds
    // together.
    return cpu_has_avx2() && cpu_has_fma();
}

void exp_floats(const float* src, float* dst, int n) { floats<true>(src, dst, n); }

void log_floats(const float* src, float* dst, int n) { floats<false>(src, dst, n); }

}  // namespace vov::utils
