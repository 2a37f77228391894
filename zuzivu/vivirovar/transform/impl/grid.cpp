#include "vivirovar/transform/impl/grid.h"

#include <cmath>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "vivirovar/color.h"

namespace vov::transformation {

namespace {

// The scale of the chroma, hue and white-balance grids.
constexpr int G_SCALE = 100;

const float* mask_row(const image::_raster_channel<float>* mask, int y) {
    return mask ? mask->data() + std::ptrdiff_t(y) * mask->width() : nullptr;
}

#if defined(__SSE2__)
// table.at(e, f) with e and f side by side in the lanes of one vector: the
// cells of both axes, then both components of the blend, with the
// arithmetic of the one-value forms lane by lane.
grid::_point_2d at_both(const grid::_table<grid::_point_2d>& table, float e, float f) {
    const __m128 one = _mm_set1_ps(1.f);
    const __m128 scale = _mm_set1_ps(float(table.scale()));
    const __m128 x = _mm_setr_ps(e, f, 0.f, 0.f);
    __m128 scaled = _mm_mul_ps(_mm_add_ps(x, one), scale);
    const __m128 floor = _mm_set1_ps(-2.f), ceiling = _mm_set1_ps(float(table.size()));
    const __m128 above_floor = _mm_cmpgt_ps(scaled, floor);
    scaled = _mm_or_ps(_mm_and_ps(above_floor, scaled), _mm_andnot_ps(above_floor, floor));
    const __m128 above_ceiling = _mm_cmpgt_ps(scaled, ceiling);
    scaled = _mm_or_ps(_mm_and_ps(above_ceiling, ceiling), _mm_andnot_ps(above_ceiling, scaled));
    const __m128i k = _mm_cvttps_epi32(scaled);
    const __m128 t = _mm_mul_ps(
        _mm_sub_ps(x, _mm_sub_ps(_mm_div_ps(_mm_cvtepi32_ps(k), scale), one)), scale);
    alignas(16) int ks[4];
    alignas(16) float ts[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(ks), k);
    _mm_store_ps(ts, t);
    grid::_cell c[2];
    for (int i = 0; i < 2; ++i) {
        const int n = ks[i] + 1;
        if (n <= 0)
            c[i] = {1, 0.f};
        else if (n > table.size() - 2)
            c[i] = {table.size() - 2, 0.f};
        else
            c[i] = {n, ts[i]};
    }
    const grid::_point_2d* p0 = table.points() + std::ptrdiff_t(c[1].n) * table.size() + c[0].n;
    const grid::_point_2d* p1 = p0 + table.size();
    const auto node = [](const grid::_point_2d* p) {
        return _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(p)));
    };
    const __m128 te = _mm_set1_ps(c[0].t), tf = _mm_set1_ps(c[1].t);
    const __m128 ue = _mm_sub_ps(one, te), uf = _mm_sub_ps(one, tf);
    const __m128 upper = _mm_add_ps(_mm_mul_ps(te, node(p1 + 1)), _mm_mul_ps(ue, node(p1)));
    const __m128 lower = _mm_add_ps(_mm_mul_ps(te, node(p0 + 1)), _mm_mul_ps(ue, node(p0)));
    alignas(16) float out[4];
    _mm_store_ps(out, _mm_add_ps(_mm_mul_ps(tf, upper), _mm_mul_ps(uf, lower)));
    return {out[0], out[1]};
}
#endif

// The table's value at (e, f), both finite.
grid::_point_2d look_up(const grid::_table<grid::_point_2d>& table, float e, float f) {
#if defined(__SSE2__)
    return at_both(table, e, f);
#else
    return table.at(e, f);
#endif
}

}  // namespace

void _ef2ef_grid_converter::run(image::_internal_image& image, _task_controller& ctl,
                                const grid::_converter_itf<grid::_point_2d>& converter,
                                const image::_raster_channel<float>* mask) {
    run(image, ctl, converter, mask, G_SCALE);
}

void _ef2ef_grid_converter::run(image::_internal_image& image, _task_controller& ctl,
                                const grid::_converter_itf<grid::_point_2d>& converter,
                                const image::_raster_channel<float>* mask, int scale) {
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
    threads::parallel_for_rows(ctl, image.get_height(), [&](int y) {
        float* const pe = plane_e + std::ptrdiff_t(y) * width;
        float* const pf = plane_f + std::ptrdiff_t(y) * width;
        const float* const m = mask_row(mask, y);
        for (int x = 0; x < width; ++x) {
            const float e = pe[x];
            const float f = pf[x];
            if (!(std::isfinite(e) && std::isfinite(f))) continue;
            if (m && m[x] <= 0.f) continue;
            const grid::_point_2d to = look_up(table, e, f);
            if (!m) {
                pe[x] = to.e;
                pf[x] = to.f;
            } else {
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
    if (height <= 0) return;
    _task_controller_tickable ticks(ctl, height);
    threads::parallel_for_limits(
        tbb::blocked_range<int>(0, height, 1), [&](const tbb::blocked_range<int>& rows) {
            utils::_autobuf<float> B(width), e(width), f(width);
            for (int y = rows.begin(); y != rows.end(); ++y) {
                ticks.tick();
                const std::ptrdiff_t at = std::ptrdiff_t(y) * width;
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
                        B[x] = (1.f + m[x] * (to.s - 1.f)) * B[x];
                        e[x] = (1.f - m[x]) * e[x] + m[x] * to.e;
                        f[x] = (1.f - m[x]) * f[x] + m[x] * to.f;
                    }
                }
                to_log.separated_to_separated(B.data(), e.data(), f.data(), plane_b + at,
                                              plane_e + at, plane_f + at, width, B0);
            }
        });
}

}  // namespace vov::transformation
