#pragma once
// Bradford chromatic adaptation between two whites.
//
//   std::unique_ptr<_elem_matrix3_itf> adapt(build_bradford(media_white, d50));
//   const _xyz seen_under_d50 = adapt->mult(colour);
//
// The matrix is B^-1 * diag(cone(dst) / cone(src)) * B, with B the Bradford
// cone-response matrix; it carries XYZ colours seen under the source white
// to XYZ seen under the target white (the source white onto the target).

#include "vivirovar/cmss/transformation_op.h"

namespace vov::cmss {

// The Bradford cone-response matrix, row by row (rho, gamma, beta).
extern const float BRADFORD[9];

// A new Matrix3 element, owned by the caller, adapting from `src` to `dst`.
_elem_matrix3_itf* build_bradford(const _xyz& src, const _xyz& dst);

}  // namespace vov::cmss
