// The lane vectors of this unit never cross a library boundary.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "vivirovar/transform/impl/grid.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "vivirovar/color.h"
#include "vivirovar/utils/cpu_features.h"
#include "vivirovar/utils/simd8.h"

namespace vov::transformation {

namespace {

// The scale of the chroma, hue and white-balance grids.
constexpr int G_SCALE = 100;

// The mask's row y, taken as width() floats from data() at y * width(); a null mask gives null,
// which tells both pixel loops there is no mask. The ptrdiff_t product keeps y * width from
// overflowing int on tall images.
const float* mask_row(const image::_raster_channel<float>* mask, int y) {
    return mask ? mask->data() + std::ptrdiff_t(y) * mask->width() : nullptr;
}

#if defined(__x86_64__) && defined(__GNUC__)
using utils::simd::v8sf;
using utils::simd::v8si;

// The pixel pass of apply() over the pixels [0, width) of one row, eight at
// a time while they fit, with the arithmetic of table.at() lane by lane;
// returns the first pixel left. For processors the library's eight-lane
// kernels run on.
[[gnu::target("avx2")]] int apply8(const grid::_table<grid::_point_2d>& table, float* pe,
                                   float* pf, const float* m, int width) {
    // size is 2 * scale + 3 (203 at scale 100). It serves both as the clamp inside lanes::cell and
    // as the row stride of points().
    const int size = table.size();
    int x = 0;
    // Only whole groups of eight are done here. For width 21, groups start at 0 and 8, the loop
    // returns 16, and apply's scalar loop finishes pixels 16 to 20.
    for (; x + 8 <= width; x += 8) {
        v8sf e, f;
        std::memcpy(&e, pe + x, sizeof e);
        std::memcpy(&f, pf + x, sizeof f);
        // Pixels whose e or f is not finite, or that the mask leaves out,
        // stay (e - e is 0 for a finite e only).
        v8si keep = ((e - e) != 0.f) | ((f - f) != 0.f);
        v8sf w = {};
        if (m) {
            std::memcpy(&w, m + x, sizeof w);
            keep |= w <= 0.f;
        }
        v8si ce, cf;
        v8sf te, tf;
        // Cells are computed for every lane, kept ones included. lanes::cell clamps in float
        // before converting, so a NaN or infinite lane still gets n from 1 to size - 2, and the
        // node reads below stay inside the table. Those lanes' results are dropped by keep.
        grid::lanes::cell(e, table.scale(), size, ce, te);
        grid::lanes::cell(f, table.scale(), size, cf, tf);
        // The four nodes around each pixel: e and f of the lower row's two
        // nodes, then of the upper row's.
        alignas(32) float nodes[8][8];
        // Transposes the eight gathers so that row k of nodes holds component k for all eight
        // lanes. p0 is the node at (cf, ce) and p1 the row above it, and since n is at most size -
        // 2, p0[1] and p1[1] stay in the table.
        for (int i = 0; i < 8; ++i) {
            const grid::_point_2d* p0 = table.points() + std::ptrdiff_t(cf[i]) * size + ce[i];
            const grid::_point_2d* p1 = p0 + size;
            nodes[0][i] = p0[0].e;
            nodes[1][i] = p0[0].f;
            nodes[2][i] = p0[1].e;
            nodes[3][i] = p0[1].f;
            nodes[4][i] = p1[0].e;
            nodes[5][i] = p1[0].f;
            nodes[6][i] = p1[1].e;
            nodes[7][i] = p1[1].f;
        }
        v8sf node[8];
        std::memcpy(node, nodes, sizeof node);
        v8sf to_e, to_f;
        // Arguments go in the order _table<_point_2d>::blend passes them (p0[0], p0[1], p1[0],
        // p1[1]), so each lane evaluates the same expression as table.at().
        grid::lanes::blend(node[0], node[2], node[4], node[6], te, tf, to_e);
        grid::lanes::blend(node[1], node[3], node[5], node[7], te, tf, to_f);
        if (m) {
            // Same operand order as the masked scalar store in apply: m * new + (1 - m) * old.
            to_e = w * to_e + (1.f - w) * e;
            to_f = w * to_f + (1.f - w) * f;
        }
        // Kept lanes write their loaded value back unchanged, so the whole group can be stored at
        // once.
        e = keep ? e : to_e;
        f = keep ? f : to_f;
        std::memcpy(pe + x, &e, sizeof e);
        std::memcpy(pf + x, &f, sizeof f);
    }
    return x;
}
#endif

}  // namespace

void _ef2ef_grid_converter::run(image::_internal_image& image, _task_controller& ctl,
                                const grid::_converter_itf<grid::_point_2d>& converter,
                                const image::_raster_channel<float>* mask) {
    run(image, ctl, converter, mask, G_SCALE);
}

void _ef2ef_grid_converter::run(image::_internal_image& image, _task_controller& ctl,
                                const grid::_converter_itf<grid::_point_2d>& converter,
                                const image::_raster_channel<float>* mask, int scale) {
    // The table is filled completely before apply touches a pixel, so an exception from the
    // converter leaves the image as it was.
    grid::_table<grid::_point_2d> table(scale);
    table.fill(converter);
    apply(image, ctl, table, mask);
}

void _ef2ef_grid_converter::apply(image::_internal_image& image, _task_controller& ctl,
                                  const grid::_table<grid::_point_2d>& table,
                                  const image::_raster_channel<float>* mask) {
    const int width = image.get_width();
    float* const plane_e = image.channele().data();
    float* const plane_f = image.channelf().data();
#if defined(__x86_64__) && defined(__GNUC__)
    // Checked once per call, not once per row.
    const bool eight_lanes = utils::cpu_has_avx2();
#endif
    threads::parallel_for_rows(ctl, image.get_height(), [&](int y) {
        float* const pe = plane_e + std::ptrdiff_t(y) * width;
        float* const pf = plane_f + std::ptrdiff_t(y) * width;
        const float* const m = mask_row(mask, y);
        int x = 0;
#if defined(__x86_64__) && defined(__GNUC__)
        // Without AVX2, x stays 0 and the scalar loop below handles the whole row.
        if (eight_lanes) x = apply8(table, pe, pf, m, width);
#endif
        for (; x < width; ++x) {
            const float e = pe[x];
            const float f = pf[x];
            if (!(std::isfinite(e) && std::isfinite(f))) continue;
            // A NaN mask sample fails <= 0, so the pixel is converted, just as in apply8.
            if (m && m[x] <= 0.f) continue;
            const grid::_point_2d to = table.at(e, f);
            if (!m) {
                pe[x] = to.e;
                pf[x] = to.f;
            } else {
                // Unclamped: with m = 2 the pixel moves twice as far as to.e.
                pe[x] = m[x] * to.e + (1.f - m[x]) * e;
                pf[x] = m[x] * to.f + (1.f - m[x]) * f;
            }
        }
    });
}

void wb_run_3d(image::_internal_image& image, _task_controller& ctl,
               const grid::_converter_itf<grid::_point_3d>& converter,
               const image::_raster_channel<float>* mask) {
    grid::_table<grid::_point_3d> table(G_SCALE);
    table.fill(converter);
    const int width = image.get_width();
    const float B0 = image.get_B0();
    const color::_colorconverter to_linear(color::G_CCS_vav, color::G_CCS_Vav);
    const color::_colorconverter to_log(color::G_CCS_Vav, color::G_CCS_vav);
    float* const plane_b = image.channelb().data();
    float* const plane_e = image.channele().data();
    float* const plane_f = image.channelf().data();
    const int height = image.get_height();
    // Returns before the tick counter is built for an empty image.
    if (height <= 0) return;
    _task_controller_tickable ticks(ctl, height);
    threads::parallel_for_limits(
        tbb::blocked_range<int>(0, height, 1), [&](const tbb::blocked_range<int>& rows) {
            // Each chunk of rows gets its own linear-space buffers of one row, reused for every
            // row it handles, so threads never share them.
            utils::_autobuf<float> B(width), e(width), f(width);
            for (int y = rows.begin(); y != rows.end(); ++y) {
                // The tick comes before the row is read, so a cancellation stops between whole
                // rows.
                ticks.tick();
                const std::ptrdiff_t at = std::ptrdiff_t(y) * width;
                // The planes themselves stay in vav until the row is written back at the end. The
                // loop below works only on the linear copies.
                to_linear.separated_to_separated(plane_b + at, plane_e + at, plane_f + at,
                                                 B.data(), e.data(), f.data(), width, B0);
                const float* const m = mask_row(mask, y);
                for (int x = 0; x < width; ++x) {
                    if (!(std::isfinite(e[x]) && std::isfinite(f[x]))) continue;
                    if (m && m[x] <= 0.f) continue;
                    const grid::_point_3d to = table.at(e[x], f[x]);
                    if (!m) {
                        B[x] = to.s * B[x];
                        e[x] = to.e;
                        f[x] = to.f;
                    } else {
                        // The factor is blended, not B itself. For m = 0.5 and s = 2 the factor is
                        // 1 + 0.5 * 1 = 1.5, and with m = 1 it is s.
                        B[x] = (1.f + m[x] * (to.s - 1.f)) * B[x];
                        e[x] = (1.f - m[x]) * e[x] + m[x] * to.e;
                        f[x] = (1.f - m[x]) * f[x] + m[x] * to.f;
                    }
                }
                // The whole row is converted back from the buffers, so skipped pixels also make
                // the round trip through both converters.
                to_log.separated_to_separated(B.data(), e.data(), f.data(), plane_b + at,
                                              plane_e + at, plane_f + at, width, B0);
            }
        });
}

}  // namespace vov::transformation
