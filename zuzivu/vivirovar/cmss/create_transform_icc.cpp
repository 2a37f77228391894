#include "vivirovar/cmss/create_transform_icc.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "vivirovar/cmss/bradford.h"
#include "vivirovar/cmss/cmss_errors.h"
#include "vivirovar/cmss/create_transform.h"
#include "vivirovar/cmss/elem_matrix3.h"
#include "vivirovar/cmss/elem_simple.h"
#include "vivirovar/cmss/icc_convertors.h"
#include "vivirovar/cmss/icc_profile.h"
#include "vivirovar/cmss/tags_selector.h"
#include "vivirovar/cmss/transop_holder.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/plugin_build.h"

namespace vov::cmss {

const _xyz D65{0.95047f, 1.0f, 1.08883f};
const _xyz V4_RELATIVEBLACKPOINT{0.003357f, 0.003479f, 0.002869f};

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/cmss/create_transform_icc";

using _space = color::_colorspace::_type;

bool finite(const _genmatrix& m) {
    for (float v : m)
        if (!std::isfinite(v)) return false;
    return true;
}

bool usable_component(float v) { return std::isfinite(v) && v != 0.0f; }

// The profile's data gives a usable chain only when its colorant columns
// span XYZ: three finite columns whose determinant is not negligible next
// to the product of their lengths (the largest it can be).
void check_colorants(const _xyz& r, const _xyz& g, const _xyz& b) {
    const double c[3][3] = {{r.X, g.X, b.X}, {r.Y, g.Y, b.Y}, {r.Z, g.Z, b.Z}};
    const double det = c[0][0] * (c[1][1] * c[2][2] - c[1][2] * c[2][1]) -
                       c[0][1] * (c[1][0] * c[2][2] - c[1][2] * c[2][0]) +
                       c[0][2] * (c[1][0] * c[2][1] - c[1][1] * c[2][0]);
    double lengths = 1.0;
    for (const _xyz* col : {&r, &g, &b})
        lengths *= std::sqrt(double(col->X) * col->X + double(col->Y) * col->Y +
                             double(col->Z) * col->Z);
    if (!std::isfinite(det) || !std::isfinite(lengths) || !(std::fabs(det) > 1e-6 * lengths))
        VOV_CMSS_FAIL(cmss_tr("Bad profile: zero or collinear colorants"));
}

// Channel counts a table must have: the data space's on the device side,
// three on the PCS side. `a2b` tells the direction of the tag.
void check_lut_channels(const std::string& tag, bool a2b, std::uint64_t device,
                        const _type_mdlut2* lut2, const _type_lutAB* lutAB) {
    const std::uint64_t in = a2b ? device : 3;
    const std::uint64_t out = a2b ? 3 : device;
    auto curves_fit = [](const std::vector<_1dcurve>& c, std::uint64_t n) {
        return c.empty() || c.size() == n;
    };
    bool fits = true;
    if (lut2) {
        fits = lut2->lut.n_in == in && lut2->lut.n_out == out &&
               lut2->input_curves.size() == in && lut2->output_curves.size() == out;
    } else if (lutAB) {
        // A curves on the device side, M and B curves on the PCS side; without
        // a colour table the values pass straight from A to M.
        const _lutdata& lut = lutAB->lut;
        const bool table = !lut.values.empty();
        fits = curves_fit(lutAB->a_curves, device) && curves_fit(lutAB->m_curves, 3) &&
               curves_fit(lutAB->b_curves, 3) &&
               (table ? lut.n_in == in && lut.n_out == out : device == 3);
    }
    if (!fits)
        VOV_CMSS_FAIL(
            cmss_format("Bad profile: channel counts of tag ''{0}'' do not match the profile", tag));
}

// The white-point matrix of one intent, carrying the PCS white onto the
// working white (D65, or the media white for absolute colorimetry); the
// caller inverts it for the way into DEF.
std::unique_ptr<_elem_matrix3_itf> white_point(_rendering_intent intent,
                                               const _icc_profile& profile) {
    if (intent == RI_ABSOLUTE_COLORIMETRIC)
        return std::unique_ptr<_elem_matrix3_itf>(
            build_xyz2mediarelative(profile.adaptation, profile.pcs_white, profile.media_white));
    const std::unique_ptr<_elem_matrix3_itf> bradford(build_bradford(D65, profile.pcs_white));
    return std::unique_ptr<_elem_matrix3_itf>(
        build_xyz2mediarelative(static_cast<_genmatrix>(*bradford), profile.pcs_white, D65));
}

// The version 4 black point belongs to the perceptual and saturation
// tables of version 4 profiles, whose PCS black lies at
// V4_RELATIVEBLACKPOINT. The matrix/TRC and grey models have their black at
// 0: the pair would put device black at -k, a negative colour the internal
// image cannot hold (black would come back as dark grey), so they get none.
bool black_point(_rendering_intent intent, const _icc_profile& profile, _use_type_t use) {
    // The plug-in applies no version 4 black point.
    if (g_plugin_build) return false;
    const bool table = use == USE_INTENT_LUT || use == USE_DEFAULT_LUT;
    return table && profile.version > 3 && (intent == RI_PERCEPTUAL || intent == RI_SATURATION);
}

bool subtractive(const _icc_profile& profile) {
    return profile.data_space == _space::SPACE_CMYK || profile.data_space == _space::SPACE_CMY;
}

// What both builders share: the parsed profile, its PCS for this chain and
// the convertor of the selected model.
template <class Convertor>
struct _prepared {
    std::unique_ptr<_icc_profile> profile;
    _use_type_t use = USE_NOTHING;
    _space pcs = _space::SPACE_XYZ;
    std::unique_ptr<Convertor> convertor;
};

template <class Convertor, class LUT, class TRC, class Mono>
_prepared<Convertor> prepare(_transform_direction direction, _rendering_intent intent,
                             const std::string& bytes) {
    _prepared<Convertor> p;
    p.profile = std::make_unique<_icc_profile>(bytes);
    const _icc_profile& profile = *p.profile;
    _use_type_t use = USE_NOTHING;
    std::string lut_tag;
    {
        const _tags_selector selector(direction, intent, profile);
        use = selector.selected();
        if (use == USE_INTENT_LUT || use == USE_DEFAULT_LUT) lut_tag = selector.lut_tag();
    }
    p.use = use;
    p.pcs = profile.pcs;
    // The matrix/TRC model always yields XYZ.
    if (p.pcs == _space::SPACE_LAB && use == USE_MATRIX_TRC) p.pcs = _space::SPACE_XYZ;

    switch (use) {
        case USE_MATRIX_TRC: {
            if (profile.channels != 3) VOV_CMSS_FAIL(cmss_tr("Incorrect use of Matrix/TRC model"));
            const _mdcurve curves = {profile.get_curve("rTRC"), profile.get_curve("gTRC"),
                                     profile.get_curve("bTRC")};
            const _xyz& r = profile.get_xyz("rXYZ");
            const _xyz& g = profile.get_xyz("gXYZ");
            const _xyz& b = profile.get_xyz("bXYZ");
            check_colorants(r, g, b);
            p.convertor = std::make_unique<TRC>(curves, r, g, b);
            break;
        }
        case USE_INTENT_LUT:
        case USE_DEFAULT_LUT: {
            const bool a2b = direction == DIRECTION_DEV2PCS;
            if (profile.have<_type_mdlut2>(lut_tag)) {
                const _type_mdlut2& lut = profile.get<_type_mdlut2>(lut_tag);
                check_lut_channels(lut_tag, a2b, profile.channels, &lut, nullptr);
                p.convertor = std::make_unique<LUT>(p.pcs, lut);
            } else {
                const _type_lutAB& lut = profile.get<_type_lutAB>(lut_tag);
                check_lut_channels(lut_tag, a2b, profile.channels, nullptr, &lut);
                p.convertor = std::make_unique<LUT>(p.pcs, lut);
            }
            break;
        }
        case USE_MONO_TRC:
            if (profile.channels != 1)
                VOV_CMSS_FAIL(cmss_tr("Incorrect use of monochrome TRC model"));
            p.convertor = std::make_unique<Mono>(profile.get_curve("kTRC"), profile.pcs_white, p.pcs);
            break;
        default:
            VOV_CMSS_FAIL(cmss_tr("Can't find suitable conversion tags"));
    }
    return p;
}

}  // namespace

