#pragma once
// Multidimensional look-up table ("MDLUT"): n inputs to m outputs through a
// regular grid of sampled outputs, interpolated multilinearly between the
// 2^n nodes around the input.
//
// The table comes as an _lutdata record (as the ICC tag parsers fill it):
// grid[d] nodes along input d, the nodes' outputs one node after the other
// with the last input varying fastest, values already normalised. Inputs are
// clamped to the grid: at or below 0 (and NaN) act as 0, 1 and above as 1.
// The element writes outputs 0..m-1 and leaves the other channels (inputs
// beyond the outputs included) as they are.
//
//   _lutdata lut;                      // 3 inputs, 17 nodes each, 3 outputs
//   lut.n_in = 3; lut.n_out = 3;
//   lut.grid[0] = lut.grid[1] = lut.grid[2] = 17;
//   lut.values = ...;                  // 17 * 17 * 17 * 3 floats
//   std::unique_ptr<elem_mdlut::_mdlut> clut(create_mdlut(lut));
//
// It absorbs a Scale3 or a Matrix3 that follows it, by changing outputs 0, 1
// and 2 of every node.

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "vivirovar/cmss/transformation_op.h"

namespace vov::cmss {

// A look-up table as read from a profile.
struct _lutdata {
    std::uint64_t n_in = 0;   // 1 to 16
    std::uint64_t n_out = 0;  // 1 to 16
    // Nodes along each input (the first n_in used, each at least 2).
    std::uint64_t grid[16] = {};
    // n_out values per node, nodes ordered with the last input fastest:
    // exactly grid[0] * ... * grid[n_in - 1] * n_out floats.
    std::vector<float> values;
};

namespace elem_mdlut {

inline constexpr const char* OP_NAME = "MDLUT";

// A fixed-length array on the heap, zeroed when made.
template <class T, std::size_t N>
class _array {
public:
    _array() : m_data(new T[N]()) {}
    _array(const _array& other) : m_data(new T[N]) {
        std::memcpy(m_data.get(), other.m_data.get(), N * sizeof(T));
    }
    _array& operator=(const _array& other) {
        if (this != &other) std::memcpy(m_data.get(), other.m_data.get(), N * sizeof(T));
        return *this;
    }

    static constexpr std::uint64_t size() { return N; }
    T& operator[](std::size_t i) { return m_data[i]; }
    const T& operator[](std::size_t i) const { return m_data[i]; }
    T* data() { return m_data.get(); }
    const T* data() const { return m_data.get(); }

private:
    std::unique_ptr<T[]> m_data;
};

class _mdlut : public _transformation_op_itf,
               public _transformation_before_scale3_op_itf,
               public _transformation_before_matrix3_op_itf {
public:
    // Use create_mdlut.
    explicit _mdlut(const _lutdata& lut);

    void run(_cmss_line& line) const override;
    bool is_identity() const override { return false; }
    std::string name() const override { return OP_NAME; }

    // Interpolates one pixel record in place: reads channels 0..n_in-1,
    // writes 0..n_out-1. weights is the caller's scratch space.
    void run_single(float* pixel, _array<float, 32>& weights) const;

    void account_before_scale3(float s0, float s1, float s2) override;
    // Outputs 0, 1, 2 of every node become m times them; further outputs
    // stay.
    void account_before_matrix3(const _genmatrix& m) override;

    std::uint64_t inputs() const { return m_n_in; }
    std::uint64_t outputs() const { return m_n_out; }

private:
    void interpolate(float* p, float* w) const;
    template <std::uint64_t N>
    void run_small(_cmss_line& line, float* w) const;

    std::uint64_t m_n_in;
    std::uint64_t m_n_out;
    _array<std::uint64_t, 16> m_grid;
    _array<std::uint64_t, 16> m_strides;
    // Node k's outputs at 16 k, padded with zeros to 16 floats.
    std::vector<float> m_nodes;
    // Float offset of each corner from the base node (16 x the node offset).
    std::vector<std::uint64_t> m_corner_offsets;
    std::uint64_t m_corners;
    // For corner q and input d, entry 16 q + d: which of the pixel's weights
    // (2 d lower node, 2 d + 1 upper node) the corner takes.
    std::vector<std::uint32_t> m_weight_index;
};

}  // namespace elem_mdlut

// A new element owned by the caller. A record outside the limits in _lutdata
// (counts, grid sizes, the number of values) is _brxerror_runtime
// "Invalid multidimensional look-up table".
elem_mdlut::_mdlut* create_mdlut(const _lutdata& lut);

}  // namespace vov::cmss
