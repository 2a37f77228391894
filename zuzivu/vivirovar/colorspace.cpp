/*
 * Implements the colour-space descriptor kinds and the base-class logic that moves them in and out
 * of image metadata. Each kind's to_meta starts from a block holding its "Type" tag, and from_meta
 * reads that tag back to pick the factory, so the id strings and the branches of from_meta must
 * stay in step. clone goes through copy_descriptor, which by default is a to_meta/from_meta round
 * trip, and then copies state and highlight, which that round trip does not carry. An ICC
 * descriptor checks its profile header once, at construction, and keeps the data space and media
 * white it read. Linear RGB keeps an RGB-to-XYZ matrix, derived from chromaticities when built
 * from them.
 */
#include "vivirovar/colorspace.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>

#include "vivirovar/cmss/icc_profile.h"
#include "vivirovar/cmss/icc_profile_decoders.h"
#include "vivirovar/intl/gettext.h"
#include "vivirovar/meta/meta_adapter_binary.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/meta/meta_adapter_string.h"
#include "vivirovar/utils/charconv.h"
#include "vivirovar/utils/linalg.h"
#include "zuzivu/throwif.h"
#include "zuzivu/utils/mformat.h"

namespace vov::color {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/colorspace";
constexpr int kLineUnknownType = 244;
constexpr int kLineBadProfile = 795;

using image::_meta_collection;
using image::_meta_tag_read_binary;
using image::_meta_tag_read_float;
using image::_meta_tag_read_string;
using image::_meta_tag_write_binary;
using image::_meta_tag_write_float;
using image::_meta_tag_write_string;
using utils::linalg::_matrix;
using utils::linalg::_matrix3;

// ICC colour-space signatures of data spaces 1 to 25, in value order.
constexpr std::string_view kSpaceSignatures[] = {
    "XYZ ", "Lab ", "Luv ", "YCbr", "Yxy ", "RGB ", "GRAY", "HSV ", "HLS ",
    "CMYK", "CMY ", "2CLR", "3CLR", "4CLR", "5CLR", "6CLR", "7CLR", "8CLR",
    "9CLR", "ACLR", "BCLR", "CCLR", "DCLR", "ECLR", "FCLR",
};

// The whites of the fixed kinds, as XYZ.
constexpr float kD50[3] = {0.96421206f, 1.f, 0.82518834f};
constexpr float kD65[3] = {0.95047057f, 1.f, 1.0888288f};

_DEF xyz_to_def(float x, float y, float z) { return _DEF(_XYZ(x, y, z), -1.f); }

// Every kind reports the internal DEF space once the samples are there.
_colorspace::_type space_in_state(const _colorspace& cs, _colorspace::_type outside) {
    // Once samples reach STATE_DEF, every kind reports SPACE_DEF, whatever space it describes; in
    // any other state the kind's own space is reported, so datacount() also changes with the
    // state.
    return cs.get_state() == _colorspace::STATE_DEF ? _colorspace::SPACE_DEF : outside;
}

// Every to_meta starts from this block. The id goes in as the wide "Type" string that from_meta
// compares against, so an id with no matching from_meta branch cannot be rebuilt.
_meta_collection type_block(const char* id) {
    _meta_collection block;
    block.put_tag("Type",
                  _meta_tag_write_string::create_tag(utils::_charconv::latin12wcs(id)));
    return block;
}

// ---------------------------------------------------------------------------

class _colorspace_Vav_impl final : public _colorspace_Vav {
public:
    // Vav is the only kind that sets its state at construction; the other kinds keep the base
    // default, STATE_UNKNOWN, until a caller sets one.
    _colorspace_Vav_impl() { set_state(STATE_DEVICE); }
    const char* id() const override { return "Vav"; }
    _type get_dataspace() const override { return space_in_state(*this, SPACE_VAV); }
    _meta_collection to_meta() const override { return type_block(id()); }
    _DEF get_white() const override { return _DEF(1.f, 0.f, 0.f); }
};

class _colorspace_XYZ_impl final : public _colorspace_XYZ {
public:
    const char* id() const override { return "XYZ"; }
    // Reported as XYZ data, which is what the samples are.
    _type get_dataspace() const override { return space_in_state(*this, SPACE_XYZ); }
    _meta_collection to_meta() const override { return type_block(id()); }
    _DEF get_white() const override { return xyz_to_def(kD50[0], kD50[1], kD50[2]); }
};

class _colorspace_sRGB_impl final : public _colorspace_sRGB {
public:
    explicit _colorspace_sRGB_impl(bool nonlinear) : m_nonlinear(nonlinear) {}
    const char* id() const override { return m_nonlinear ? "sRGB" : "Linear sRGB"; }
    _type get_dataspace() const override { return space_in_state(*this, SPACE_RGB); }
    _meta_collection to_meta() const override { return type_block(id()); }
    _DEF get_white() const override { return xyz_to_def(kD65[0], kD65[1], kD65[2]); }
    bool is_nonlinear() const override { return m_nonlinear; }

private:
    bool m_nonlinear;
};

class _colorspace_RGB_impl final : public _colorspace_RGB {
public:
    explicit _colorspace_RGB_impl(std::vector<float> matrix) : m_matrix(std::move(matrix)) {}
    const char* id() const override { return "Linear RGB"; }
    _type get_dataspace() const override { return space_in_state(*this, SPACE_RGB); }

