#pragma once
// The Vav colour model: coordinate systems, colour values and conversions.
//
// Colours start from CIE XYZ, which a fixed matrix turns into the opponent
// space DEF. A DEF colour splits into a brightness B (the length of the DEF
// vector) and a chromaticity (e, f) = (E, F) / B: the Vav coordinates. For
// storage B is replaced by a log brightness b measured against a reference
// brightness B0 (vav), and (e, f) may be given as chroma c and hue h, where
// c = 1 lies on the boundary of human vision at that hue (Bch, bch, ch).
//
//   id  system  value type  components
//   0   XYZ     _XYZ        X, Y, Z
//   1   DEF     _DEF        D, E, F
//   2   Vav     _Vav        B, e, f
//   3   Bch     _Bch        B, c, h
//   4   vav     _vav        b, e, f
//   5   bch     _bch        b, c, h
//   6   ef      _ef         e, f
//   7   ch      _ch         c, h
//
// Conversions run through a graph of one-step converters built once by
// color_init() at library start-up; the chroma forms also need the human-gamut
// locus (vivirovar/utils/locus.h). A _colorconverter converts whole rows:
//
//   vov::color::_colorconverter to_vav(vov::color::G_CCS_XYZ, vov::color::G_CCS_vav);
//   to_vav.interleaved_to_separated(row, 12, b, e, f, width, B0);
//
// Strides are in bytes. Interleaved storage converted in place needs room for
// three floats per pixel whenever the chain passes a three-component system.
// Arithmetic is single precision throughout.

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vov::color {

// Coordinate-system ids (the ccs field of a colour value).
constexpr int G_CCS_XYZ = 0;
constexpr int G_CCS_DEF = 1;
constexpr int G_CCS_Vav = 2;
constexpr int G_CCS_Bch = 3;
constexpr int G_CCS_vav = 4;
constexpr int G_CCS_bch = 5;
constexpr int G_CCS_ef = 6;
constexpr int G_CCS_ch = 7;

// Number of components of a system: 2 for ef and ch, 3 for every other id.
constexpr unsigned ccs_width(int ccs) { return ccs == G_CCS_ef || ccs == G_CCS_ch ? 2u : 3u; }

// The largest chromaticity radius sqrt(e^2 + f^2) that DEF to Vav lets
// through: 0.96 in single precision.
float get_max_ef();

// One colour: a coordinate-system id and three values. Two-component systems
// use the first two values. Plain 16-byte record; arrays are contiguous.
struct _colorbase {
    std::int32_t ccs;
    float values[3];

    _colorbase() : ccs(G_CCS_XYZ), values{0.f, 0.f, 0.f} {}
    _colorbase(int id, float v0, float v1, float v2) : ccs(id), values{v0, v1, v2} {}

    // Converts colour into this value's system (ccs stays) with reference
    // brightness B0. Throws like the _colorconverter constructor when the graph
    // has no chain; the values are then untouched.
    void set(const _colorbase& colour, float B0);
};

static_assert(sizeof(_colorbase) == 16, "colour records are four 4-byte fields");

// A colour value of one fixed system. The converting constructor expresses
// any colour in this system through the converter graph.
template <int Id>
struct _colorvalue : _colorbase {
    _colorvalue() : _colorbase(Id, 0.f, 0.f, 0.f) {}
    _colorvalue(float v0, float v1, float v2 = 0.f) : _colorbase(Id, v0, v1, v2) {}
    _colorvalue(const _colorbase& colour, float B0) : _colorbase(Id, 0.f, 0.f, 0.f) {
        set(colour, B0);
    }
};

struct _XYZ : _colorvalue<G_CCS_XYZ> { using _colorvalue::_colorvalue; };
struct _DEF : _colorvalue<G_CCS_DEF> { using _colorvalue::_colorvalue; };
struct _Vav : _colorvalue<G_CCS_Vav> { using _colorvalue::_colorvalue; };
struct _Bch : _colorvalue<G_CCS_Bch> { using _colorvalue::_colorvalue; };
struct _vav : _colorvalue<G_CCS_vav> { using _colorvalue::_colorvalue; };
struct _bch : _colorvalue<G_CCS_bch> { using _colorvalue::_colorvalue; };
struct _ef : _colorvalue<G_CCS_ef> { using _colorvalue::_colorvalue; };
struct _ch : _colorvalue<G_CCS_ch> { using _colorvalue::_colorvalue; };

// Linear brightness B to log brightness b for a reference brightness B0 > 0:
// 0 for B <= 0, B / B0 up to B0, ln(B / B0) + 1 above. NaN stays NaN.
class _B2b {
public:
    explicit _B2b(float B0) : m_B0(B0), m_inv(1.f / B0) {}

    float operator()(float B) const {
        if (B <= 0.f) return 0.f;
        if (B <= m_B0) return B * m_inv;
        return std::log(B * m_inv) + 1.f;
    }
    // In place over p[0..n); nothing for n < 1.
    void operator()(float* p, int n) const { (*this)(p, p, n); }
    // dst[i] = rule(src[i]); src and dst may be the same array.
    void operator()(const float* src, float* dst, int n) const;

    float B0() const { return m_B0; }

private:
    float m_B0;
    float m_inv;
};

// Log brightness b back to linear brightness B for a reference B0 > 0:
// 0 for b <= 0, b * B0 up to 1, exp(b - 1) * B0 below b_max, and the largest
// finite float from b_max on (and for NaN). b_max = ln(FLT_MAX / B0) + 1.
class _b2B {
public:
    explicit _b2B(float B0);

    float operator()(float b) const {
        if (b <= 0.f) return 0.f;
        if (b <= 1.f) return b * m_B0;
        // exp may round past the largest float just below b_max; the clamp
        // is written as the select fmin would give (NaN too), so that pixel
        // loops call nothing but exp.
        if (b < m_bmax) {
            const float B = std::exp(b - 1.f) * m_B0;
            return B < FLT_MAX ? B : FLT_MAX;
        }
        return FLT_MAX;
    }
    void operator()(float* p, int n) const { (*this)(p, p, n); }
    void operator()(const float* src, float* dst, int n) const;

    float B0() const { return m_B0; }
    float b_max() const { return m_bmax; }

private:
    float m_B0;
    float m_bmax;
};

// One conversion step between two neighbouring systems, applied in place.
// The interleaved form converts n pixels starting stride bytes apart; the
// plane form converts pixels held as one array per component. A step into a
// two-component system leaves the third float (or plane) as it was.
class _ccs2ccs_itf {
public:
    virtual ~_ccs2ccs_itf();
    virtual int in_ccs() const = 0;
    virtual int out_ccs() const = 0;
    virtual void operator()(float* data, long stride, int n, float B0) const = 0;
    virtual void operator()(float* p0, float* p1, float* p2, int n, float B0) const = 0;
};

// Builds the converter graph with the library's conversion steps. Library
// start-up calls it before anything converts; the graph is read-only after.
void color_init();

// Adds a step (taking ownership) and rebuilds every shortest chain. Only at
// start-up: converters keep pointers into the graph.
void g_register_ccs2ccs(_ccs2ccs_itf* step);

// A converter between two coordinate systems along the shortest chain of
// steps. Immutable; any number of threads may use one at the same time.
class _colorconverter {
public:
    // Throws _brxerror_logic "Assertion 'iter != G_CONV_MAP->end()'" when the
    // graph has no chain for the pair (ids outside 0 to 7). from == to copies.
    _colorconverter(int from, int to);
    ~_colorconverter();
    _colorconverter(const _colorconverter&) = delete;
    _colorconverter& operator=(const _colorconverter&) = delete;

    int from() const;
    int to() const;
    // The steps applied, first to last, and the floats per pixel they need.
    const std::vector<_ccs2ccs_itf*>& chain() const;
    unsigned width() const;

    void interleaved_to_interleaved(const float* src, long src_stride, float* dst, long dst_stride,
                                    int n, float B0) const;
    // d2 may be null when the target has two components.
    void interleaved_to_separated(const float* src, long src_stride, float* d0, float* d1,
                                  float* d2, int n, float B0) const;
    void separated_to_interleaved(const float* s0, const float* s1, const float* s2, float* dst,
                                  long dst_stride, int n, float B0) const;
    void separated_to_separated(const float* s0, const float* s1, const float* s2, float* d0,
                                float* d1, float* d2, int n, float B0) const;

    // Record forms: the source records' ccs fields are not read; the target
    // records get the converter's target id.
    void interleaved_to_color(const float* src, long src_stride, _colorbase* dst, int n,
                              float B0) const;
    void color_to_interleaved(const _colorbase* src, float* dst, long dst_stride, int n,
                              float B0) const;
    void color_to_color(const _colorbase* src, _colorbase* dst, int n, float B0) const;
    void color_to_separated(const _colorbase* src, float* d0, float* d1, float* d2, int n,
                            float B0) const;
    void separated_to_color(const float* s0, const float* s1, const float* s2, _colorbase* dst,
                            int n, float B0) const;

    void operator()(const _colorbase& src, _colorbase& dst, float B0) const;
    // Converts src into dst's system (dst.ccs) in one call.
    static void convert(const _colorbase& src, _colorbase& dst, float B0);

private:
    struct _impl;
    std::unique_ptr<_impl> m_impl;
};

}  // namespace vov::color
