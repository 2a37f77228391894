#include "vivirovar/io/LinLogVav/svrx_helper.h"

#include <cmath>

#include "vivirovar/color.h"
#include "zuzivu/threads.h"
#include "zuzivu/throwif.h"

namespace vov::iVav {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/io/LinLogVav/svrx_helper";
// The quantiser's NaN checks name the records' source.
constexpr const char* kImageSource = "zuzivu/vivirovar/io/LinLogVav/svrx_image";

[[noreturn]] void nan_found(int line, const char* text) {
    brxthrowif_impl<_brxerror_runtime>(kImageSource, line, text);
}

}  // namespace

int get_depth(int width, int height) {
    VOV_ASSERT_AT(207, width > 0 && height > 0);
    const int m = std::min(width, height);
    const int depth = static_cast<int>(std::log(float(m) * 0.1f / std::log(3.0f)));
    return depth < 0 ? 0 : depth;
}

void calculate_quant(float precision, std::size_t depth, std::vector<float>& q) {
    const float p = precision > 100.0f ? 100.0f : precision < 0.01f ? 0.01f : precision;
    q.resize(depth + 1);
    q[depth] = 100.0f / p;
    for (std::size_t k = depth; k-- > 0;) {
        const float t = 3.0f * q[k + 1];
        q[k] = t > QUANT_MAX ? QUANT_MAX : t;
    }
}

void quant_mini(const _vav_image_t& coarsest, _quant_image_t& out, float q) {
    out.recreate(coarsest.get_width(), coarsest.get_height());
    const svrx_b2llv to_B(brightness_factor(q));
    const svrx_ef2llv to_ef(q);
    const float max_ef = color::get_max_ef();
    const std::int64_t n = out.pixel_count();
    const float* b = coarsest.component(0);
    const float* e = coarsest.component(1);
    const float* f = coarsest.component(2);
    for (std::int64_t i = 0; i < n; ++i) {
        out.B()[i] = to_B(std::isnan(b[i]) ? 1000.0f : b[i]);
        out.e()[i] = to_ef(std::isnan(e[i]) ? max_ef : e[i]);
        out.f()[i] = to_ef(std::isnan(f[i]) ? max_ef : f[i]);
    }
}

void reconstruct_mini(const _quant_image_t& quant_in, _vav_image_t& recon_out, float q) {
    VOV_ASSERT_AT(143, recon_out.get_width() >= quant_in.get_width());
    VOV_ASSERT_AT(144, recon_out.get_height() >= quant_in.get_height());
    const svrx_llv2b to_b(brightness_factor(q));
    const svrx_llv2ef to_ef(q);
    const std::int64_t n = quant_in.pixel_count();
    float* b = recon_out.component(0);
    float* e = recon_out.component(1);
    float* f = recon_out.component(2);
    for (std::int64_t i = 0; i < n; ++i) {
        b[i] = to_b(quant_in.B()[i]);
        e[i] = to_ef(quant_in.e()[i]);
        f[i] = to_ef(quant_in.f()[i]);
    }
}

void quant(const _vav_image_t& source, const _vav_image_t& prediction, _quant_image_t& out,
           float q, _task_controller& ctl) {
    out.recreate(source.get_width(), source.get_height());
    const int w = out.get_width();
    // One pass a plane, row-parallel: a NaN is reported with its plane's
    // text whichever row finds it.
    _task_controller_tickable ticks(ctl, 3);
    const svrx_b2llv to_B(brightness_factor(q));
    const float* b = source.component(0);
    const float* b_pred = prediction.component(0);
    std::int32_t* B = out.B();
    threads::parallel_for_rows(g_task_controller_dummy, out.get_height(), [=](int y) {
        const std::ptrdiff_t start = std::ptrdiff_t(y) * w;
        for (std::ptrdiff_t i = start; i < start + w; ++i) {
            if (std::isnan(b[i])) nan_found(543, "original b value is NaN");
            if (std::isnan(b_pred[i])) nan_found(548, "predict b value is NaN");
            B[i] = to_B(b[i], b_pred[i]);
        }
    });
    ticks.tick();
    const svrx_ef2llv to_ef(q);
    for (int c = 1; c <= 2; ++c) {
        const float* v = source.component(c);
        const float* v_pred = prediction.component(c);
        std::int16_t* levels = c == 1 ? out.e() : out.f();
        threads::parallel_for_rows(g_task_controller_dummy, out.get_height(), [=](int y) {
            const std::ptrdiff_t start = std::ptrdiff_t(y) * w;
            for (std::ptrdiff_t i = start; i < start + w; ++i) {
                if (std::isnan(v[i])) nan_found(589, "original ef value is NaN");
                if (std::isnan(v_pred[i])) nan_found(594, "predict ef value is NaN");
                levels[i] = to_ef(v[i], v_pred[i]);
            }
        });
        ticks.tick();
    }
}

