/*
 * Turns each decoded profile model (a table tag of lut8/lut16 or "mAB "/"mBA " form, the
 * matrix/TRC model, or the monochrome model) into ordered chains of pipeline elements, one chain
 * per stage on the device side of the PCS. Each build method collects elements in a
 * _transop_holder and returns them through release(), so the caller receives ownership in running
 * order. Tone curves go through curves_of, which builds the table-driven curve element, inverts it
 * for the towards-device direction, and refuses tables holding Inf or NaN. Identity curve sets are
 * dropped by add_unless_identity. Table chains with an XYZ PCS get a G_PCS_XYZ_SCALE step at their
 * PCS end.
 */
#include "vivirovar/cmss/icc_convertors.h"

#include <cmath>

#include "vivirovar/cmss/cmss_errors.h"
#include "vivirovar/cmss/elem_matrix3.h"
#include "vivirovar/cmss/elem_mdlut.h"
#include "vivirovar/cmss/elem_simple.h"
#include "vivirovar/cmss/transop_holder.h"
#include "vivirovar/colorspace.h"

namespace vov::cmss {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/cmss/icc_convertors";

// Channel curves, inverted on request. The element runs by table look-up,
// so a table holding an infinite or undefined value (a degenerate parametric
// curve, or the inverse of one) would write it into images: such a profile
// is refused.
_transformation_op_itf* curves_of(const std::vector<_1dcurve>& curves, bool inverted = false) {
    // The unique_ptr owns the element while its tables are checked, so it is freed when a bad
    // value makes VOV_CMSS_FAIL raise its error.
    std::unique_ptr<elem_mdcurves::_elem_mdcurve> e(create_mdcurves(curves));
    // The inversion happens before the scan, so the inverse tables are what gets tested; a curve
    // whose forward table is finite but whose inverse is not is refused as well.
    if (inverted) e->invert();
    for (std::size_t i = 0; i < e->curve_count(); ++i)
        for (float v : e->curve(i).table())
            if (!std::isfinite(v))
                VOV_CMSS_FAIL(cmss_tr("Bad profile: tone curve gives infinite or undefined values"));
    // Ownership passes to the caller, here always a _transop_holder via add.
    return e.release();
}

// Curves left out when they are all identity.
void add_unless_identity(_transop_holder& chain, const std::vector<_1dcurve>& curves,
                         bool inverted = false) {
    // An all-identity set would only add per-channel look-ups with no effect, so no element is
    // added; an empty set also counts as identity and adds nothing.
    if (!is_identity_curves(curves)) chain.add(curves_of(curves, inverted));
}

// A colour table counts as present only when it holds values; parselut4 leaves values empty when
// the tag has no table offset.
bool has_table(const _lutdata& lut) { return !lut.values.empty(); }

bool xyz_pcs(int pcs) { return pcs == color::_colorspace::SPACE_XYZ; }

}  // namespace

// Returns true for an empty set, so "no curves" is treated like identity curves by every caller.
bool is_identity_curves(const std::vector<_1dcurve>& curves) {
    for (const _1dcurve& c : curves)
        if (!is_identity_curve(c)) return false;
    return true;
}

_convertor_dev2def::~_convertor_dev2def() = default;
_convertor_def2dev::~_convertor_def2dev() = default;

// ---- tables towards the PCS ----

_LUT_convertor_dev2def::_LUT_convertor_dev2def(int pcs_space, const _type_mdlut2& lut)
    : pcs(pcs_space), lut2(std::make_unique<_type_mdlut2>(lut)) {}

_LUT_convertor_dev2def::_LUT_convertor_dev2def(int pcs_space, const _type_lutAB& lut)
    : pcs(pcs_space), lutAB(std::make_unique<_type_lutAB>(lut)) {}

_transop_vect _LUT_convertor_dev2def::build_linearization() const { return {}; }

