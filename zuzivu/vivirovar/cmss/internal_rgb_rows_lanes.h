#pragma once
// The per-pixel steps of the RGB rows kernel (internal_rgb_rows.h), one
// template over the lane type V: __m256 for the eight-lane form, __m512 for
// the sixteen-lane one. The forms differ only in their loops and in how
// they store the samples.
//
// As color_lanes.h's templates, these are built for AVX2 and FMA and
// inlined always; the sixteen-lane loops that run them are built for
// VOV_AVX512_TARGET with gnu::flatten (see utils/simd_lanes.h).

#include <immintrin.h>

#include "vivirovar/color.h"
#include "vivirovar/color_lanes.h"
#include "vivirovar/utils/simd_lanes.h"

namespace vov::cmss::rgb_rows {

namespace simd = utils::simd;

// The kernel's constants in registers, made once a row: stores through
// byte pointers would otherwise make the compiler read them again for
// every vector of pixels. V is named as simd::v8sf or v16sf: __m256 and
// __m512 carry an attribute that a class template's argument drops.
template <class V>
struct _constants {
    V m[3][3];
    bool render;
    color::_b2B decode;

    [[gnu::target("avx2,fma"), gnu::always_inline]] _constants(const float (&matrix)[3][3], bool r,
                                                               const color::_b2B& d)
        : render(r), decode(d) {
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) m[j][k] = simd::splat<V>(matrix[j][k]);
    }
};

// A vector of pixels from b, e, f to linear RGB in x: Vav2DEF after the
// brightness's decoding, then the Matrix3 element's sums, each row from 0 in
// the order m_j0 D + m_j1 E + m_j2 F, then Render_RGB's pull towards the
// white of pixels whose largest channel passes 1. Without signed_zero a sum
// may come out as -0 where the element gives +0: the same sample through
// the tables, and the same rendering.
template <bool signed_zero, class V>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void pixels(const _constants<V>& k, const V& b, const V& e,
                                                                   const V& f, V (&x)[3]) {
    V D[1] = {b}, E = e, F = f;
    color::lanes::b2B_n(k.decode, D);
    color::lanes::vav2def(D[0], E, F);
    for (int j = 0; j < 3; ++j) {
        V r = k.m[j][0] * D[0];
        if constexpr (signed_zero) r = simd::splat<V>(0.f) + r;
        r = r + k.m[j][1] * E;
        x[j] = r + k.m[j][2] * F;
    }
    if (!k.render) return;
    // max(a, b) is a > b ? a : b, the element's own selects (NaN too).
    const V one = simd::splat<V>(1.f);
    const V top = simd::max(simd::max(x[0], x[1]), x[2]);
    const auto over = simd::cmp<_CMP_GT_OQ>(top, one);
    if (simd::bits(over) == 0) return;
    const V s = one / (simd::sqrt(top) * top);
    for (V& v : x) v = simd::select_sum(over, (v - top) * s, one, v);
}

// elem_mdcurves::table_index of a vector of values, as 32-bit integers.
template <class V>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline auto table_indices(const V& x) {
    V q = x * simd::splat<V>(65536.f);
    q = simd::min(q, simd::splat<V>(65535.f));  // q < last ? q : last
    q = simd::max(q, simd::splat<V>(0.f));      // q > 0 ? q : 0
    return simd::truncate(q);
}

}  // namespace vov::cmss::rgb_rows
