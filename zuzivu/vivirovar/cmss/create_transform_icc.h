#pragma once
// Chains between the device side of an ICC profile and the internal DEF
// form.
//
// _create_transform::icc (create_transform.h) builds them for an ICC colour
// space; the pieces below do the work and are usable on their own:
//
//   _transop_vect to_def = build_icc_DEV2DEF(RI_PERCEPTUAL, profile_bytes, 0, 2, false);
//   _transop_vect to_dev = build_icc_DEF2DEV(RI_PERCEPTUAL, profile_bytes, 2, 0, true);
//
// Towards DEF a chain runs: [CMY(K) subtraction], the device curves (state 0
// to 1), the profile's table or matrix (state 1 to the PCS), Lab decoding or
// the XYZ clamp, the version 4 black point (perceptual and saturation
// tables of version 4 profiles; the matrix/TRC and grey models keep their
// black at 0), the white point, XYZ2DEF. Towards the
// device the same steps run backwards, with Render_RGB on linear RGB before
// the device curves when allowed. The white point maps the PCS white onto
// D65 (neutral in DEF) for every intent but absolute colorimetry, which
// keeps the media white's cast. Which profile model is used is decided by
// _tags_selector (tags_selector.h).
//
// Errors (_brxerror_runtime): the profile reader's; "Incorrect use of
// Matrix/TRC model" (matrix/TRC tags on a profile without three channels);
// "Incorrect use of monochrome TRC model" ("kTRC" on a profile without one
// channel); "Can't find suitable conversion tags"; and profiles whose data
// would only give Inf or NaN: "Bad profile: zero or collinear colorants",
// "Bad profile: zero or invalid white point", "Bad profile: channel
// counts of tag '<tag>' do not match the profile" for a table whose channels
// do not fit the data space or the PCS, and "Bad profile: tone curve gives
// infinite or undefined values" for a curve that, as the chain runs it
// (forwards, or inverted towards the device), yields Inf or NaN on [0, 1].
//
// Builds with VOV_PLUGIN_BUILD defined (the plug-in) apply no version 4
// black point and add Render_RGB only to the matrix/TRC model; their reader
// knows no "mAB "/"mBA " tables.

#include <string>

#include "vivirovar/cmss/rendering_intent.h"
#include "vivirovar/cmss/transformation_op.h"

namespace vov::cmss {

// D65, onto which the PCS white is adapted for every intent but 3.
extern const _xyz D65;
// The PCS black point of version 4 perceptual and saturation tables.
extern const _xyz V4_RELATIVEBLACKPOINT;

// [Lab2RelXYZ, Scale3(white)]: the Lab line encoding to XYZ.
_transop_vect build_lab2xyz(const _xyz& white);
// [Scale3(1 / white), RelXYZ2Lab]: XYZ to the Lab line encoding.
_transop_vect build_xyz2lab(const _xyz& white);
// A new Matrix3, owned by the caller: m followed by the per-component scale
// that carries m * w_from exactly onto w_to. A white that m takes to a zero
// or non-finite component is refused ("Bad profile: zero or invalid white
// point").
_elem_matrix3_itf* build_xyz2mediarelative(const _genmatrix& m, const _xyz& w_to,
                                           const _xyz& w_from);

// The elements from state `source` towards the larger state `target`
// (device values towards DEF) of the profile given by its bytes.
_transop_vect build_icc_DEV2DEF(_rendering_intent intent, const std::string& profile, int source,
                                int target, bool allow_rgb_rendering);
// The elements from state `source` towards the smaller or equal state
// `target` (DEF towards device values); equal states give no elements but
// still parse the profile and choose its tags.
_transop_vect build_icc_DEF2DEV(_rendering_intent intent, const std::string& profile, int source,
                                int target, bool allow_rgb_rendering);

}  // namespace vov::cmss
