/*
 * Implements the per-channel curve element. Each curve record becomes an identity, parametric or
 * tabular evaluator, and the list is padded with identities to a multiple of four. Each evaluator
 * gets a lookup table from sampled_curve, forward or, after invert, backward, and run reads these
 * tables through table_index. plan sorts channels into table channels and scaled identity
 * channels. Any change to tables or factors must be followed by plan, which fill_tables and
 * account_before_scale3 both call.
 */
#include "vivirovar/cmss/elem_mdcurves.h"

#include <cfloat>
#include <cmath>

#include "vivirovar/cmss/cmss_errors.h"

namespace vov::cmss {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/cmss/elem_mdcurves";
constexpr int kLineInvalidTable = 195;

bool near(float v, float target) { return std::fabs(v - target) < FLT_EPSILON; }

// Interpolates v in the search table s onto the value table values; s is
// taken as ascending.
float interpolate(const std::vector<float>& s, const std::vector<float>& values, float v) {
    // s is clamped at both ends, and the binary search keeps s[lo] < v <= s[hi] before
    // interpolating linearly. With s {0, 0.5, 1}, values {0, 0.2, 1} and v 0.75, it gets lo 1 and
    // hi 2, giving (0.25 * 0.2 + 0.25 * 1) / 0.5 = 0.6.
    const std::size_t last = s.size() - 1;
    if (v <= s[0]) return values[0];
    if (v >= s[last]) return values[last];
    std::size_t lo = 0, hi = last;
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        if (v > s[mid])
            lo = mid;
        else
            hi = mid;
    }
    return ((s[hi] - v) * values[lo] + (v - s[lo]) * values[hi]) / (s[hi] - s[lo]);
}

}  // namespace

// Parametric curves count as identity when the power segment reduces to y = x and the linear
// segment is either unused (d <= 0) or is itself y = x. Other kinds always count as identity.
bool is_identity_curve(const _1dcurve& c) {
    switch (c.kind) {
        case _1dcurve::TABLE:
            return c.table.size() == 2 && c.table[0] == 0.0f && c.table[1] == 1.0f;
        case _1dcurve::PARAMETRIC:
            if (!(near(c.g, 1.0f) && near(c.a, 1.0f) && near(c.b, 0.0f) && near(c.e, 0.0f)))
                return false;
            return c.d <= 0.0f || (near(c.c, 1.0f) && near(c.f, 0.0f));
        default:
            return true;
    }
}

