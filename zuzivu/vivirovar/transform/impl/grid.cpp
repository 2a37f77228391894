#include "vivirovar/transform/impl/grid.h"

#include <cmath>

#include "vivirovar/color.h"

namespace vov::transformation {

namespace {

// The scale of the chroma, hue and white-balance grids.
constexpr int G_SCALE = 100;

const float* mask_row(const image::_raster_channel<float>* mask, int y) {
    return mask ? mask->data() + std::ptrdiff_t(y) * mask->width() : nullptr;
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
            const grid::_point_2d to = table.at(e, f);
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
