#pragma once
// The edge-aware average's sums on a grid of levels, for windows of a
// thousand samples and more (see average.h).
//
// The sums N and D of the edge-aware sample (those of the exact form,
// average.cpp's convolution_2d_at_point_center_changed) for every position
// of a plane and every centre value, kept on a coarse grid and interpolated
// linearly in between: in position on cells of t x t pixels, in the centre
// value at levels delta apart. Each cell sums its pixels' values and counts
// per level, the levels are spread with the range weights and the cells
// with a separable Gaussian; the cells grow with the radius, so the cost
// per pixel does not. The interpolation moves each sample's range weight by
// about as much as one step of the range table, and the spatial weights by
// a fraction of a per cent.
//
//   const _tabulated_exp2 T(sigma);
//   const std::optional<_edge_aware_grid> G =
//       _edge_aware_grid::make(P, {L, J, K00}, sigma, T, P, ctl);
//   if (G) v = G->sample(x, y, z, P.row_begin(y)[x]);
//
// The grid keeps a pointer to T, which outlives it. Building it runs on
// the library's pool and reports its progress on ctl.

#include <algorithm>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "vivirovar/edge_aware_weights.h"
#include "vivirovar/task_controller.h"
#include "vivirovar/utils/simd4.h"
#include "zuzivu/channel.h"
#include "zuzivu/utils/autobuf.h"

namespace vov::image {

// The spatial Gaussian of an edge-aware window: exp(-(d / L)^2), cut J
// pixels from the centre, where the normalised 2-D kernel weighs K00.
struct _spatial_gaussian {
    float L;
    int J;
    float K00;
};

class _edge_aware_grid {
public:
    // Levels per sigma: linear interpolation between levels errs by at
    // most (delta / sigma)^2 / 4 in a range weight, 1/256 here; the pixels'
    // share between levels and the samples' both interpolate, so together
    // they stay below one step of the table.
    static constexpr float kLevelsPerSigma = 8.f;
    // Cells per width parameter L of the spatial Gaussian.
    static constexpr float kCellsPerWidth = 5.f;
    static constexpr float kLargestCellsPerWidth = 2.5f;
    // Below this many samples per pixel (the window as far as it fits in
    // the plane) the full window is cheaper.
    static constexpr double kMinWindow = 1024.0;

    // The grid for P and the spatial Gaussian, levels covering the finite
    // values of P and of `full` (the plane P was reduced from, or P
    // itself); none when the window is small, or when the levels would take
    // more memory than a few planes of P's size (a plane of widely spread
    // values), where the full window serves. The values are looked at only
    // when the window is large enough.
    static std::optional<_edge_aware_grid> make(const _raster_channel<float>& P,
                                                const _spatial_gaussian& spatial, float sigma,
                                                const _tabulated_exp2& T,
                                                const _raster_channel<float>& full,
                                                _task_controller& ctl);

private:
    // Only make() makes one: it builds the grid it has checked, in place.
    class _checked {
        friend class _edge_aware_grid;
        explicit _checked() = default;
    };

public:
    _edge_aware_grid(_checked, const _raster_channel<float>& P, const _spatial_gaussian& spatial,
                     int t, const _tabulated_exp2& T, float delta, float zmin, int levels,
                     _task_controller& ctl);

    // The edge-aware sample of P at pixel (x, y) around z, whose value there
    // is `centre` (with the centre correction of the exact form).
    float sample(int x, int y, float z, float centre) const {
        using utils::simd::v4sf;
        // Every weight of a value that is not finite is 0: the sample is z.
        if (!(z >= -FLT_MAX && z <= FLT_MAX)) return z;
        const _place& col = m_places_x[std::size_t(x)];
        const _place& row = m_places_y[std::size_t(y)];
        const float sz = std::clamp((z - m_zmin) * m_inv_delta, 0.f, float(m_levels - 1));
        const int k = std::min(int(sz), m_levels - 2);
        const float fz = sz - float(k);
        const std::int64_t stride = std::int64_t(m_levels) * 2;
        const float* c0 = m_sums.data() + (std::int64_t(row.cell) * m_cols + col.cell) * stride + 2 * k;
        const float* c1 = c0 + std::int64_t(m_cols) * stride;
        const auto level = [fz](const float* c) {
            return v4sf{(1.f - fz) * c[0] + fz * c[2], (1.f - fz) * c[1] + fz * c[3], 0.f, 0.f};
        };
        const float fx = col.frac, fy = row.frac;
        const v4sf top = level(c0) * (1.f - fx) + level(c0 + stride) * fx;
        const v4sf bottom = level(c1) * (1.f - fx) + level(c1 + stride) * fx;
        const v4sf sums = top * (1.f - fy) + bottom * fy;
        float sample;
        centred(sums[0], sums[1], z, (*m_T)(centre - z), m_K00, m_T->at(0), sample);
        return sample;
    }

#if defined(__x86_64__) && defined(__GNUC__)
    // sample(x, y, z, z) of the pixels [x, x_end) of row y, whose values
    // are `values`, eight at a time while they fit, with the arithmetic of
    // sample() lane by lane (the centre correction is +0 for a finite
    // value); returns the first pixel left. For processors with AVX2.
    [[gnu::target("avx2")]] int sample_own8(int y, const float* values, int x, int x_end,
                                            float* out) const;
#endif

private:
    // Where a pixel column (row) falls between the cells' centres: the
    // grid column (row) before it and the weight of the one after.
    struct _place {
        int cell;
        float frac;
    };
    static std::vector<_place> places(int pixels, int t);

    float* cell(int row, int col) {
        return m_sums.data() + (std::int64_t(row) * m_cols + col) * m_levels * 2;
    }

    // Each finite pixel is shared between the two levels around its value,
    // with the weights of linear interpolation, in its cell (value and
    // weight); then each cell's levels are spread to the levels within
    // reach with the range weights of the table. Together: a pixel of value
    // v adds to level z the range weight of z - v interpolated linearly
    // between the levels around v.
    void scatter(const _raster_channel<float>& P, _task_controller& ctl);

    // The Gaussian across the cells, rows then columns. Its variance is the
    // kernel's less what the cells' sums and the interpolation add.
    void blur(float L, int J, _task_controller& ctl);

    int m_t;
    int m_cols, m_rows, m_levels;
    float m_zmin, m_delta, m_inv_delta;
    float m_K00;
    const _tabulated_exp2* m_T;
    utils::_autobuf<float> m_sums;  // [row][column][level][N, D]
    std::vector<_place> m_places_x, m_places_y;
};

}  // namespace vov::image