namespace elem_mdcurves {

// m_t is the power segment's value at x = d; backward uses it to choose the segment.
_1d_functional::_1d_functional(const _1dcurve& c)
    : m_g(c.g), m_a(c.a), m_b(c.b), m_e(c.e), m_c(c.c), m_f(c.f), m_d(c.d),
      m_t(std::pow(m_a * m_d + m_b, m_g) + m_e) {}

float _1d_functional::forward(float x) const {
    if (x >= m_d) return std::pow(m_a * x + m_b, m_g) + m_e;
    return m_c * x + m_f;
}

// For a pure gamma 2.2 (a 1, b 0, e 0, d 0), m_t is 0, and y 0.5 inverts to about 0.7297.
float _1d_functional::backward(float y) const {
    if (y > m_t) return (std::pow(y - m_e, 1.0f / m_g) - m_b) / m_a;
    // A flat segment (the pure and offset power curves of profiles have
    // c = 0) inverts to where the power segment begins, not to 0/0.
    if (m_c == 0.0f) return m_d;
    return (y - m_f) / m_c;
}

// The n entries sit at evenly spaced inputs from 0 to 1, for example 0, 0.25, 0.5, 0.75, 1 for
// five entries.
_1d_tabular::_1d_tabular(const _1dcurve& c) : m_ys(c.table) {
    const std::size_t n = m_ys.size();
    if (n < 2)
        cmss_fail(kSource, kLineInvalidTable, cmss_tr("Invalid 1d table"));
    m_xs.resize(n);
    for (std::size_t k = 0; k < n; ++k)
        m_xs[k] = static_cast<float>(k) / static_cast<float>(n - 1);
}

float _1d_tabular::forward(float x) const { return interpolate(m_xs, m_ys, x); }

// The roles of the two tables swap, so the inverse relies on the entries ascending.
float _1d_tabular::backward(float y) const { return interpolate(m_ys, m_xs, y); }

_elem_mdcurve::_elem_mdcurve(const _mdcurve& curves) : m_n(curves.size()) {
    VOV_ASSERT(curves.size() <= _cmss_line::CHANNELS);
    const _1dcurve identity;
    const auto add = [&](std::unique_ptr<_1d_basic> curve, const _1dcurve& record) {
        m_curves.push_back(std::move(curve));
        m_records.push_back(record);
    };
    for (const _1dcurve& c : curves) {
        // Curves that act as identity keep a default record instead of their own.
        if (is_identity_curve(c))
            add(std::make_unique<_1d_id>(), identity);
        else if (c.kind == _1dcurve::PARAMETRIC)
            add(std::make_unique<_1d_functional>(c), c);
        else
            add(std::make_unique<_1d_tabular>(c), c);
    }
    while (m_curves.size() % 4 != 0) add(std::make_unique<_1d_id>(), identity);
    // With three curves the padding adds one identity, giving four; the tables start as forward
    // samples.
    fill_tables(false);
}

_elem_mdcurve::~_elem_mdcurve() = default;

// Tables are rebuilt from the stored records and every factor is reset to 1. An
// account_before_scale3 made before invert is therefore lost.
void _elem_mdcurve::fill_tables(bool backward) {
    for (std::size_t i = 0; i < m_curves.size(); ++i)
        m_curves[i]->m_table = sampled_curve(m_records[i], *m_curves[i], backward);
    m_factors.assign(m_curves.size(), 1.0f);
    plan();
}

// Non-identity curves become table channels. Identities become scale channels only when a factor
// other than 1 was folded into them; the rest are skipped.
void _elem_mdcurve::plan() {
    m_table_channels.clear();
    m_scale_channels.clear();
    for (std::size_t i = 0; i < m_curves.size(); ++i) {
        const bool identity = dynamic_cast<const _1d_id*>(m_curves[i].get()) != nullptr;
        if (!identity && i < m_n)
            m_table_channels.push_back(static_cast<std::uint32_t>(i));
        else if (identity && m_factors[i] != 1.0f)
            m_scale_channels.push_back(static_cast<std::uint32_t>(i));
    }
}

void _elem_mdcurve::run(_cmss_line& line) const {
    const std::size_t nt = m_table_channels.size();
    const std::size_t ns = m_scale_channels.size();
    if (nt == 0 && ns == 0) return;
    const float* tables[_cmss_line::CHANNELS];
    std::uint32_t table_channel[_cmss_line::CHANNELS];
    for (std::size_t t = 0; t < nt; ++t) {
        table_channel[t] = m_table_channels[t];
        tables[t] = m_curves[m_table_channels[t]]->table().data();
    }
    float factor[_cmss_line::CHANNELS];
    std::uint32_t scale_channel[_cmss_line::CHANNELS];
    for (std::size_t s = 0; s < ns; ++s) {
        scale_channel[s] = m_scale_channels[s];
        factor[s] = m_factors[m_scale_channels[s]];
    }

    float* p = line.data();
    // This path serves exactly channels 0, 1 and 2 through tables with no scales: one
    // table_indices call gives all three indices.
    if (ns == 0 && nt == 3 && table_channel[0] == 0 && table_channel[1] == 1 && table_channel[2] == 2) {
        // The usual colour curves: the three indices of a pixel at once.
        for (std::uint64_t i = 0, n = line.size(); i < n; ++i, p += _cmss_line::CHANNELS) {
            const simd::v4si k = table_indices(simd::load4(p));
            p[0] = tables[0][k[0]];
            p[1] = tables[1][k[1]];
            p[2] = tables[2][k[2]];
        }
        return;
    }
    for (std::uint64_t i = 0, n = line.size(); i < n; ++i, p += _cmss_line::CHANNELS) {
        for (std::size_t t = 0; t < nt; ++t) {
            // Clamp in float first: NaN and anything from 65535 up read the
            // last entry, negatives the first.
            p[table_channel[t]] = tables[t][table_index(p[table_channel[t]])];
        }
        for (std::size_t s = 0; s < ns; ++s) p[scale_channel[s]] = p[scale_channel[s]] * factor[s];
    }
}

// Returns nullptr for identity and scale channels, which have no table in use.
const float* _elem_mdcurve::table_of(std::uint32_t c) const {
    for (const std::uint32_t t : m_table_channels)
        if (t == c) return m_curves[c]->table().data();
    return nullptr;
}

bool _elem_mdcurve::changes(std::uint32_t c) const {
    for (const std::uint32_t t : m_table_channels)
        if (t == c) return true;
    for (const std::uint32_t t : m_scale_channels)
        if (t == c) return true;
    return false;
}

bool _elem_mdcurve::is_identity() const {
    for (const auto& curve : m_curves)
        if (!curve->m_table->identity) return false;
    return true;
}

void _elem_mdcurve::invert() { fill_tables(true); }

// The curves run before the Scale3, so each table entry of channels 0 to 2 is multiplied by s_i.
// For identity channels the factor carries it instead: s1 = 2 turns channel 1 into a scale
// channel, and 0.3 becomes 0.6.
void _elem_mdcurve::account_before_scale3(float s0, float s1, float s2) {
    VOV_ASSERT(m_curves.size() >= 3);
    const float s[3] = {s0, s1, s2};
    for (std::size_t i = 0; i < 3; ++i) {
        std::vector<float> scaled = m_curves[i]->table();
        for (float& v : scaled) v = v * s[i];
        m_curves[i]->m_table = std::make_shared<const _sampled_curve>(std::move(scaled));
        m_factors[i] = m_factors[i] * s[i];
    }
    plan();
}

}  // namespace elem_mdcurves

elem_mdcurves::_elem_mdcurve* create_mdcurves(const _mdcurve& curves) {
    return new elem_mdcurves::_elem_mdcurve(curves);
}

}  // namespace vov::cmss
