#pragma once
// The 3 x 3 matrix element ("Matrix3") of the colour pipeline.
//
// It multiplies the triple in channels 0, 1, 2 of every pixel by its matrix M
// (no offset) and leaves the other channels alone. Besides running it can be
// inverted, composed with another matrix element, applied to one colour and
// read back as nine values; it absorbs a neighbouring Scale3 on either side
// and a Matrix3 that follows it (see transformation_op.h):
//
//   std::unique_ptr<_elem_matrix3_itf> m(create_matrix3(rXYZ, gXYZ, bXYZ));
//   m->invert();                        // XYZ -> linear RGB
//   _xyz rgb = m->mult(white);
//
// Factories return a new element owned by the caller.

#include <vector>

#include "vivirovar/cmss/transformation_op.h"

namespace vov::cmss {

// The identity.
_elem_matrix3_itf* create_matrix3();
// Three values: diag(v0, v1, v2); nine values: rows (v0 v1 v2), (v3 v4 v5),
// (v6 v7 v8). Any other count is _brxerror_logic "Values supplied are not for
// diagonal or full matrix".
_elem_matrix3_itf* create_matrix3(const std::vector<float>& v);
// diag(d0, d1, d2).
_elem_matrix3_itf* create_matrix3(float d0, float d1, float d2);
// The three colours as columns.
_elem_matrix3_itf* create_matrix3(const _xyz& c0, const _xyz& c1, const _xyz& c2);
// Nine values row by row; any other count gives the identity.
_elem_matrix3_itf* create_matrix3(const _genmatrix& g);
// Nine values row by row (a constant matrix such as
// _create_transform::XYZ2DEF).
_elem_matrix3_itf* create_matrix3(const float (&m)[9]);

}  // namespace vov::cmss