void reconstruct(const _quant_image_t& quant_in, const _vav_image_t& prediction,
                 _vav_image_t& reconstruction, float q, _task_controller& ctl) {
    VOV_ASSERT_AT(176, reconstruction.get_width() >= quant_in.get_width());
    VOV_ASSERT_AT(177, reconstruction.get_height() >= quant_in.get_height());
    const svrx_llv2b to_b(brightness_factor(q));
    const svrx_llv2ef to_ef(q);
    const int w = quant_in.get_width();
    const std::int32_t* B = quant_in.B();
    const std::int16_t* e = quant_in.e();
    const std::int16_t* f = quant_in.f();
    const float* pb = prediction.component(0);
    const float* pe = prediction.component(1);
    const float* pf = prediction.component(2);
    float* rb = reconstruction.component(0);
    float* re = reconstruction.component(1);
    float* rf = reconstruction.component(2);
    threads::parallel_for_rows(ctl, quant_in.get_height(), [=](int y) {
        const std::ptrdiff_t start = std::ptrdiff_t(y) * w;
        for (std::ptrdiff_t i = start; i < start + w; ++i) {
            rb[i] = to_b(B[i], pb[i]);
            re[i] = to_ef(e[i], pe[i]);
            rf[i] = to_ef(f[i], pf[i]);
        }
    });
}

void reconstruct_upsized(const _quant_image_t& quant_in, const float* const columns[3],
                         int src_width, _vav_image_t& reconstruction, float q,
                         _task_controller& ctl) {
    VOV_ASSERT(reconstruction.get_width() >= quant_in.get_width());
    VOV_ASSERT(reconstruction.get_height() >= quant_in.get_height());
    const svrx_llv2b to_b(brightness_factor(q));
    const svrx_llv2ef to_ef(q);
    const int w = quant_in.get_width();
    const std::int32_t* B = quant_in.B();
    const std::int16_t* e = quant_in.e();
    const std::int16_t* f = quant_in.f();
    const float* cb = columns[0];
    const float* ce = columns[1];
    const float* cf = columns[2];
    float* rb = reconstruction.component(0);
    float* re = reconstruction.component(1);
    float* rf = reconstruction.component(2);
    threads::parallel_for_rows(ctl, quant_in.get_height(), [=](int y) {
        const std::ptrdiff_t start = std::ptrdiff_t(y) * w, line = std::ptrdiff_t(y) * src_width;
        // One plane at a time: each loop reads one level plane and one
        // float plane, which keeps it vectorised.
        _vav_image_t::upsize_line_3x(cb + line, w, rb + start);
        for (std::ptrdiff_t i = start; i < start + w; ++i) rb[i] = to_b(B[i], rb[i]);
        _vav_image_t::upsize_line_3x(ce + line, w, re + start);
        for (std::ptrdiff_t i = start; i < start + w; ++i) re[i] = to_ef(e[i], re[i]);
        _vav_image_t::upsize_line_3x(cf + line, w, rf + start);
        for (std::ptrdiff_t i = start; i < start + w; ++i) rf[i] = to_ef(f[i], rf[i]);
    });
}

void create_quants(const std::vector<_vav_image_t>& pyramid, std::vector<_quant_image_t>& quants,
                   float precision, std::size_t depth, _task_controller& ctl) {
    std::vector<float> q;
    calculate_quant(precision, depth, q);
    quant_mini(pyramid[depth], quants[0], q[0]);
    _vav_image_t R(quants[0].get_width(), quants[0].get_height());
    reconstruct_mini(quants[0], R, q[0]);
    for (std::size_t i = 1; i <= depth; ++i) {
        _task_controller_scaled level_ctl(ctl, int(i - 1), int(depth));
        const _vav_image_t& source = pyramid[depth - i];
        _vav_image_t P(source.get_width(), source.get_height());
        level_ctl.report_progress(0.25f);
        const int sw = (P.get_width() + 2) / 3, sh = (P.get_height() + 2) / 3;
        for (int c = 0; c < 3; ++c) P.upsize_channel_3x(P.component(c), R.component(c), sw, sh);
        level_ctl.report_progress(0.5f);
        _task_controller_scaled quant_ctl(level_ctl, 0.5f, 0.75f);
        quant(source, P, quants[i], q[i], quant_ctl);
        if (i < depth) {
            R.recreate(quants[i].get_width(), quants[i].get_height());
            reconstruct(quants[i], P, R, q[i]);
        }
        level_ctl.report_progress(1.0f);
    }
}

}  // namespace vov::iVav
