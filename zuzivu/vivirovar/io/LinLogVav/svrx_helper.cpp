#include "vivirovar/io/LinLogVav/svrx_helper.h"

#include <atomic>
#include <cmath>
#include <memory>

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

namespace {

// The NaNs a quantisation met, by plane kind and side.
struct _nan_seen {
    std::atomic<bool> b_source{false}, b_prediction{false};
    std::atomic<bool> ef_source{false}, ef_prediction{false};

    // Raises the error a plane-by-plane pass would meet first: brightness
    // before chroma, within a value the source before the prediction.
    void raise() const {
        if (b_source) nan_found(543, "original b value is NaN");
        if (b_prediction) nan_found(548, "predict b value is NaN");
        if (ef_source) nan_found(589, "original ef value is NaN");
        if (ef_prediction) nan_found(594, "predict ef value is NaN");
    }
};

bool any_nan(const float* v, int n) {
    int nan = 0;  // an int, not a bool, so that the loop vectorises
    for (int x = 0; x < n; ++x) nan |= int(v[x] != v[x]);
    return nan != 0;
}

// One row of residual levels from the rows of the source's and the
// prediction's planes. NaNs are only noted (their levels are meaningless).
void quant_row(const float* const source[3], const float* const prediction[3], std::int32_t* B,
               std::int16_t* e, std::int16_t* f, int w, const svrx_b2llv& to_B,
               const svrx_ef2llv& to_ef, _nan_seen& nan) {
    if (any_nan(source[0], w)) nan.b_source = true;
    if (any_nan(prediction[0], w)) nan.b_prediction = true;
    for (int c = 1; c <= 2; ++c) {
        if (any_nan(source[c], w)) nan.ef_source = true;
        if (any_nan(prediction[c], w)) nan.ef_prediction = true;
    }
    for (int x = 0; x < w; ++x) B[x] = to_B(source[0][x], prediction[0][x]);
    for (int x = 0; x < w; ++x) e[x] = to_ef(source[1][x], prediction[1][x]);
    for (int x = 0; x < w; ++x) f[x] = to_ef(source[2][x], prediction[2][x]);
}

}  // namespace

void quant(const _vav_image_t& source, const _vav_image_t& prediction, _quant_image_t& out,
           float q, _task_controller& ctl) {
    out.recreate(source.get_width(), source.get_height());
    const int w = out.get_width();
    const svrx_b2llv to_B(brightness_factor(q));
    const svrx_ef2llv to_ef(q);
    _nan_seen nan;
    threads::parallel_for_rows(ctl, out.get_height(), [&](int y) {
        const std::ptrdiff_t start = std::ptrdiff_t(y) * w;
        const float* const s[3] = {source.component(0) + start, source.component(1) + start,
                                   source.component(2) + start};
        const float* const p[3] = {prediction.component(0) + start, prediction.component(1) + start,
                                   prediction.component(2) + start};
        quant_row(s, p, out.B() + start, out.e() + start, out.f() + start, w, to_B, to_ef, nan);
    });
    nan.raise();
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
    // The reconstruction of the level below, which predicts the next one.
    auto R = std::make_unique<_vav_image_t>(quants[0].get_width(), quants[0].get_height());
    reconstruct_mini(quants[0], *R, q[0]);
    for (std::size_t i = 1; i <= depth; ++i) {
        _task_controller_scaled level_ctl(ctl, int(i - 1), int(depth));
        const _vav_image_t& source = pyramid[depth - i];
        const int w = source.get_width(), h = source.get_height();
        const int sw = (w + 2) / 3, sh = (h + 2) / 3;
        // The prediction is upsized in columns first; each row of it is
        // finished in a line buffer where it is used, so that no full-size
        // prediction planes are made.
        std::vector<utils::_autobuf<float>> columns;
        for (int c = 0; c < 3; ++c) {
            columns.emplace_back(std::int64_t(sw) * h);
            source.upsize_columns_3x(columns.back().data(), R->component(c), sw, sh);
        }
        level_ctl.report_progress(0.5f);
        _quant_image_t& out = quants[i];
        out.recreate(w, h);
        const bool last = i == depth;
        auto next = last ? nullptr : std::make_unique<_vav_image_t>(w, h);
        const svrx_b2llv to_B(brightness_factor(q[i]));
        const svrx_ef2llv to_ef(q[i]);
        const svrx_llv2b to_b(brightness_factor(q[i]));
        const svrx_llv2ef to_e(q[i]);
        _nan_seen nan;
        _task_controller_scaled rows_ctl(level_ctl, 0.5f, 1.0f);
        threads::parallel_for_rows(rows_ctl, h, [&, line = std::vector<float>(3 * std::size_t(w))](int y) mutable {
            const std::ptrdiff_t start = std::ptrdiff_t(y) * w;
            for (int c = 0; c < 3; ++c)
                _vav_image_t::upsize_line_3x(columns[std::size_t(c)].data() + std::ptrdiff_t(y) * sw, w,
                                             line.data() + std::size_t(c) * std::size_t(w));
            const float* const p[3] = {line.data(), line.data() + w, line.data() + 2 * w};
            const float* const s[3] = {source.component(0) + start, source.component(1) + start,
                                       source.component(2) + start};
            std::int32_t* B = out.B() + start;
            std::int16_t* e = out.e() + start;
            std::int16_t* f = out.f() + start;
            quant_row(s, p, B, e, f, w, to_B, to_ef, nan);
            if (!next) return;
            float* rb = next->component(0) + start;
            float* re = next->component(1) + start;
            float* rf = next->component(2) + start;
            for (int x = 0; x < w; ++x) rb[x] = to_b(B[x], p[0][x]);
            for (int x = 0; x < w; ++x) re[x] = to_e(e[x], p[1][x]);
            for (int x = 0; x < w; ++x) rf[x] = to_e(f[x], p[2][x]);
        });
        nan.raise();
        if (next) R = std::move(next);
        level_ctl.report_progress(1.0f);
    }
}

}  // namespace vov::iVav
