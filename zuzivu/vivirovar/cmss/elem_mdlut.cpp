#include "vivirovar/cmss/elem_mdlut.h"

#include <limits>

#include "vivirovar/cmss/cmss_errors.h"
#include "vivirovar/utils/simd4.h"

namespace vov::cmss {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/cmss/elem_mdlut";

using simd::v4sf;

constexpr std::uint64_t kMaxChannels = _cmss_line::CHANNELS;

// Kept as written, untranslated.
constexpr const char* kInvalidTable = "Invalid multidimensional look-up table";

// Checks the record and returns its node count.
std::uint64_t checked_node_count(const _lutdata& lut) {
    if (lut.n_in < 1 || lut.n_in > kMaxChannels || lut.n_out < 1 || lut.n_out > kMaxChannels)
        VOV_CMSS_FAIL(kInvalidTable);
    // Nodes of 16 floats must stay addressable: bound the product on the way.
    const std::uint64_t limit = std::numeric_limits<std::size_t>::max() / (kMaxChannels * sizeof(float));
    std::uint64_t nodes = 1;
    for (std::uint64_t d = 0; d < lut.n_in; ++d) {
        if (lut.grid[d] < 2 || lut.grid[d] > limit / nodes) VOV_CMSS_FAIL(kInvalidTable);
        nodes *= lut.grid[d];
    }
    if (lut.values.size() / lut.n_out != nodes || lut.values.size() % lut.n_out != 0)
        VOV_CMSS_FAIL(kInvalidTable);
    return nodes;
}

// Weights and base node of one pixel: per input, (1 - f, f) between node i
// and i + 1 of its grid. Returns the float offset of the base node.
inline std::uint64_t locate(const float* p, float* w, std::uint64_t n_in,
                            const std::uint64_t* grid, const std::uint64_t* strides) {
    std::uint64_t base = 0;
    for (std::uint64_t d = 0; d < n_in; ++d) {
        const float v = p[d];
        const std::uint64_t g = grid[d];
        std::uint64_t node;
        if (v >= 1.0f) {
            w[2 * d] = 0.0f;
            w[2 * d + 1] = 1.0f;
            node = g - 2;
        } else if (v > 0.0f) {
            const float t = static_cast<float>(g - 1) * v;
            node = static_cast<std::uint64_t>(t);
            // Keep the upper node on the grid whatever the rounding of t.
            if (node > g - 2) node = g - 2;
            const float f = t - static_cast<float>(node);
            w[2 * d] = 1.0f - f;
            w[2 * d + 1] = f;
        } else {
            // 0, negatives and NaN: the first node alone.
            w[2 * d] = 1.0f;
            w[2 * d + 1] = 0.0f;
            node = 0;
        }
        base += node * strides[d];
    }
    return base * kMaxChannels;
}

}  // namespace

