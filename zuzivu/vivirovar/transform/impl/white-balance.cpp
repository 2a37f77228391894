/*
 * Builds the two white-balance maps and runs them over an image. The locus map lifts a
 * chromaticity (e, f) onto the unit sphere in DEF, turns it so the source direction lands on the
 * target's, and keeps the new (e, f). The Bradford map goes through XYZ, applies the adaptation
 * matrix and returns to brightness and chromaticity. Each entry point builds its matrix once,
 * wraps it in a converter and hands that to the grid code with the mask.
 */
#include "vivirovar/transform/impl/white-balance.h"

#include <cfloat>
#include <cmath>
#include <memory>

#include "vivirovar/cmss/bradford.h"
#include "vivirovar/cmss/elem_matrix3.h"
#include "vivirovar/color.h"
#include "vivirovar/transform/impl/grid.h"

namespace vov::transformation {

namespace {

using utils::linalg::_matrix3;
using utils::linalg::_vector;

_matrix3 identity() { return _matrix3(1.f, 1.f, 1.f); }

// The unit DEF direction of chromaticity (e, f); first component -1 outside
// the unit disk (or for a coordinate that is not a number).
_vector direction(float e, float f) {
    const float q = 1.f - (e * e + f * f);
    // Written as !(q >= 0) so a NaN coordinate is rejected too; e = 0.6, f = 0.8 gives q = 0 and
    // (0, 0.6, 0.8), while e = f = 0.8 gives q = -0.28 and the marker.
    if (!(q >= 0.f)) return _vector{-1.f, -1.f, -1.f};
    return _vector{std::sqrt(q), e, f};
}

_vector cross(const _vector& a, const _vector& b) {
    return _vector{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                   a[0] * b[1] - a[1] * b[0]};
}

// M v, each component summed from 0 in column order.
_vector times(const _matrix3& M, const _vector& v) {
    _vector r(0.f, 3);
    for (int i = 0; i < 3; ++i) {
        float sum = 0.f;
        for (int k = 0; k < 3; ++k) sum += M[i][k] * v[k];
        r[i] = sum;
    }
    return r;
}

class _converter_locus : public grid::_converter_itf<grid::_point_2d> {
public:
    explicit _converter_locus(const _matrix3& M) : m_matrix(M) {}

    grid::_point_2d run(const grid::_point_2d& p) const override {
        const float q = p.e * p.e + p.f * p.f;
        // A point outside the unit disk has no direction and passes unchanged; inside, sqrt(1 - q)
        // puts it on the unit sphere, and that component is dropped after the rotation.
        if (q > 1.f) return p;
        const _vector v = times(m_matrix, _vector{std::sqrt(1.f - q), p.e, p.f});
        return {v[1], v[2]};
    }

private:
    _matrix3 m_matrix;
};

// The XYZ of the Vav colour of brightness 1 and chromaticity (e, f).
color::_XYZ xyz_of(float e, float f) { return color::_XYZ(color::_Vav(1.f, e, f), -1.f); }

class _converter_bradford : public grid::_converter_itf<grid::_point_3d> {
public:
    explicit _converter_bradford(const _matrix3& M) : m_matrix(M) {}

    grid::_point_3d run(const grid::_point_2d& p) const override {
        const color::_XYZ X = xyz_of(p.e, p.f);
        const _vector Y = times(m_matrix, _vector{X.values[0], X.values[1], X.values[2]});
        const color::_Vav V(color::_XYZ(Y[0], Y[1], Y[2]), -1.f);
        // The input brightness is 1, so the first component is the factor the map applies to
        // brightness at this chromaticity.
        return {V.values[0] / 1.f, V.values[1], V.values[2]};
    }

private:
    _matrix3 m_matrix;
};

}  // namespace

_matrix3 wb_locus_matrix(float srce, float srcf, float dste, float dstf) {
    const _vector a = direction(srce, srcf);
    const _vector b = direction(dste, dstf);
    if (a[0] < 0.f || b[0] < 0.f) return identity();
    _vector n = cross(a, b);
    // Both directions are unit vectors, so this length is the sine of their angle; equal
    // directions give 0, and a NaN fails the check below, both ending in the identity.
    const float sin_t = n.length();
    if (!(sin_t >= FLT_MIN)) return identity();
    const float cos_t = std::cos(std::asin(sin_t));
    for (int i = 0; i < 3; ++i) n[i] /= sin_t;
    // n, a and w are orthonormal, and P R P^-1 fixes n and sends a to cos a + sin w, which is b.
    // Example: source (0, 0) and target (0.1, 0) give a = (1, 0, 0), n = (0, 0, 1), w = (0, 1, 0)
    // and sin 0.1, so a goes to (0.995, 0.1, 0).
    const _vector w = cross(n, a);
    const _matrix3 P(n[0], a[0], w[0], n[1], a[1], w[1], n[2], a[2], w[2]);
    const _matrix3 R(1.f, 0.f, 0.f, 0.f, cos_t, -sin_t, 0.f, sin_t, cos_t);
    return _matrix3((P * R) * P.invert());
}

_matrix3 wb_bradford_matrix(float srce, float srcf, float dste, float dstf) {
    const color::_XYZ s = xyz_of(srce, srcf);
    const color::_XYZ d = xyz_of(dste, dstf);
    const std::unique_ptr<cmss::_elem_matrix3_itf> adapt(
        cmss::build_bradford({s.values[0], s.values[1], s.values[2]},
                             {d.values[0], d.values[1], d.values[2]}));
    const cmss::_genmatrix m(*adapt);
    for (float v : m)
        if (!std::isfinite(v)) return identity();
    return _matrix3(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
}

void wb_locus_implementation(image::_internal_image& image, _task_controller& controller,
                             float srce, float srcf, float dste, float dstf,
                             const image::_raster_channel<float>* mask) {
    const _converter_locus converter(wb_locus_matrix(srce, srcf, dste, dstf));
    _ef2ef_grid_converter::run(image, controller, converter, mask);
}

void wb_bradford_implementation(image::_internal_image& image, _task_controller& controller,
                                float srce, float srcf, float dste, float dstf,
                                const image::_raster_channel<float>* mask) {
    const _converter_bradford converter(wb_bradford_matrix(srce, srcf, dste, dstf));
    wb_run_3d(image, controller, converter, mask);
}

}  // namespace vov::transformation
