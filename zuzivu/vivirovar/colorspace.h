#pragma once
// Colour-space descriptors: what the numbers of an image mean.
//
// A descriptor names the data space of the samples (RGB, XYZ, the internal
// Vav encoding, or whatever an ICC profile describes), how many channels that
// takes, the white of the space, and how far colour conversion has taken the
// samples (the state). A bitmap's metadata owns one; colour management builds
// its transforms from a pair of them.
//
//   std::unique_ptr<_colorspace> srgb(_colorspace_sRGB::create(true));
//   std::unique_ptr<_colorspace> icc(_colorspace_ICC::create(profile_bytes));
//   int channels = icc->datacount();                 // 4 for a CMYK profile
//   if (dynamic_cast<const _colorspace_RGB*>(srgb.get())) ...   // kind by type
//
// Descriptors travel inside image metadata as a small tag collection (the
// block "External Colorspace"): to_meta writes it, from_meta rebuilds a
// descriptor from it, and clone gives what the two together give, plus state
// and highlight (an ICC descriptor straight from its profile bytes).
//
// Every factory returns a new descriptor that the caller owns. Whites are
// converted through the converter graph (vivirovar/color.h), so get_white
// needs color_init() to have run, as it has after library start-up.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vivirovar/color.h"
#include "vivirovar/meta_collection.h"

namespace vov::color {

class _colorspace {
public:
    // The step of colour conversion the samples have reached. 0 and 1 are the
    // device side, 2 and above the internal side.
    enum _state : std::int32_t {
        STATE_DEVICE = 0,   // device values as stored (tone curves applied)
        STATE_LINEAR = 1,   // device values with the tone curves undone
        STATE_DEF = 2,      // samples in the internal DEF space
        STATE_UNKNOWN = 3,  // not yet known
    };

    // Data spaces. 1 to 25 follow the ICC colour-space signatures.
    enum _type : std::int32_t {
        SPACE_DEF = 0,
        SPACE_XYZ = 1,   // "XYZ "
        SPACE_LAB = 2,   // "Lab "
        SPACE_LUV = 3,   // "Luv "
        SPACE_YCBR = 4,  // "YCbr"
        SPACE_YXY = 5,   // "Yxy "
        SPACE_RGB = 6,   // "RGB "
        SPACE_GRAY = 7,  // "GRAY"
        SPACE_HSV = 8,   // "HSV "
        SPACE_HLS = 9,   // "HLS "
        SPACE_CMYK = 10, // "CMYK"
        SPACE_CMY = 11,  // "CMY "
        SPACE_2CLR = 12,
        SPACE_3CLR = 13,
        SPACE_4CLR = 14,
        SPACE_5CLR = 15,
        SPACE_6CLR = 16,
        SPACE_7CLR = 17,
        SPACE_8CLR = 18,
        SPACE_9CLR = 19,
        SPACE_ACLR = 20,
        SPACE_BCLR = 21,
        SPACE_CCLR = 22,
        SPACE_DCLR = 23,
        SPACE_ECLR = 24,
        SPACE_FCLR = 25,
        SPACE_VAV = 26,     // the internal Vav encoding
        SPACE_UNKNOWN = 27, // a signature in no table
    };

    _colorspace();
    virtual ~_colorspace();
    _colorspace(const _colorspace&) = delete;
    _colorspace& operator=(const _colorspace&) = delete;

    // The kind's name: "Vav", "XYZ", "Linear RGB", "sRGB", "Linear sRGB", "ICC".
    virtual const char* id() const = 0;
    // The data space of the samples; SPACE_DEF in STATE_DEF whatever the kind.
    virtual _type get_dataspace() const = 0;
    // The colour-space metadata block: "Type" (the id) and the kind's own tags.
    virtual image::_meta_collection to_meta() const = 0;
    // The white of the space as a DEF colour.
    virtual _DEF get_white() const = 0;

    _state get_state() const { return m_state; }
    void set_state(_state state) { m_state = state; }
    // Exposure offset in stops; colour management scales by 2^highlight.
    float get_highlight() const { return m_highlight; }
    void set_highlight(float highlight) { m_highlight = highlight; }

    // Channels of a data space: GRAY 1, 2CLR 2, CMYK and 4CLR 4, 5CLR to FCLR
    // 5 to 15, every other value 3.
    static int datacount(_type type);
    int datacount() const { return datacount(get_dataspace()); }

    // The data space of a four-byte ICC colour-space signature ("RGB ",
    // "CMYK", ...), matched exactly; SPACE_UNKNOWN for any other text.
    static _type signature_space(std::string_view signature);

    // A new descriptor equal to this one, state and highlight included.
    _colorspace* clone() const;

    // A new descriptor rebuilt from a colour-space metadata block. "Type"
    // selects the kind; an unknown kind is _brxerror_runtime "Unsupported
    // external colorspace <Type>" (translated, core domain). Missing or
    // mistyped tags fail with the lookup's or the reader's error. An optional
    // float "Highlight" sets the highlight.
    static _colorspace* from_meta(const image::_meta_collection& meta);

protected:
    // A new descriptor of the same kind and data as this one, for clone():
    // rebuilt from its metadata block unless a kind knows a shorter way.
    virtual _colorspace* copy_descriptor() const;

private:
    _state m_state = STATE_UNKNOWN;
    float m_highlight = 0.f;
};

// The internal Vav encoding; white DEF (1, 0, 0). Created in STATE_DEVICE.
class _colorspace_Vav : public _colorspace {
public:
    static _colorspace_Vav* create();
};

// CIE XYZ with the D50 white.
class _colorspace_XYZ : public _colorspace {
public:
    static _colorspace_XYZ* create();
};

// Linear RGB given by its RGB-to-XYZ matrix.
class _colorspace_RGB : public _colorspace {
public:
    // From the chromaticities of the red, green and blue primaries and of the
    // white; the white comes out with Y = 1. A pair with y = 0 is taken as
    // XYZ (x, 0, 1 - x). A singular set of primaries is not refused.
    static _colorspace_RGB* create(float xr, float yr, float xg, float yg, float xb, float yb,
                                   float xw, float yw);
    // From the matrix in row order (row 0 = X; column 0 = red), stored as given.
    static _colorspace_RGB* create(float m00, float m01, float m02, float m10, float m11,
                                   float m12, float m20, float m21, float m22);

    // The nine matrix values in row order.
    virtual std::vector<float> get_XYZ() const = 0;
    // xr, yr, xg, yg, xb, yb, xw, yw from the matrix's columns and row sums.
    virtual std::vector<float> get_xy() const = 0;
};

// sRGB primaries and D65 white, with ("sRGB") or without ("Linear sRGB") the
// sRGB tone curve.
class _colorspace_sRGB : public _colorspace {
public:
    static _colorspace_sRGB* create(bool nonlinear);
    virtual bool is_nonlinear() const = 0;
};

// The colour space of an ICC profile. Only the header is checked here: size,
// "acsp", data colour space and a media white point ("wtpt") that lies
// inside the profile; anything else is _brxerror_runtime "Incorrect ICC
// profile". The bytes are kept whole for colour management.
class _colorspace_ICC : public _colorspace {
public:
    static _colorspace_ICC* create(const std::string& profile);
    virtual const std::string& get_profile() const = 0;

protected:
    // Rebuilt from the profile bytes at once: through the metadata block the
    // bytes would go to base64 text and back, which for a display profile
    // costs more than the rendering of a small picture.
    _colorspace* copy_descriptor() const override { return create(get_profile()); }
};

}  // namespace vov::color