_transop_vect build_lab2xyz(const _xyz& white) {
    _transop_holder chain;
    chain.add(create_lab2relxyz());
    chain.add(create_scale3({white.X, white.Y, white.Z}));
    return chain.release();
}

_transop_vect build_xyz2lab(const _xyz& white) {
    _transop_holder chain;
    chain.add(create_scale3({1.0f / white.X, 1.0f / white.Y, 1.0f / white.Z}));
    chain.add(create_relxyz2lab());
    return chain.release();
}

_elem_matrix3_itf* build_xyz2mediarelative(const _genmatrix& m, const _xyz& w_to,
                                           const _xyz& w_from) {
    const std::unique_ptr<_elem_matrix3_itf> a(create_matrix3(m));
    const _xyz v = a->mult(w_from);
    const _xyz s{w_to.X / v.X, w_to.Y / v.Y, w_to.Z / v.Z};
    if (!usable_component(v.X) || !usable_component(v.Y) || !usable_component(v.Z) ||
        !std::isfinite(s.X) || !std::isfinite(s.Y) || !std::isfinite(s.Z) ||
        !finite(static_cast<_genmatrix>(*a)))
        VOV_CMSS_FAIL(cmss_tr("Bad profile: zero or invalid white point"));
    const std::unique_ptr<_elem_matrix3_itf> d(create_matrix3(s.X, s.Y, s.Z));
    std::unique_ptr<_elem_matrix3_itf> r(create_matrix3());
    r->multby(*d);
    r->multby(*a);
    return r.release();
}