namespace elem_mdlut {

_mdlut::_mdlut(const _lutdata& lut) : m_n_in(lut.n_in), m_n_out(lut.n_out) {
    const std::uint64_t nodes = checked_node_count(lut);
    for (std::uint64_t d = 0; d < m_n_in; ++d) m_grid[d] = lut.grid[d];
    m_strides[m_n_in - 1] = 1;
    for (std::uint64_t d = m_n_in - 1; d-- > 0;) m_strides[d] = m_strides[d + 1] * m_grid[d + 1];

    m_nodes.assign(nodes * kMaxChannels, 0.0f);
    for (std::uint64_t k = 0; k < nodes; ++k)
        for (std::uint64_t j = 0; j < m_n_out; ++j)
            m_nodes[k * kMaxChannels + j] = lut.values[k * m_n_out + j];

    m_corners = std::uint64_t(1) << m_n_in;
    m_corner_offsets.assign(m_corners, 0);
    m_weight_index.assign(kMaxChannels * m_corners, 0);
    for (std::uint64_t q = 0; q < m_corners; ++q) {
        std::uint64_t offset = 0;
        for (std::uint64_t d = 0; d < m_n_in; ++d) {
            // Bit 0 of q belongs to the last input.
            const std::uint64_t upper = (q >> (m_n_in - 1 - d)) & 1;
            offset += upper * m_strides[d];
            m_weight_index[kMaxChannels * q + d] = static_cast<std::uint32_t>(2 * d + upper);
        }
        m_corner_offsets[q] = offset * kMaxChannels;
    }
}

// The corner sum for any table: acc += weight * node over the 2^n corners,
// each weight the product of the inputs' weights in input order.
void _mdlut::interpolate(float* p, float* w) const {
    const float* const first = m_nodes.data() + locate(p, w, m_n_in, m_grid.data(), m_strides.data());
    const std::uint64_t vectors = (m_n_out + 3) / 4;
    v4sf acc[4] = {};
    const std::uint32_t* index = m_weight_index.data();
    for (std::uint64_t q = 0; q < m_corners; ++q, index += kMaxChannels) {
        float weight = w[index[0]];
        for (std::uint64_t d = 1; d < m_n_in; ++d) weight = weight * w[index[d]];
        const float* node = first + m_corner_offsets[q];
        const v4sf wv = simd::splat(weight);
        for (std::uint64_t b = 0; b < vectors; ++b)
            acc[b] = wv * simd::load4(node + 4 * b) + acc[b];
    }
    for (std::uint64_t j = 0; j < m_n_out; ++j) p[j] = acc[j / 4][j % 4];
}

// The same sum for N inputs and at most four outputs, unrolled by the
// compiler; the arithmetic is the general one, in the same order.
template <std::uint64_t N>
void _mdlut::run_small(_cmss_line& line, float* w) const {
    constexpr std::uint64_t corners = std::uint64_t(1) << N;
    std::uint64_t offsets[corners];
    for (std::uint64_t q = 0; q < corners; ++q) offsets[q] = m_corner_offsets[q];
    const std::uint64_t n_out = m_n_out;
    const float* const nodes = m_nodes.data();
    float* p = line.data();
    for (std::uint64_t i = 0, n = line.size(); i < n; ++i, p += _cmss_line::CHANNELS) {
        const float* const first = nodes + locate(p, w, N, m_grid.data(), m_strides.data());
        v4sf acc = {};
        for (std::uint64_t q = 0; q < corners; ++q) {
            float weight = w[(q >> (N - 1)) & 1];
            for (std::uint64_t d = 1; d < N; ++d) weight = weight * w[2 * d + ((q >> (N - 1 - d)) & 1)];
            acc = simd::splat(weight) * simd::load4(first + offsets[q]) + acc;
        }
        if (n_out == 4) {
            simd::store4(p, acc);
        } else {
            for (std::uint64_t j = 0; j < n_out; ++j) p[j] = acc[j];
        }
    }
}

void _mdlut::run_single(float* pixel, _array<float, 32>& weights) const {
    interpolate(pixel, weights.data());
}

void _mdlut::run(_cmss_line& line) const {
    _array<float, 32> weights;
    float* w = weights.data();
    if (m_n_out <= 4) {
        switch (m_n_in) {
            case 1: return run_small<1>(line, w);
            case 2: return run_small<2>(line, w);
            case 3: return run_small<3>(line, w);
            case 4: return run_small<4>(line, w);
            default: break;
        }
    }
    float* p = line.data();
    for (std::uint64_t i = 0, n = line.size(); i < n; ++i, p += _cmss_line::CHANNELS)
        interpolate(p, w);
}

void _mdlut::account_before_scale3(float s0, float s1, float s2) {
    for (std::size_t k = 0; k < m_nodes.size(); k += kMaxChannels) {
        m_nodes[k] = m_nodes[k] * s0;
        m_nodes[k + 1] = m_nodes[k + 1] * s1;
        m_nodes[k + 2] = m_nodes[k + 2] * s2;
    }
}

void _mdlut::account_before_matrix3(const _genmatrix& m) {
    static const _genmatrix identity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const _genmatrix& g = m.size() == 9 ? m : identity;
    for (std::size_t k = 0; k < m_nodes.size(); k += kMaxChannels) {
        const float o0 = m_nodes[k], o1 = m_nodes[k + 1], o2 = m_nodes[k + 2];
        m_nodes[k] = g[0] * o0 + g[1] * o1 + g[2] * o2;
        m_nodes[k + 1] = g[3] * o0 + g[4] * o1 + g[5] * o2;
        m_nodes[k + 2] = g[6] * o0 + g[7] * o1 + g[8] * o2;
    }
}

}  // namespace elem_mdlut

elem_mdlut::_mdlut* create_mdlut(const _lutdata& lut) { return new elem_mdlut::_mdlut(lut); }

}  // namespace vov::cmss