    // Only the chromaticities are written, not the matrix. from_meta rebuilds through the
    // chromaticity factory, which scales the white to Y = 1, so the absolute scale of a matrix
    // given directly does not survive the round trip.
    _meta_collection to_meta() const override {
        const std::vector<float> xy = get_xy();
        _meta_collection block = type_block(id());
        const char* names[4] = {"Rxy", "Gxy", "Bxy", "Wxy"};
        for (int k = 0; k < 4; ++k)
            block.put_tag(names[k], _meta_tag_write_float::create_tag(
                                        std::vector<float>{xy[2 * k], xy[2 * k + 1]}));
        return block;
    }

    _DEF get_white() const override {
        const float* m = m_matrix.data();
        // The white is what RGB (1, 1, 1) maps to, which is the sum of each matrix row; for a
        // matrix built from chromaticities, Y comes out as 1.
        return xyz_to_def(m[0] + m[1] + m[2], m[3] + m[4] + m[5], m[6] + m[7] + m[8]);
    }

    std::vector<float> get_XYZ() const override { return m_matrix; }

    std::vector<float> get_xy() const override {
        const float* m = m_matrix.data();
        std::vector<float> xy;
        xy.reserve(8);
        auto add = [&xy](float x, float y, float z) {
            const float s = x + y + z;
            xy.push_back(x / s);
            xy.push_back(y / s);
        };
        // Column c of the matrix is the XYZ of primary c, so the three columns give red, green and
        // blue in that order, and the row sums give the white last, matching the Rxy, Gxy, Bxy,
        // Wxy order used by to_meta.
        for (int c = 0; c < 3; ++c) add(m[c], m[3 + c], m[6 + c]);
        add(m[0] + m[1] + m[2], m[3] + m[4] + m[5], m[6] + m[7] + m[8]);
        return xy;
    }

private:
    std::vector<float> m_matrix;
};

// ---------------------------------------------------------------------------
// ICC profile header.

struct _icc_header {
    _colorspace::_type space = _colorspace::SPACE_UNKNOWN;
    float white[3] = {0.f, 0.f, 0.f};
};

// Checks the header of a profile and reads its data space and media white.
// False for anything that is not a usable profile. The profile reader's walk
// keeps every read inside the declared size, which itself lies inside the
// bytes given; its errors only mean "not usable" here.
bool read_icc_header(const std::string& bytes, _icc_header& header) {
    namespace layout = cmss::icc_layout;
    try {
        const utils::_byte_cursor profile = cmss::icc_profile_bytes(bytes);
        // A profile shorter than the fixed header cannot hold the magic or the data-space field,
        // so it is refused before either is read.
        if (profile.size() < layout::HEADER) return false;
        utils::_byte_cursor magic = cmss::icc_tail(profile, layout::MAGIC);
        if (cmss::read_signature(magic) != "acsp") return false;
        utils::_byte_cursor space = cmss::icc_tail(profile, layout::DATA_SPACE);
        header.space = cmss::read_colorspace(space);
        // A data-space signature missing from the table is refused here, so an accepted profile
        // always has a known _type.
        if (header.space == _colorspace::SPACE_UNKNOWN) return false;

        // A later entry of the same signature replaces an earlier one.
        std::optional<utils::_byte_cursor> white;
        cmss::for_each_icc_tag(profile, [&](const std::string& tag, const utils::_byte_cursor& data) {
            if (tag == "wtpt") white = data;
        });
        // Without a tag table there is no white point.
        if (!white) return false;
        const std::uint64_t white_size = white->size();
        // An ICC XYZType entry is a four-byte signature, four reserved bytes, then twelve bytes
        // per XYZ triple. The size must therefore be 8 + 12n with n of at least 1: 20 (one triple)
        // and 32 (two) pass, while 28 fails the remainder test and 8 fails the minimum.
        if (white_size < 20 || (white_size - 8) % 12 != 0) return false;
        if (cmss::read_signature(*white) != "XYZ ") return false;
        // Only the first triple is the white.
        white->skip(4);
        const cmss::_xyz xyz = cmss::read_XYZ(*white);
        header.white[0] = xyz.X;
        header.white[1] = xyz.Y;
        header.white[2] = xyz.Z;
        return true;
    } catch (const _brxerror_runtime&) {
        return false;
    }
}

class _colorspace_ICC_impl final : public _colorspace_ICC {
public:
    // The profile is copied into m_profile before the header is read, so the check runs on the
    // bytes this object keeps. A bad profile throws out of the constructor, and no descriptor is
    // created.
    explicit _colorspace_ICC_impl(const std::string& profile) : m_profile(profile) {
        _icc_header header;
        if (!read_icc_header(m_profile, header))
            brxthrowif_impl<_brxerror_runtime>(kSource, kLineBadProfile, "Incorrect ICC profile");
        m_dataspace = header.space;
        for (int k = 0; k < 3; ++k) m_white[k] = header.white[k];
    }

