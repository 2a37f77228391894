#pragma once
// Eight-lane vectors (float and int) for the loops built for AVX2 and
// picked at run time (see cpu_features.h). Functions of other targets take
// them by reference only. Lane arithmetic is plain IEEE single precision, bit for bit the
// same as the scalar form.

namespace vov::utils::simd {

typedef float v8sf __attribute__((vector_size(32)));
typedef int v8si __attribute__((vector_size(32)));

}  // namespace vov::utils::simd