_transop_vect _create_transform::icc(_rendering_intent intent, const color::_colorspace_ICC& space,
                                     color::_colorspace::_state target, bool allow_rgb_rendering) {
    const int source = static_cast<int>(space.get_state());
    const int to = static_cast<int>(target);
    if (source < to)
        return build_icc_DEV2DEF(intent, space.get_profile(), source, to, allow_rgb_rendering);
    return build_icc_DEF2DEV(intent, space.get_profile(), source, to, allow_rgb_rendering);
}

_transop_vect build_icc_DEV2DEF(_rendering_intent intent, const std::string& bytes, int source,
                                int target, bool /*allow_rgb_rendering*/) {
    auto p = prepare<_convertor_dev2def, _LUT_convertor_dev2def, _TRC_convertor_dev2def,
                     _mono_TRC_convertor_dev2def>(DIRECTION_DEV2PCS, intent, bytes);
    const _icc_profile& profile = *p.profile;
    _transop_holder chain;

    if (target > 0 && source <= 0) {
        if (subtractive(profile)) chain.add(create_subtractive(profile.channels));
        chain.add(p.convertor->build_linearization());
    }
    if (target > 1 && source <= 1) {
        chain.add(p.convertor->build_conversion());
        if (p.pcs == _space::SPACE_LAB) {
            chain.add(create_clamplab());
            chain.add(build_lab2xyz(profile.pcs_white));
        } else {
            chain.add(create_clampxyz(profile.media_white));
        }
        if (black_point(intent, profile, p.use)) {
            const _xyz& k = V4_RELATIVEBLACKPOINT;
            chain.add(create_scale3({1.0f / (1.0f - k.X), 1.0f / (1.0f - k.Y), 1.0f / (1.0f - k.Z)}));
            chain.add(create_shift3({-k.X, -k.Y, -k.Z}));
        }
        std::unique_ptr<_elem_matrix3_itf> white = white_point(intent, profile);
        white->invert();
        if (!finite(static_cast<_genmatrix>(*white)))
            VOV_CMSS_FAIL(cmss_tr("Bad profile: zero or invalid white point"));
        chain.add(white.release());
        chain.add(create_matrix3(_create_transform::XYZ2DEF));
    }
    return chain.release();
}

_transop_vect build_icc_DEF2DEV(_rendering_intent intent, const std::string& bytes, int source,
                                int target, bool allow_rgb_rendering) {
    auto p = prepare<_convertor_def2dev, _LUT_convertor_def2dev, _TRC_convertor_def2dev,
                     _mono_TRC_convertor_def2dev>(DIRECTION_PCS2DEV, intent, bytes);
    const _icc_profile& profile = *p.profile;
    _transop_holder chain;

    if (source > 1 && target <= 1) {
        chain.add(create_matrix3(_create_transform::DEF2XYZ));
        chain.add(white_point(intent, profile).release());
        if (black_point(intent, profile, p.use)) {
            const _xyz& k = V4_RELATIVEBLACKPOINT;
            chain.add(create_shift3({k.X, k.Y, k.Z}));
            chain.add(create_scale3({1.0f - k.X, 1.0f - k.Y, 1.0f - k.Z}));
        }
        chain.add(create_clampxyz(profile.media_white));
        if (p.pcs == _space::SPACE_LAB) chain.add(build_xyz2lab(profile.pcs_white));
        chain.add(p.convertor->build_conversion());
    }
    if (source > 0 && target <= 0) {
        // The plug-in renders highlights only before the inverted curves of
        // the matrix/TRC model; tables never get it.
        const bool render =
            allow_rgb_rendering && (g_plugin_build ? p.use == USE_MATRIX_TRC
                                                   : profile.data_space == _space::SPACE_RGB &&
                                                         p.convertor->support_rgb_rendering());
        if (render) chain.add(create_render_rgb());
        chain.add(p.convertor->build_delinearization());
        if (subtractive(profile)) chain.add(create_subtractive(profile.channels));
    }
    return chain.release();
}

}  // namespace vov::cmss