    const char* id() const override { return "ICC"; }
    // m_dataspace comes from the profile header, so an ICC descriptor can report any of the ICC
    // data spaces, CMYK included, outside STATE_DEF.
    _type get_dataspace() const override { return space_in_state(*this, m_dataspace); }

    _meta_collection to_meta() const override {
        _meta_collection block = type_block(id());
        // The profile bytes are written whole, so from_meta can run the same header check again
        // when rebuilding.
        block.put_tag("Profile", _meta_tag_write_binary::create_tag(m_profile));
        return block;
    }

    _DEF get_white() const override { return xyz_to_def(m_white[0], m_white[1], m_white[2]); }
    const std::string& get_profile() const override { return m_profile; }

private:
    std::string m_profile;
    _type m_dataspace = SPACE_UNKNOWN;
    float m_white[3] = {0.f, 0.f, 0.f};
};

// XYZ of a chromaticity pair scaled to Y = 1; a pair with y = 0 (or below
// the smallest normal float) is taken unscaled.
void xy_to_xyz(float x, float y, float out[3]) {
    // Dividing by y scales the triple to Y = 1. For example, the pair (0.3127, 0.3290) gives g ≈
    // 3.0395 and XYZ ≈ (0.9505, 1, 1.0891). With y = 0, g stays 1 and the result is (x, 0, 1 − x).
    const float g = std::abs(y) > 1.1754944e-38f ? 1.f / y : 1.f;
    out[0] = x * g;
    out[1] = y * g;
    out[2] = (1.f - x - y) * g;
}

}  // namespace

// ---------------------------------------------------------------------------

_colorspace::_colorspace() = default;
_colorspace::~_colorspace() = default;

int _colorspace::datacount(_type type) {
    switch (type) {
    case SPACE_GRAY: return 1;
    case SPACE_2CLR: return 2;
    case SPACE_CMYK:
    case SPACE_4CLR: return 4;
    default: break;
    }
    // From 5CLR up, the channel count is the value minus 10: SPACE_5CLR (15) gives 5 and
    // SPACE_FCLR (25) gives 15. 3CLR and all remaining values fall through to 3.
    if (type >= SPACE_5CLR && type <= SPACE_FCLR) return int(type) - 10;
    return 3;
}

_colorspace::_type _colorspace::signature_space(std::string_view signature) {
    for (std::size_t k = 0; k < std::size(kSpaceSignatures); ++k)
        if (kSpaceSignatures[k] == signature) return _type(k + 1);
    return SPACE_UNKNOWN;
}

// The base way to copy is a round trip through the metadata block: kind and data survive it, but
// state does not, and neither does highlight, because to_meta never writes it.
_colorspace* _colorspace::copy_descriptor() const { return from_meta(to_meta()); }

_colorspace* _colorspace::clone() const {
    // The unique_ptr frees the copy if either setter throws. Ownership passes to the caller only
    // on release.
    std::unique_ptr<_colorspace> copy(copy_descriptor());
    copy->set_state(get_state());
    copy->set_highlight(get_highlight());
    return copy.release();
}

