/*
 * Implements the codec steps that encoder and decoder share: the pyramid depth, each level's
 * quantisation factor, the miniature's quantisation and rebuilding, and row-by-row prediction and
 * residual handling for every finer level. create_quants quantises the miniature and rebuilds it
 * into R. It then goes level by level: it builds _prediction_columns from R, finishes each row of
 * the prediction, quantises that row's residual against the source, and rebuilds the row into the
 * buffer that becomes the next R. The decoder repeats the same steps with reconstruct_mini and
 * reconstruct_upsized, so both sides predict from identical values. Any NaNs found in parallel
 * rows are only recorded, and raise_nan reports them once the level is done.
 */
#include "vivirovar/io/LinLogVav/svrx_helper.h"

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
    // Worked numbers: a shorter side of 1000 gives ln(100 / 1.0986) ≈ 4.51, so depth 4. A side of
    // 30 gives ln(2.73) ≈ 1.004, so depth 1, while 29 gives ln(2.64) < 1, so 0. The cast truncates
    // toward zero, and very small sides give a negative result that the next line clamps to 0.
    const int depth = static_cast<int>(std::log(float(m) * 0.1f / std::log(3.0f)));
    return depth < 0 ? 0 : depth;
}

void calculate_quant(float precision, std::size_t depth, std::vector<float>& q) {
    // A precision of 1 gives q[depth] = 100; the lowest clamp, 0.01, gives 10000.
    const float p = precision > 100.0f ? 100.0f : precision < 0.01f ? 0.01f : precision;
    q.resize(depth + 1);
    q[depth] = 100.0f / p;
    // Walks k from depth - 1 down to 0; with depth 0 the loop does not run and only q[0] = 100 / p
    // exists. With depth 2 and p = 1 the factors are 900, 300, 100, unless QUANT_MAX caps the
    // coarser ones.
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
    // NaNs are replaced before quantising, so the miniature never raises the NaN errors that the
    // residual levels do.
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
    // Values go into the first n samples of each plane, packed at the miniature's width rather
    // than recon_out's width, which is where _prediction_columns later reads them.
    for (std::int64_t i = 0; i < n; ++i) {
        b[i] = to_b(quant_in.B()[i]);
        e[i] = to_ef(quant_in.e()[i]);
        f[i] = to_ef(quant_in.f()[i]);
    }
}

namespace {

bool any_nan(const float* v, int n) {
    int nan = 0;  // an int, not a bool, so that the loop vectorises
    // v[x] != v[x] holds only for NaN.
    for (int x = 0; x < n; ++x) nan |= int(v[x] != v[x]);
    return nan != 0;
}

}  // namespace

_prediction_columns::_prediction_columns(const _vav_image_t& coarser, int width, int height,
                                         _task_controller& ctl)
    : m_width(width), m_src_width((width + 2) / 3) {
    const int src_height = (height + 2) / 3;
    for (int c = 0; c < 3; ++c) {
        _task_controller_scaled plane_ctl(ctl, c, 3);
        // Each plane stays at the coarse width but takes the full height: the vertical 3x pass
        // happens here, and predict_row does the horizontal one per row.
        m_planes[c] = utils::_autobuf<float>(std::int64_t(m_src_width) * height);
        _vav_image_t::upsize_columns_3x(m_planes[c].data(), coarser.component(c), m_src_width, src_height,
                                        height, plane_ctl);
    }
}

void _prediction_columns::predict_row(int c, int y, float* out) const {
    // Row y of a plane starts y * m_src_width samples in, because the planes are stored at the
    // coarse width.
    _vav_image_t::upsize_line_3x(m_planes[c].data() + std::ptrdiff_t(y) * m_src_width, m_width, out);
}

_residual_rebuild::_residual_rebuild(float q) : m_to_b(brightness_factor(q)), m_to_e(q) {}

void _residual_rebuild::reconstruct(const std::int32_t* B, float* row, int w) const {
    const svrx_llv2b to_b = m_to_b;
    // On entry row holds the prediction, and it is overwritten with the rebuilt value.
    for (int x = 0; x < w; ++x) row[x] = to_b(B[x], row[x]);
}

void _residual_rebuild::reconstruct(const std::int16_t* ef, float* row, int w) const {
    const svrx_llv2ef to_e = m_to_e;
    for (int x = 0; x < w; ++x) row[x] = to_e(ef[x], row[x]);
}

_residual_rows::_residual_rows(float q) : _residual_rebuild(q), m_to_B(brightness_factor(q)), m_to_ef(q) {}

void _residual_rows::quantise(const float* const source[3], const float* const prediction[3],
                              std::int32_t* B, std::int16_t* e, std::int16_t* f, int w) {
    // The NaN flags are set before quantising and only ever go from false to true, so rows on
    // different threads can set them in any order.
    if (any_nan(source[0], w)) m_b_source = true;
    if (any_nan(prediction[0], w)) m_b_prediction = true;
    for (int c = 1; c <= 2; ++c) {
        if (any_nan(source[c], w)) m_ef_source = true;
        if (any_nan(prediction[c], w)) m_ef_prediction = true;
    }
    // Local copies, which no store can reach, keep the loops vectorised.
    const svrx_b2llv to_B = m_to_B;
    const svrx_ef2llv to_ef = m_to_ef;
    for (int x = 0; x < w; ++x) B[x] = to_B(source[0][x], prediction[0][x]);
    for (int x = 0; x < w; ++x) e[x] = to_ef(source[1][x], prediction[1][x]);
    for (int x = 0; x < w; ++x) f[x] = to_ef(source[2][x], prediction[2][x]);
}

