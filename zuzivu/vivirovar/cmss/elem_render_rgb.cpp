// Highlight rendering of RGB above the device white.

#include <cmath>

#include "vivirovar/cmss/elem_simple.h"
#include "vivirovar/utils/simd4.h"

namespace vov::cmss {

namespace render_rgb {

using simd::v4sf;

void _elem_render_rgb::run(_cmss_line& line) const {
    float* p = line.data();
    for (std::uint64_t i = 0, n = line.size(); i < n; ++i, p += _cmss_line::CHANNELS) {
        const v4sf x = simd::load4(p);
        float m = x[0] > x[1] ? x[0] : x[1];
        m = m > x[2] ? m : x[2];
        // Only pixels whose largest of channels 0..2 exceeds 1 are rewritten; for x = (4, 2, 1), m
        // = 4 and k = 1/8, so the pixel becomes (1, 0.75, 0.625).
        if (m > 1.0f) {
            const float k = 1.0f / (std::sqrt(m) * m);
            v4sf r = (x - simd::splat(m)) * simd::splat(k) + simd::splat(1.0f);
            // Lane 3 was loaded but is not RGB, so its input value is put back; channels past 3
            // are never read.
            r[3] = x[3];
            simd::store4(p, r);
        }
    }
}

}  // namespace render_rgb

_transformation_op_itf* create_render_rgb() { return new render_rgb::_elem_render_rgb(); }

}  // namespace vov::cmss
