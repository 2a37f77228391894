#pragma once
// Chain builders for the colour spaces that need no profile: CIE XYZ, linear
// RGB given by its primaries and sRGB (encoded or linear), with the fixed
// matrices between XYZ and the internal DEF space.
//
// A builder returns new elements, in running order, that carry values from
// the space's own state to the target state; the caller takes them over
// (normally a _transformation, which then optimises them). States: 0 device
// encoding, 1 linear device values, 2 the internal DEF form.
//
//   from -> to   xyz          rgb          srgb
//   0 -> 1       -            -            curves
//   0 -> 2       XYZ2DEF      M, XYZ2DEF   curves, P, XYZ2DEF
//   1 -> 2       XYZ2DEF      M, XYZ2DEF   P, XYZ2DEF
//   2 -> 1       DEF2XYZ      DEF2XYZ, M^-1  DEF2XYZ, P^-1
//   2 -> 0       DEF2XYZ      DEF2XYZ, M^-1  DEF2XYZ, P^-1, [Render_RGB], curves^-1
//   1 -> 0       -            -            [Render_RGB], curves^-1
//
// M is the space's RGB-to-XYZ matrix, P the sRGB primaries matrix; the
// curves are the sRGB tone curve (identity for linear sRGB); Render_RGB is
// added only for encoded sRGB when allow_rgb_rendering is true, so values
// above 1 are rendered just before they are encoded. XYZ values are taken as
// absolute: no chromatic adaptation (build_bradford in bradford.h does that
// where a white must be moved). The rendering intent is not read.
//
// An RGB matrix that is not finite or is (nearly) singular is refused with
// _brxerror_runtime "Colour-space matrix is singular or not finite".

#include "vivirovar/cmss/rendering_intent.h"
#include "vivirovar/cmss/transformation_op.h"
#include "vivirovar/colorspace.h"

namespace vov::cmss {

struct _create_transform {
    // XYZ -> DEF and DEF -> XYZ, row by row, applied to a column.
    static const float XYZ2DEF[9];
    static const float DEF2XYZ[9];

    static _transop_vect xyz(_rendering_intent intent, const color::_colorspace_XYZ& space,
                             color::_colorspace::_state target, bool allow_rgb_rendering);
    static _transop_vect rgb(_rendering_intent intent, const color::_colorspace_RGB& space,
                             color::_colorspace::_state target, bool allow_rgb_rendering);
    static _transop_vect srgb(_rendering_intent intent, const color::_colorspace_sRGB& space,
                              color::_colorspace::_state target, bool allow_rgb_rendering);
};

}  // namespace vov::cmss
