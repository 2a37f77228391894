#pragma once
// The full-log brightness scale of the tone operations.
//
// Plane b holds B / B0 up to 1 and ln(B / B0) + 1 above; the tone steps work
// on L = ln(B / B0) + 1 everywhere, so that a linear map of L is a power law
// of brightness on both sides of B0:
//
//   const _full_log scale(image.get_B0());
//   const float L = scale.to(b);          // plane b -> full-log
//   const float b2 = scale.from(L * 0.5f); // back, clamped to 0 .. bmax
//
// All arithmetic is single precision except bmax.

#include <cfloat>
#include <cmath>

namespace vov::transformation {

class _full_log {
public:
    // L of every plane-b value at or below the smallest normal float:
    // ln(2^-126) + 1 in single precision.
    static constexpr float kFloor = -86.3365478515625f;

    explicit _full_log(float B0)
        : m_bmax(float(1.0 + std::log(3.4028234663852886e38 / double(B0)))) {}

    // The largest plane-b value an image of this B0 can hold.
    float bmax() const { return m_bmax; }

    static float to(float b) {
        if (b <= FLT_MIN) return kFloor;
        if (b < 1.f) return std::log(b) + 1.f;
        return b;
    }

    // Back to plane b: exp(y - 1) below 1, then within 0 .. bmax (a value
    // that is not a number becomes bmax).
    float from(float y) const {
        if (y < 1.f) y = std::exp(y - 1.f);
        if (!(y < m_bmax)) y = m_bmax;
        if (!(y > 0.f)) y = 0.f;
        return y;
    }

private:
    float m_bmax;
};

}  // namespace vov::transformation