// For lut8/lut16 the order is matrix, input curves, table, output curves, then for "mft1" the
// G_LUT8_PCS_SCALE step that moves its 8-bit PCS range onto the 16-bit one. For "mAB " each stage
// appears only when the tag holds it: A curves, table, M curves, matrix with offset, B curves.
_transop_vect _LUT_convertor_dev2def::build_conversion() const {
    _transop_holder chain;
    if (lut2) {
        chain.add(create_matrix3(lut2->matrix));
        chain.add(curves_of(lut2->input_curves));
        chain.add(create_mdlut(lut2->lut));
        chain.add(curves_of(lut2->output_curves));
        if (lut2->signature() == "mft1") chain.add(create_scale3(G_LUT8_PCS_SCALE));
    } else if (lutAB) {
        if (!lutAB->a_curves.empty()) chain.add(curves_of(lutAB->a_curves));
        if (has_table(lutAB->lut)) chain.add(create_mdlut(lutAB->lut));
        if (!lutAB->m_curves.empty()) chain.add(curves_of(lutAB->m_curves));
        if (!lutAB->matrix.empty()) {
            chain.add(create_matrix3(lutAB->matrix));
            // The offset goes in only together with the matrix; parselut4 fills both from the same
            // block of twelve numbers.
            chain.add(create_shift3(lutAB->offset));
        }
        if (!lutAB->b_curves.empty()) chain.add(curves_of(lutAB->b_curves));
    }
    // With an XYZ PCS, a tag output of 0.5 becomes 0.5 × 65535/32768 ≈ 0.99998.
    if (xyz_pcs(pcs)) chain.add(create_scale3(G_PCS_XYZ_SCALE));
    return chain.release();
}

// ---- tables towards the device ----

_LUT_convertor_def2dev::_LUT_convertor_def2dev(int pcs_space, const _type_mdlut2& lut)
    : pcs(pcs_space), rgb_rendering(!has_table(lut.lut)),
      lut2(std::make_unique<_type_mdlut2>(lut)) {}

// Rendering is possible only with exactly three B curves, all identity, and no colour table; then
// the matrix and offset can run in build_conversion and linear RGB lies between the two steps.
_LUT_convertor_def2dev::_LUT_convertor_def2dev(int pcs_space, const _type_lutAB& lut)
    : pcs(pcs_space),
      rgb_rendering(lut.b_curves.size() == 3 && is_identity_curves(lut.b_curves) &&
                    !has_table(lut.lut)),
      lutAB(std::make_unique<_type_lutAB>(lut)) {}

// Mirrors the towards-PCS chain from the PCS end, so an XYZ PCS is first divided by
// G_PCS_XYZ_SCALE. The lut2 matrix always runs in this step; the "mBA " matrix and offset run here
// only under rgb_rendering, and build_delinearization leaves them out in that case, so each runs
// once.
_transop_vect _LUT_convertor_def2dev::build_conversion() const {
    _transop_holder chain;
    if (xyz_pcs(pcs)) chain.add(create_scale3(1.0f / G_PCS_XYZ_SCALE));
    if (lut2) {
        chain.add(create_matrix3(lut2->matrix));
    } else if (lutAB && rgb_rendering) {
        if (!lutAB->matrix.empty()) chain.add(create_matrix3(lutAB->matrix));
        if (!lutAB->offset.empty()) chain.add(create_shift3(lutAB->offset));
    }
    return chain.release();
}

// For lut8/lut16: input curves, the 8-bit rescale for "mft1", the table, output curves; the matrix
// already ran in build_conversion.
_transop_vect _LUT_convertor_def2dev::build_delinearization() const {
    _transop_holder chain;
    if (lut2) {
        add_unless_identity(chain, lut2->input_curves);
        if (lut2->signature() == "mft1") chain.add(create_scale3(1.0f / G_LUT8_PCS_SCALE));
        chain.add(create_mdlut(lut2->lut));
        add_unless_identity(chain, lut2->output_curves);
    } else if (lutAB) {
        // The ICC order: B curves, matrix and offset, M curves, table, A curves.
        if (!rgb_rendering) {
            add_unless_identity(chain, lutAB->b_curves);
            if (!lutAB->matrix.empty()) chain.add(create_matrix3(lutAB->matrix));
            if (!lutAB->offset.empty()) chain.add(create_shift3(lutAB->offset));
        }
        // Under rgb_rendering the B curves are identity and the matrix and offset ran in
        // build_conversion, so only M curves, table and A curves remain.
        add_unless_identity(chain, lutAB->m_curves);
        if (has_table(lutAB->lut)) chain.add(create_mdlut(lutAB->lut));
        add_unless_identity(chain, lutAB->a_curves);
    }
    return chain.release();
}

