#pragma once
// Device convertors: one profile model of an ICC profile as pipeline
// elements.
//
// An ICC chain passes three stages on the device side of the PCS:
//   device encoding (state 0) -> linear device values (state 1) -> PCS (XYZ
//   or Lab, in the Lab line encoding of transformation_op.h).
// A convertor makes the elements between them for one model: a table tag
// (lut8/lut16, or the version 4 "mAB "/"mBA " types), the matrix/TRC model,
// or the monochrome "kTRC" model. The ICC builders add everything beyond the
// PCS.
//
//   _TRC_convertor_dev2def conv(curves, columns);
//   _transop_vect lin = conv.build_linearization();   // state 0 -> 1
//   _transop_vect pcs = conv.build_conversion();      // state 1 -> PCS
//
// Each build call returns new elements in running order; the caller owns
// them. Errors of the element factories (and of inverting curves or
// matrices) pass through; curves whose tables, as built, hold Inf or NaN
// are refused: _brxerror_runtime "Bad profile: tone curve gives infinite or
// undefined values".

#include <memory>

#include "vivirovar/cmss/elem_mdcurves.h"
#include "vivirovar/cmss/icc_profile.h"
#include "vivirovar/cmss/transformation_op.h"

namespace vov::cmss {

// Whether every curve of a set leaves its values unchanged (see
// is_identity_curve).
bool is_identity_curves(const std::vector<_1dcurve>& curves);

// Scale between a tag's 0..1 values and XYZ for an XYZ PCS: 65535/32768.
inline constexpr float G_PCS_XYZ_SCALE = 65535.0f / 32768.0f;
// Scale between the 8-bit and the 16-bit PCS ranges of lut8 tags: 256/257.
inline constexpr float G_LUT8_PCS_SCALE = 256.0f / 257.0f;

// Device values towards the PCS.
class _convertor_dev2def {
public:
    virtual ~_convertor_dev2def();
    // Device encoding to linear device values.
    virtual _transop_vect build_linearization() const = 0;
    // Linear device values to PCS values.
    virtual _transop_vect build_conversion() const = 0;
};

// PCS values towards the device.
class _convertor_def2dev {
public:
    virtual ~_convertor_def2dev();
    // Linear device values to device encoding.
    virtual _transop_vect build_delinearization() const = 0;
    // PCS values to linear device values.
    virtual _transop_vect build_conversion() const = 0;
    // Whether the values between the two steps are linear RGB on which
    // highlights may be rendered (Render_RGB).
    virtual bool support_rgb_rendering() const = 0;
};

// A table tag towards the PCS. Exactly one of lut2 ("mft1", "mft2") and
// lutAB ("mAB ") is set.
class _LUT_convertor_dev2def : public _convertor_dev2def {
public:
    // pcs: 1 XYZ, 2 Lab. The record is copied.
    _LUT_convertor_dev2def(int pcs, const _type_mdlut2& lut);
    _LUT_convertor_dev2def(int pcs, const _type_lutAB& lut);

    // Empty: the table does all its work in the conversion step.
    _transop_vect build_linearization() const override;
    _transop_vect build_conversion() const override;

    int pcs;
    std::unique_ptr<_type_mdlut2> lut2;
    std::unique_ptr<_type_lutAB> lutAB;
};

// A table tag towards the device ("mft1", "mft2" or "mBA ").
class _LUT_convertor_def2dev : public _convertor_def2dev {
public:
    _LUT_convertor_def2dev(int pcs, const _type_mdlut2& lut);
    _LUT_convertor_def2dev(int pcs, const _type_lutAB& lut);

    _transop_vect build_delinearization() const override;
    _transop_vect build_conversion() const override;
    bool support_rgb_rendering() const override { return rgb_rendering; }

    int pcs;
    // A table without a colour table (and, for "mBA ", three identity B
    // curves): its matrix moves into the conversion step so that linear RGB
    // lies between the two steps.
    bool rgb_rendering = false;
    std::unique_ptr<_type_mdlut2> lut2;
    std::unique_ptr<_type_lutAB> lutAB;
};

// The matrix/TRC model towards the PCS (always XYZ).
class _TRC_convertor_dev2def : public _convertor_dev2def {
public:
    // Curves red, green, blue; columns rXYZ, gXYZ, bXYZ.
    _TRC_convertor_dev2def(const _mdcurve& curves, const _xyz& red, const _xyz& green,
                           const _xyz& blue);

    // The three curves, none when all are identity.
    _transop_vect build_linearization() const override;
    // The matrix whose columns are the colorants.
    _transop_vect build_conversion() const override;

    _mdcurve curves;
    _xyz columns[3];
};

class _TRC_convertor_def2dev : public _convertor_def2dev {
public:
    _TRC_convertor_def2dev(const _mdcurve& curves, const _xyz& red, const _xyz& green,
                           const _xyz& blue);

    // The curves inverted, none when all are identity.
    _transop_vect build_delinearization() const override;
    // The colorant matrix inverted.
    _transop_vect build_conversion() const override;
    bool support_rgb_rendering() const override { return true; }

    _mdcurve curves;
    _xyz columns[3];
};

// The monochrome model towards the PCS.
class _mono_TRC_convertor_dev2def : public _convertor_dev2def {
public:
    _mono_TRC_convertor_dev2def(const _1dcurve& curve, const _xyz& pcs_white, int pcs);

    _transop_vect build_linearization() const override;
    // Gray2XYZ with the PCS white for an XYZ PCS, Gray2Lab otherwise.
    _transop_vect build_conversion() const override;

    _1dcurve curve;
    _xyz pcs_white;
    int pcs;
};

class _mono_TRC_convertor_def2dev : public _convertor_def2dev {
public:
    _mono_TRC_convertor_def2dev(const _1dcurve& curve, const _xyz& pcs_white, int pcs);

    _transop_vect build_delinearization() const override;
    // XYZ2Gray with the PCS white for an XYZ PCS, Lab2Gray otherwise.
    _transop_vect build_conversion() const override;
    bool support_rgb_rendering() const override { return false; }

    _1dcurve curve;
    _xyz pcs_white;
    int pcs;
};

}  // namespace vov::cmss