_colorspace* _colorspace::from_meta(const _meta_collection& meta) {
    // The "Type" tag is required: a missing or non-string tag fails in get_tag or the reader
    // before any branch is chosen.
    const std::string type = _meta_tag_read_string::get(meta.get_tag("Type"));
    std::unique_ptr<_colorspace> cs;
    if (type == "Vav") {
        cs.reset(_colorspace_Vav::create());
    } else if (type == "sRGB") {
        cs.reset(_colorspace_sRGB::create(true));
    } else if (type == "Linear sRGB") {
        cs.reset(_colorspace_sRGB::create(false));
    } else if (type == "XYZ") {
        cs.reset(_colorspace_XYZ::create());
    } else if (type == "ICC") {
        cs.reset(_colorspace_ICC::create(_meta_tag_read_binary::get(meta.get_tag("Profile"))));
    } else if (type == "Linear RGB") {
        const std::vector<float> r = _meta_tag_read_float::mget(meta.get_tag("Rxy"));
        const std::vector<float> g = _meta_tag_read_float::mget(meta.get_tag("Gxy"));
        const std::vector<float> b = _meta_tag_read_float::mget(meta.get_tag("Bxy"));
        const std::vector<float> w = _meta_tag_read_float::mget(meta.get_tag("Wxy"));
        // Short tags fail with std::out_of_range, the white's first.
        const float wx = w.at(0), wy = w.at(1);
        const float bx = b.at(0), by = b.at(1);
        const float gx = g.at(0), gy = g.at(1);
        const float rx = r.at(0), ry = r.at(1);
        cs.reset(_colorspace_RGB::create(rx, ry, gx, gy, bx, by, wx, wy));
    } else {
        const std::string pattern =
            intl::_dgettext(G_CORE_DOMAIN).tr("Unsupported external colorspace {0}");
        // The message is translated in the core domain and the unknown type name is inserted; this
        // call throws, so cs is never used null below.
        brxthrowif_impl<_brxerror_runtime>(kSource, kLineUnknownType,
                                           utils::_mformat(pattern) % type,
                                           "Broken or unsupported input file?");
    }

    // Any std::exception from the lookup or the reader is swallowed, so a missing or mistyped
    // "Highlight" leaves the default of 0, while a readable one replaces it.
    try {
        cs->set_highlight(_meta_tag_read_float::get(meta.get_tag("Highlight")));
    } catch (const std::exception&) {
        // "Highlight" is optional: missing or unreadable leaves 0.
    }
    return cs.release();
}

_colorspace_Vav* _colorspace_Vav::create() { return new _colorspace_Vav_impl(); }

_colorspace_XYZ* _colorspace_XYZ::create() { return new _colorspace_XYZ_impl(); }

_colorspace_sRGB* _colorspace_sRGB::create(bool nonlinear) {
    return new _colorspace_sRGB_impl(nonlinear);
}

_colorspace_RGB* _colorspace_RGB::create(float xr, float yr, float xg, float yg, float xb,
                                         float yb, float xw, float yw) {
    float r[3], g[3], b[3], w[3];
    xy_to_xyz(xr, yr, r);
    xy_to_xyz(xg, yg, g);
    xy_to_xyz(xb, yb, b);
    xy_to_xyz(xw, yw, w);

    // Each primary's XYZ, scaled to Y = 1, forms one column. Solving primaries × scale = white
    // then gives the amount of each primary that adds up to the white.
    const _matrix3 primaries(r[0], g[0], b[0], r[1], g[1], b[1], r[2], g[2], b[2]);
    _matrix white(3, 1);
    for (int k = 0; k < 3; ++k) white[k][0] = w[k];
    const _matrix scale = primaries.invert() * white;

    std::vector<float> m(9);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) m[3 * row + col] = primaries[row][col] * scale[col][0];
    return new _colorspace_RGB_impl(std::move(m));
}

_colorspace_RGB* _colorspace_RGB::create(float m00, float m01, float m02, float m10, float m11,
                                         float m12, float m20, float m21, float m22) {
    // The nine values are kept in row order exactly as given, with no normalisation, so get_white
    // returns the plain row sums.
    return new _colorspace_RGB_impl({m00, m01, m02, m10, m11, m12, m20, m21, m22});
}

_colorspace_ICC* _colorspace_ICC::create(const std::string& profile) {
    return new _colorspace_ICC_impl(profile);
}

}  // namespace vov::color
