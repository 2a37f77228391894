#pragma once
// The steps of the sVav codec that the encoder and the decoder share: the
// pyramid depth, the quantisation factor of each level, and quantising and
// reconstructing one level.
//
// Quantised level i (0 = the miniature, depth = full size) belongs to
// pyramid level depth - i and uses the factor q[i]:
//
//   std::vector<float> q;
//   calculate_quant(precision, depth, q);     // q[depth] = 100 / precision
//   reconstruct_mini(levels[0], out, q[0]);
//   reconstruct(levels[1], prediction, out, q[1], ctl);
//
// The encoder predicts every level from the reconstruction the decoder will
// make, so both form the same predictions.

#include <cstddef>
#include <vector>

#include "vivirovar/io/LinLogVav/svrx_image.h"
#include "vivirovar/task_controller.h"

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

// The residual levels of source against prediction; a NaN source or
// prediction is a runtime error.
void quant(const _vav_image_t& source, const _vav_image_t& prediction, _quant_image_t& out,
           float q, _task_controller& ctl);

// prediction + the dequantised residual into the first w x h samples of
// the reconstruction's planes, row-parallel with one tick of ctl per row.
void reconstruct(const _quant_image_t& quant_in, const _vav_image_t& prediction,
                 _vav_image_t& reconstruction, float q,
                 _task_controller& ctl = g_task_controller_dummy);

// The same as upsizing each column-upsized plane (columns[c], src_width x
// h, from _vav_image_t::upsize_columns_3x) line by line into a prediction
// and reconstruct() from it, without a full-size prediction: each line is
// upsized into the reconstruction's row, which then takes the residual.
void reconstruct_upsized(const _quant_image_t& quant_in, const float* const columns[3],
                         int src_width, _vav_image_t& reconstruction, float q,
                         _task_controller& ctl = g_task_controller_dummy);

// Quantises the whole pyramid (pyramid[0] full size, pyramid[depth] the
// coarsest) into quants[0 ... depth], which must hold depth + 1 levels.
void create_quants(const std::vector<_vav_image_t>& pyramid, std::vector<_quant_image_t>& quants,
                   float precision, std::size_t depth, _task_controller& ctl);

}  // namespace vov::iVav
