#pragma once
// Four-float vectors for per-pixel loops (the colour pipeline's elements,
// the averaging filters).
//
// A pixel record is 64 bytes on a 16-byte boundary, so channels 0..3 (and
// each following group of four) load as one vector. Lane arithmetic is plain
// IEEE single precision, bit for bit the same as the scalar form.

#include <cstring>

namespace vov::utils::simd {

typedef float v4sf __attribute__((vector_size(16)));
typedef int v4si __attribute__((vector_size(16)));

inline v4sf load4(const float* p) {
    v4sf v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store4(float* p, v4sf v) { std::memcpy(p, &v, sizeof v); }

inline v4sf splat(float x) { return v4sf{x, x, x, x}; }

}  // namespace vov::utils::simd

// The name the colour pipeline and its older callers use.
namespace vov::cmss {
namespace simd = utils::simd;
}  // namespace vov::cmss
