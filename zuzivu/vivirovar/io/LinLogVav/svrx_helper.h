#pragma once
// The steps of the sVav codec that the encoder and the decoder share: the
// pyramid depth, the quantisation factor of each level, the prediction of a
// level from the coarser one and the residual levels of its rows.
//
// Quantised level i (0 = the miniature, depth = full size) belongs to
// pyramid level depth - i and uses the factor q[i]:
//
//   std::vector<float> q;
//   calculate_quant(precision, depth, q);     // q[depth] = 100 / precision
//   reconstruct_mini(levels[0], out, q[0]);
//   const _prediction_columns columns(out, w, h);   // from level 0's values
//   reconstruct_upsized(levels[1], columns, out, q[1], ctl);
//
// The encoder predicts every level from the reconstruction the decoder will
// make, through the same row forms, so both form the same predictions.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vivirovar/io/LinLogVav/svrx_image.h"
#include "vivirovar/task_controller.h"
#include "zuzivu/utils/autobuf.h"

namespace vov::iVav {

// Number of residual levels of an image: trunc(ln(m * 0.1 / ln 3)) in
// single precision, m the shorter side, 0 at least. Sides below 30 give 0.
int get_depth(int width, int height);

// depth + 1 factors: q[depth] = 100 / p with p clamped to [0.01, 100], each
// coarser level three times the next finer one, up to QUANT_MAX.
void calculate_quant(float precision, std::size_t depth, std::vector<float>& q);

// The miniature's levels (a NaN b counts as 1000, a NaN e or f as 0.96).
void quant_mini(const _vav_image_t& coarsest, _quant_image_t& out, float q);

// The miniature's values into the first w x h samples of out's planes.
void reconstruct_mini(const _quant_image_t& quant_in, _vav_image_t& recon_out, float q);

// The column pass of a level's prediction: the coarser level's values
// ((width + 2) / 3 x (height + 2) / 3 samples, both at least 2, in the
// first samples of each plane of coarser) upsized to the level's height,
// from which each row of the prediction is finished where it is used, so
// that no full-size prediction is made.
class _prediction_columns {
public:
    // One plane after another, each a third of ctl (one tick per row).
    _prediction_columns(const _vav_image_t& coarser, int width, int height,
                        _task_controller& ctl = g_task_controller_dummy);

    // Row y of the prediction's plane c into out (width samples).
    void predict_row(int c, int y, float* out) const;

private:
    int m_width;
    int m_src_width;
    utils::_autobuf<float> m_planes[3];
};

// The rows of one level with quantisation factor q rebuilt from their
// residual levels, as the decoder does.
class _residual_rebuild {
public:
    explicit _residual_rebuild(float q);

    // A row of one plane (holding its prediction) + the dequantised
    // levels, in place: brightness from B, e or f from their levels.
    void reconstruct(const std::int32_t* B, float* row, int w) const;
    void reconstruct(const std::int16_t* ef, float* row, int w) const;

private:
    svrx_llv2b m_to_b;
    svrx_llv2ef m_to_e;
};

// The same rows as the encoder makes them: residual levels from a source
// and its prediction, and the values rebuilt from them.
class _residual_rows : public _residual_rebuild {
public:
    explicit _residual_rows(float q);

    // Levels of w samples of the source's and the prediction's plane rows.
    // NaNs are only noted (their levels are meaningless) for raise_nan();
    // rows may be quantised on several threads at once.
    void quantise(const float* const source[3], const float* const prediction[3], std::int32_t* B,
                  std::int16_t* e, std::int16_t* f, int w);
    // The runtime error of the first NaN a plane-by-plane pass would meet:
    // brightness before chroma, within a value the source before the
    // prediction; nothing when none was met.
    void raise_nan() const;

private:
    svrx_b2llv m_to_B;
    svrx_ef2llv m_to_ef;
    std::atomic<bool> m_b_source{false}, m_b_prediction{false};
    std::atomic<bool> m_ef_source{false}, m_ef_prediction{false};
};

// The level rebuilt into the first w x h samples of the reconstruction's
// planes, row-parallel with one tick of ctl per row: each row of the
// prediction is finished from its columns and takes the residual.
void reconstruct_upsized(const _quant_image_t& quant_in, const _prediction_columns& columns,
                         _vav_image_t& reconstruction, float q,
                         _task_controller& ctl = g_task_controller_dummy);

// Quantises the whole pyramid (pyramid[0] full size, pyramid[depth] the
// coarsest) into quants[0 ... depth], which must hold depth + 1 levels.
void create_quants(const std::vector<_vav_image_t>& pyramid, std::vector<_quant_image_t>& quants,
                   float precision, std::size_t depth, _task_controller& ctl);

}  // namespace vov::iVav
