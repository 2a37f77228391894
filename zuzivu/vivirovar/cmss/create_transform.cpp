/*
 * Each builder turns the space's state and the target into integers and compares them, so the
 * direction of travel follows from 0 < 1 < 2. Elements are appended in running order to a
 * _transop_holder, which hands them over on release. The downward direction reuses the upward
 * elements, inverted in place, in reverse order. RGB matrices come from the space's data, so they
 * are checked before use; the XYZ and sRGB matrices are fixed.
 */
#include "vivirovar/cmss/create_transform.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "vivirovar/cmss/cmss_errors.h"
#include "vivirovar/cmss/elem_matrix3.h"
#include "vivirovar/cmss/elem_mdcurves.h"
#include "vivirovar/cmss/elem_simple.h"
#include "vivirovar/cmss/transop_holder.h"

namespace vov::cmss {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/cmss/create_transform";
// The where-text line pinned for the singular-matrix refusal; it stays the same however this
// file's lines move.
constexpr int kLineBadMatrix = 60;

using _owned = std::unique_ptr<_transformation_op_itf>;

int state_of(const color::_colorspace& space) { return static_cast<int>(space.get_state()); }

// A matrix read from a colour space's data must describe a usable space:
// finite entries and pivots clear of zero (Gauss elimination with partial
// pivoting in double precision, relative to the largest entry).
void check_matrix(const std::vector<float>& m) {
    bool usable = m.size() == 9;
    double a[3][3] = {};
    double largest = 0.0;
    for (std::size_t k = 0; usable && k < 9; ++k) {
        if (!std::isfinite(m[k])) usable = false;
        a[k / 3][k % 3] = m[k];
        largest = std::fmax(largest, std::fabs(double(m[k])));
    }
    // The zero test is relative to the matrix's scale: with a largest entry of 0.95, any pivot at
    // or below 9.5e-7 counts as zero.
    const double tiny = largest * 1e-6;
    for (int col = 0; usable && col < 3; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 3; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        // Written as a negated comparison so that an all-zero matrix is refused: there largest is
        // 0, tiny is 0, and a pivot of 0 is not above it.
        if (!(std::fabs(a[pivot][col]) > tiny)) {
            usable = false;
            break;
        }
        // Partial pivoting swaps the row with the largest remaining entry into place, which keeps
        // the division below clear of small pivots.
        std::swap(a[col], a[pivot]);
        for (int r = col + 1; r < 3; ++r) {
            const double f = a[r][col] / a[col][col];
            for (int k = col; k < 3; ++k) a[r][k] -= f * a[col][k];
        }
    }
    if (!usable)
        cmss_fail(kSource, kLineBadMatrix, cmss_tr("Colour-space matrix is singular or not finite"));
}

// The sRGB tone curve (encoded -> linear) or, for linear sRGB, the identity.
_1dcurve srgb_curve(bool nonlinear) {
    if (!nonlinear) return _1dcurve{};  // identity
    // The standard sRGB decoding curve: a power segment with exponent 2.4 above 0.04045 and a
    // linear segment with slope 1/12.92 below it.
    return _1dcurve::parametric(2.4f, 1.0f / 1.055f, 0.055f / 1.055f, 0.0f, 1.0f / 12.92f, 0.0f,
                                0.04045f);
}

}  // namespace

const float _create_transform::XYZ2DEF[9] = {
    0.205306172f,  0.712507367f, 0.467030764f,   //
    1.8536675f,    -1.27965927f, -0.442858607f,  //
    -0.365451038f, 1.01199818f,  -0.610424519f,
};

const float _create_transform::DEF2XYZ[9] = {
    0.671159804f, 0.495500088f,  0.154017061f,  //
    0.7061342f,   0.0247611608f, 0.522293389f,  //
    0.768859208f, -0.255597144f, -0.864522398f,
};

// XYZ has no separate encoding, so only a crossing between states 0 or 1 and state 2 adds an
// element; 0 -> 1, 1 -> 0 and same-state requests return an empty chain.
_transop_vect _create_transform::xyz(_rendering_intent, const color::_colorspace_XYZ& space,
                                     color::_colorspace::_state target, bool) {
    const int s = state_of(space);
    const int t = static_cast<int>(target);
    _transop_holder chain;
    if (s <= 1 && t >= 2)
        chain.add(create_matrix3(XYZ2DEF));
    else if (s >= 2 && t <= 1)
        chain.add(create_matrix3(DEF2XYZ));
    return chain.release();
}

_transop_vect _create_transform::rgb(_rendering_intent, const color::_colorspace_RGB& space,
                                     color::_colorspace::_state target, bool) {
    const int s = state_of(space);
    const int t = static_cast<int>(target);
    _transop_holder chain;
    if ((s <= 1 && t >= 2) || (s >= 2 && t <= 1)) {
        const std::vector<float> rgb2xyz = space.get_XYZ();
        check_matrix(rgb2xyz);
        _owned m(create_matrix3(rgb2xyz));
        if (s <= 1) {
            chain.add(std::move(m));
            chain.add(create_matrix3(XYZ2DEF));
        } else {
            // The matrix is inverted before it joins the chain, and it goes after DEF2XYZ because
            // DEF values must reach XYZ first.
            static_cast<_elem_matrix3_itf&>(*m).invert();
            chain.add(create_matrix3(DEF2XYZ));
            chain.add(std::move(m));
        }
    }
    return chain.release();
}

_transop_vect _create_transform::srgb(_rendering_intent, const color::_colorspace_sRGB& space,
                                      color::_colorspace::_state target, bool allow_rgb_rendering) {
    const int s = state_of(space);
    const int t = static_cast<int>(target);
    const bool nonlinear = space.is_nonlinear();

    // Both elements are built before the direction is known; any that are not added are freed when
    // their unique_ptrs leave scope.
    const _mdcurve trc(3, srgb_curve(nonlinear));
    std::unique_ptr<elem_mdcurves::_elem_mdcurve> curves(create_mdcurves(trc));
    std::unique_ptr<_elem_matrix3_itf> primaries(
        create_matrix3(_xyz{0.412457436f, 0.212673366f, 0.0193339437f},
                       _xyz{0.357575864f, 0.715151727f, 0.119191952f},
                       _xyz{0.180437252f, 0.0721748993f, 0.950302839f}));

    _transop_holder chain;
    // Equal states fall through both branches and return an empty chain.
    if (s < t) {
        if (s <= 0 && t >= 1) chain.add(std::move(curves));
        if (s <= 1 && t >= 2) {
            chain.add(std::move(primaries));
            chain.add(create_matrix3(XYZ2DEF));
        }
    } else if (s > t) {
        if (s >= 2 && t <= 1) {
            chain.add(create_matrix3(DEF2XYZ));
            primaries->invert();
            chain.add(std::move(primaries));
        }
        if (s >= 1 && t <= 0) {
            // Render_RGB runs before the inverse curves, so it acts on linear values before they
            // are encoded.
            if (allow_rgb_rendering && nonlinear) chain.add(create_render_rgb());
            curves->invert();
            chain.add(std::move(curves));
        }
    }
    return chain.release();
}

}  // namespace vov::cmss