// ---- matrix/TRC ----

_TRC_convertor_dev2def::_TRC_convertor_dev2def(const _mdcurve& trc, const _xyz& red,
                                               const _xyz& green, const _xyz& blue)
    : curves(trc), columns{red, green, blue} {}

_transop_vect _TRC_convertor_dev2def::build_linearization() const {
    _transop_holder chain;
    add_unless_identity(chain, curves);
    return chain.release();
}

_transop_vect _TRC_convertor_dev2def::build_conversion() const {
    _transop_holder chain;
    // The colorants are the columns, so linear (r, g, b) maps to r·rXYZ + g·gXYZ + b·bXYZ; for
    // example (1, 0, 0) lands exactly on the red colorant.
    chain.add(create_matrix3(columns[0], columns[1], columns[2]));
    return chain.release();
}

_TRC_convertor_def2dev::_TRC_convertor_def2dev(const _mdcurve& trc, const _xyz& red,
                                               const _xyz& green, const _xyz& blue)
    : curves(trc), columns{red, green, blue} {}

_transop_vect _TRC_convertor_def2dev::build_delinearization() const {
    _transop_holder chain;
    // The inverted curves turn linear values back into device encoding; inversion errors and
    // non-finite inverse tables come out of curves_of.
    add_unless_identity(chain, curves, true);
    return chain.release();
}

_transop_vect _TRC_convertor_def2dev::build_conversion() const {
    // Inverted in place before it joins the chain; the unique_ptr frees the element if inversion
    // raises an error.
    std::unique_ptr<_elem_matrix3_itf> m(create_matrix3(columns[0], columns[1], columns[2]));
    m->invert();
    _transop_holder chain;
    chain.add(m.release());
    return chain.release();
}

// ---- monochrome ----

_mono_TRC_convertor_dev2def::_mono_TRC_convertor_dev2def(const _1dcurve& grey,
                                                         const _xyz& white, int pcs_space)
    : curve(grey), pcs_white(white), pcs(pcs_space) {}

_transop_vect _mono_TRC_convertor_dev2def::build_linearization() const {
    _transop_holder chain;
    // The single grey curve is wrapped as a one-channel set so the shared identity test and curve
    // factory apply to it.
    add_unless_identity(chain, _mdcurve{curve});
    return chain.release();
}

_transop_vect _mono_TRC_convertor_dev2def::build_conversion() const {
    _transop_holder chain;
    // pcs_white is used only for an XYZ PCS; the Lab path takes no white.
    chain.add(xyz_pcs(pcs) ? create_gray2xyz(pcs_white) : create_gray2lab());
    return chain.release();
}

_mono_TRC_convertor_def2dev::_mono_TRC_convertor_def2dev(const _1dcurve& grey,
                                                         const _xyz& white, int pcs_space)
    : curve(grey), pcs_white(white), pcs(pcs_space) {}

_transop_vect _mono_TRC_convertor_def2dev::build_delinearization() const {
    _transop_holder chain;
    add_unless_identity(chain, _mdcurve{curve}, true);
    return chain.release();
}

_transop_vect _mono_TRC_convertor_def2dev::build_conversion() const {
    _transop_holder chain;
    chain.add(xyz_pcs(pcs) ? create_xyz2gray(pcs_white) : create_lab2gray());
    return chain.release();
}

}  // namespace vov::cmss