void _residual_rows::raise_nan() const {
    // The checks run in a fixed order, so the same error comes out whichever thread saw which NaN
    // first.
    if (m_b_source) nan_found(543, "original b value is NaN");
    if (m_b_prediction) nan_found(548, "predict b value is NaN");
    if (m_ef_source) nan_found(589, "original ef value is NaN");
    if (m_ef_prediction) nan_found(594, "predict ef value is NaN");
}

void reconstruct_upsized(const _quant_image_t& quant_in, const _prediction_columns& columns,
                         _vav_image_t& reconstruction, float q, _task_controller& ctl) {
    VOV_ASSERT(reconstruction.get_width() >= quant_in.get_width());
    VOV_ASSERT(reconstruction.get_height() >= quant_in.get_height());
    const _residual_rebuild residual(q);
    const int w = quant_in.get_width();
    // Rows are independent of one another, and row y is written y * w samples in, packed at the
    // level's width like the miniature.
    threads::parallel_for_rows(ctl, quant_in.get_height(), [&, w](int y) {
        const std::ptrdiff_t start = std::ptrdiff_t(y) * w;
        // One plane at a time, so that each row is still in the cache when
        // it takes its residual.
        float* const rb = reconstruction.component(0) + start;
        columns.predict_row(0, y, rb);
        residual.reconstruct(quant_in.B() + start, rb, w);
        float* const re = reconstruction.component(1) + start;
        columns.predict_row(1, y, re);
        residual.reconstruct(quant_in.e() + start, re, w);
        float* const rf = reconstruction.component(2) + start;
        columns.predict_row(2, y, rf);
        residual.reconstruct(quant_in.f() + start, rf, w);
    });
}

void create_quants(const std::vector<_vav_image_t>& pyramid, std::vector<_quant_image_t>& quants,
                   float precision, std::size_t depth, _task_controller& ctl) {
    std::vector<float> q;
    calculate_quant(precision, depth, q);
    // The coarsest pyramid entry is pyramid[depth], and quantised level i reads pyramid[depth -
    // i].
    quant_mini(pyramid[depth], quants[0], q[0]);
    // The reconstruction of the level below, which predicts the next one.
    auto R = std::make_unique<_vav_image_t>(quants[0].get_width(), quants[0].get_height());
    reconstruct_mini(quants[0], *R, q[0]);
    for (std::size_t i = 1; i <= depth; ++i) {
        _task_controller_scaled level_ctl(ctl, int(i - 1), int(depth));
        const _vav_image_t& source = pyramid[depth - i];
        const int w = source.get_width(), h = source.get_height();
        _task_controller_scaled columns_ctl(level_ctl, 0.f, 0.5f);
        const _prediction_columns columns(*R, w, h, columns_ctl);
        _quant_image_t& out = quants[i];
        out.recreate(w, h);
        // Each row of the prediction is finished in the next level's
        // reconstruction, which it then becomes (in a line buffer for the
        // full size, which predicts nothing).
        auto next = i == depth ? nullptr : std::make_unique<_vav_image_t>(w, h);
        _residual_rows residual(q[i]);
        _task_controller_scaled rows_ctl(level_ctl, 0.5f, 1.0f);
        threads::parallel_for_rows(rows_ctl, h, [&, line = std::vector<float>()](int y) mutable {
            const std::ptrdiff_t start = std::ptrdiff_t(y) * w;
            // line is sized the first time a row needs it and reused by later rows of the same
            // task.
            if (!next && line.empty()) line.resize(3 * std::size_t(w));
            float* const p[3] = {next ? next->component(0) + start : line.data(),
                                 next ? next->component(1) + start : line.data() + w,
                                 next ? next->component(2) + start : line.data() + 2 * w};
            for (int c = 0; c < 3; ++c) columns.predict_row(c, y, p[c]);
            const float* const s[3] = {source.component(0) + start, source.component(1) + start,
                                       source.component(2) + start};
            std::int32_t* B = out.B() + start;
            std::int16_t* e = out.e() + start;
            std::int16_t* f = out.f() + start;
            residual.quantise(s, p, B, e, f, w);
            // The full size predicts no further level, so its rebuild is skipped.
            if (!next) return;
            residual.reconstruct(B, p[0], w);
            residual.reconstruct(e, p[1], w);
            residual.reconstruct(f, p[2], w);
        });
        // The error is raised only after every row has run, so the report does not depend on how
        // the rows were scheduled.
        residual.raise_nan();
        // The rebuilt level becomes the source of the next level's prediction columns, and the
        // previous R is released.
        if (next) R = std::move(next);
        level_ctl.report_progress(1.0f);
    }
}

}  // namespace vov::iVav
