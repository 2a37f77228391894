#pragma once
// The range weights of the edge-aware averages (see average.h): a sample v
// around the centre value z weighs exp(-((v - z) / sigma)^2), looked up in a
// table, times its spatial weight; the pixel's own place counts as a
// difference of 0 whatever its value.
//
//   const _tabulated_exp2 T(sigma);
//   float w = T(v - z);          // 0 from 2.146 sigma on, and for NaN

#include <cmath>

#include "zuzivu/utils/autobuf.h"

namespace vov::image {

// sqrt(-ln 0.01): the Gaussians, spatial and of the range, are cut where
// their weight falls to 0.01.
inline constexpr float kWeightCut = 2.1459660f;

// exp(-(d / sigma)^2) in steps that change the weight by at most 0.01, and
// exactly 0 from |d| >= kWeightCut * sigma on.
class _tabulated_exp2 {
public:
    explicit _tabulated_exp2(float sigma)
        : m_inv_sigma(1.f / sigma),
          m_n(int(std::ceil(std::exp(-0.5f) * 1.4142135f * kWeightCut / 0.01f))),
          m_table(m_n + 1),
          m_scale(float(m_n) / kWeightCut * m_inv_sigma) {
        for (int k = 0; k < m_n; ++k) {
            const float x = float(k) * kWeightCut / float(m_n);
            m_table[k] = std::exp(-(x * x));
        }
        m_table[m_n] = 0.f;
    }

    // Table index of a difference: |trunc(d * scale)| capped at n. A NaN or
    // a difference too large for any index is beyond the table (weight 0).
    int index(float difference) const {
        const float a = std::fabs(difference * m_scale);
        return a < float(m_n) ? int(a) : m_n;
    }
    float operator()(float difference) const { return m_table[index(difference)]; }
    float at(int k) const { return m_table[k]; }
    const float* table() const { return m_table.data(); }
    int steps() const { return m_n; }
    float scale() const { return m_scale; }

private:
    float m_inv_sigma;
    int m_n;
    utils::_autobuf<float> m_table;
    float m_scale;
};

// The edge-aware sample around z from its sums N and D, whose centre term
// had the range weight w: the centre counts as a difference of 0 (weight
// `first`, spatial weight K00) whatever the pixel's own value. One value
// or the lanes of a vector (by reference: its width may be one the
// caller's target alone has).
template <class F>
[[gnu::always_inline]] inline void centred(const F& N, const F& D, const F& z, const F& w,
                                           float K00, float first, F& sample) {
    const F h = K00 * first - K00 * w;
    sample = (N + z * h) / (D + h);
}

}  // namespace vov::image
