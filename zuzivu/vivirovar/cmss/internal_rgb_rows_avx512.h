#pragma once
// The one-pass kernel of internal_rgb_rows.h on sixteen pixels at a time,
// for processors with utils::cpu_has_avx512(): the same arithmetic lane for
// lane, the sample tables read by gathers, the samples interleaved in
// registers and stored a group at a time.

#include "vivirovar/color.h"

namespace vov::cmss::rgb_rows_avx512 {

using Matrix = float[3][3];

// Pixels [0, n) of the planes b, e and f through the matrix m (rows), the
// rendering when render is set, then channel c of linear value x as
// tables[c * 65536 + elem_mdcurves::table_index(x)]; three samples a pixel.
void run(const Matrix& m, bool render, const color::_b2B& decode, const float* b, const float* e, const float* f,
         int n, unsigned char* out, const unsigned char* tables);
void run(const Matrix& m, bool render, const color::_b2B& decode, const float* b, const float* e, const float* f,
         int n, unsigned short* out, const unsigned short* tables);
// The linear values themselves.
void run(const Matrix& m, bool render, const color::_b2B& decode, const float* b, const float* e, const float* f,
         int n, float* out);

}  // namespace vov::cmss::rgb_rows_avx512
