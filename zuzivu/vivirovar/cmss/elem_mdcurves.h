#pragma once
// Channel curves ("MDCurves"): one tone curve per leading channel.
//
// Curves arrive as _1dcurve records (parametric, tabulated or identity)
// collected in an _mdcurve, curve i acting on channel i. The element samples
// every curve into a table of 65536 entries when it is made and runs by table
// look-up: channel value x reads entry min(max(65536 x, 0), 65535) truncated
// (NaN reads the last entry), without interpolation. Identity curves leave
// their channel alone. Curves made from equal records share one sampled
// table, within the element and across elements (sampled_curves.h).
//
//   _mdcurve trc(3, _1dcurve::parametric(2.2f));   // y = x^2.2 on each channel
//   std::unique_ptr<elem_mdcurves::_elem_mdcurve> curves(create_mdcurves(trc));
//   curves->invert();                  // now y^(1/2.2), by table
//
// The element absorbs a Scale3 that follows it: each of channels 0, 1, 2
// then carries its factor, identity curves included (they multiply by it).
// invert() resamples every curve backwards and forgets absorbed factors, so
// it belongs before any folding.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "vivirovar/cmss/sampled_curves.h"
#include "vivirovar/cmss/transformation_op.h"
#include "vivirovar/utils/simd4.h"

namespace vov::cmss {

// One channel curve as read from a profile.
struct _1dcurve {
    static constexpr std::int32_t PARAMETRIC = 0;
    static constexpr std::int32_t TABLE = 1;
    static constexpr std::int32_t IDENTITY = 2;

    // PARAMETRIC, TABLE or IDENTITY; any other value is taken as IDENTITY.
    std::int32_t kind = IDENTITY;
    // Parametric kind: y = (a x + b)^g + e for x >= d, y = c x + f below d.
    float g = 1.0f, a = 1.0f, b = 0.0f, e = 0.0f, c = 1.0f, f = 0.0f, d = 0.0f;
    // Table kind: values at equally spaced inputs from 0 to 1 (at least two).
    std::vector<float> table;

    // A parametric curve; by default a pure power g.
    static _1dcurve parametric(float g, float a = 1.0f, float b = 0.0f, float e = 0.0f,
                               float c = 1.0f, float f = 0.0f, float d = 0.0f) {
        _1dcurve curve;
        curve.kind = PARAMETRIC;
        curve.g = g;
        curve.a = a;
        curve.b = b;
        curve.e = e;
        curve.c = c;
        curve.f = f;
        curve.d = d;
        return curve;
    }

    // A table curve of the given values.
    static _1dcurve tabulated(std::vector<float> values) {
        _1dcurve curve;
        curve.kind = TABLE;
        curve.table = std::move(values);
        return curve;
    }
};

// Whether a curve leaves its values unchanged: the identity kind, the
// two-entry table (0, 1), or the parametric curve y = x (g = a = 1,
// b = e = 0, and either no linear segment or c = 1, f = 0, each within
// 2^-23).
bool is_identity_curve(const _1dcurve& curve);

// One curve per channel, curve i for channel i (at most 16).
using _mdcurve = std::vector<_1dcurve>;

namespace elem_mdcurves {

inline constexpr const char* OP_NAME = "MDCurves";

// Entries of every curve's table.
inline constexpr std::size_t TABLE_SIZE = 65536;

// The entry of a curve's table that channel value x reads: 65536 x
// clamped to [0, 65535] in float, then truncated; NaN reads the last entry.
inline std::int32_t table_index(float x) {
    float q = x * 65536.0f;
    q = q < 65535.0f ? q : 65535.0f;
    q = q > 0.0f ? q : 0.0f;
    return static_cast<std::int32_t>(q);
}

// table_index of the four lanes of x at once, lane for lane the same (the
// selects keep NaN on the last entry), without a branch per value.
inline simd::v4si table_indices(simd::v4sf x) {
    const simd::v4sf last = simd::splat(65535.0f), zero = simd::splat(0.0f);
    simd::v4sf q = x * simd::splat(65536.0f);
    q = q < last ? q : last;
    q = q > zero ? q : zero;
    return __builtin_convertvector(q, simd::v4si);
}

// A channel curve: its function both ways and its sampled table.
class _1d_basic {
public:
    virtual ~_1d_basic() = default;
    virtual float forward(float x) const = 0;
    virtual float backward(float y) const = 0;

    // TABLE_SIZE entries, once the element has sampled the curve.
    const std::vector<float>& table() const { return m_table->values; }

private:
    friend class _elem_mdcurve;
    // Shared with every curve of an equal record until a factor is folded
    // in, which gives the curve a table of its own.
    std::shared_ptr<const _sampled_curve> m_table;
};

class _1d_id : public _1d_basic {
public:
    float forward(float x) const override { return x; }
    float backward(float y) const override { return y; }
};

class _1d_functional : public _1d_basic {
public:
    explicit _1d_functional(const _1dcurve& c);
    float forward(float x) const override;
    // Inverse of both segments, split at the curve's value at d; a flat
    // segment below d (c = 0) inverts to d.
    float backward(float y) const override;

private:
    float m_g, m_a, m_b, m_e, m_c, m_f, m_d;
    // The curve's value at d, where backward() changes segment.
    float m_t;
};

// Linear interpolation in a table over [0, 1]; backward() assumes the table
// does not decrease and returns, on a flat stretch, its first input.
class _1d_tabular : public _1d_basic {
public:
    // _brxerror_runtime "Invalid 1d table" below two entries.
    explicit _1d_tabular(const _1dcurve& c);
    float forward(float x) const override;
    float backward(float y) const override;

private:
    std::vector<float> m_xs;
    std::vector<float> m_ys;
};

class _elem_mdcurve : public _transformation_invertible_op_itf,
                      public _transformation_before_scale3_op_itf {
public:
    // Use create_mdcurves.
    explicit _elem_mdcurve(const _mdcurve& curves);
    ~_elem_mdcurve() override;

    void run(_cmss_line& line) const override;
    // True when every table is the identity within half a 16-bit step.
    bool is_identity() const override;
    std::string name() const override { return OP_NAME; }
    void invert() override;
    void account_before_scale3(float s0, float s1, float s2) override;

    // Curves of the channels; identity curves pad the list to a multiple of
    // four.
    std::uint64_t channels() const { return m_n; }
    const _1d_basic& curve(std::size_t i) const { return *m_curves[i]; }
    std::size_t curve_count() const { return m_curves.size(); }

    // The table run() reads channel c through (channel value x becomes
    // table[table_index(x)]), or null when run() does not look c up.
    const float* table_of(std::uint32_t c) const;
    // True when run() changes channel c, by its table or by a factor.
    bool changes(std::uint32_t c) const;

private:
    void fill_tables(bool backward);
    void plan();

    std::uint64_t m_n;
    std::vector<std::unique_ptr<_1d_basic>> m_curves;
    // The record each curve was made from, the identity's for identity
    // curves, for the look-up of its sampled table.
    std::vector<_1dcurve> m_records;
    // Factor each list curve has absorbed (1 when none).
    std::vector<float> m_factors;
    // What run() does, worked out after every change: channels read through
    // their table, and identity channels multiplied by an absorbed factor.
    std::vector<std::uint32_t> m_table_channels;
    std::vector<std::uint32_t> m_scale_channels;
};

}  // namespace elem_mdcurves

// A new element owned by the caller; more than 16 curves is a logic error,
// a table curve of fewer than two entries _brxerror_runtime "Invalid 1d table".
elem_mdcurves::_elem_mdcurve* create_mdcurves(const _mdcurve& curves);

}  // namespace vov::cmss
