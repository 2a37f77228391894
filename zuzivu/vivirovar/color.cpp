// The lane vectors of this unit never cross a library boundary.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "vivirovar/color.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <utility>

#include "vivirovar/color_lanes.h"
#include "vivirovar/utils/cpu_features.h"
#include "vivirovar/utils/float_exp_log.h"
#include "vivirovar/utils/locus.h"
#include "zuzivu/throwif.h"
#include "zuzivu/utils/autobuf.h"

namespace vov::color {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/color";
constexpr int kLineNoChain = 277;

constexpr float kMaxEf = 0.96f;

// XYZ to DEF and back, row by row.
constexpr float kXYZ2DEF[3][3] = {
    {0.205306172f, 0.712507367f, 0.467030764f},
    {1.8536675f, -1.27965927f, -0.442858607f},
    {-0.365451038f, 1.01199818f, -0.610424519f},
};
constexpr float kDEF2XYZ[3][3] = {
    {0.671159804f, 0.495500088f, 0.154017061f},
    {0.7061342f, 0.0247611608f, 0.522293389f},
    {0.768859208f, -0.255597144f, -0.864522398f},
};

// ---------------------------------------------------------------------------
// Pixel loops. Fixed strides get loops of their own, so that the compiler sees
// constant offsets and can vectorise the per-pixel arithmetic.

template <class Kernel>
inline void for_pixels(float* data, long stride, int n, const Kernel& kernel) {
    switch (stride) {
    case 8:
        for (int i = 0; i < n; ++i) kernel(data + 2 * static_cast<std::size_t>(i));
        return;
    case 12:
        for (int i = 0; i < n; ++i) kernel(data + 3 * static_cast<std::size_t>(i));
        return;
    case 16:
        for (int i = 0; i < n; ++i) kernel(data + 4 * static_cast<std::size_t>(i));
        return;
    default:
        break;
    }
    char* base = reinterpret_cast<char*>(data);
    for (int i = 0; i < n; ++i) kernel(reinterpret_cast<float*>(base + static_cast<long>(i) * stride));
}

inline float* pixel_at(float* data, long stride, int i) {
    return reinterpret_cast<float*>(reinterpret_cast<char*>(data) + static_cast<long>(i) * stride);
}
inline const float* pixel_at(const float* data, long stride, int i) {
    return reinterpret_cast<const float*>(reinterpret_cast<const char*>(data) +
                                          static_cast<long>(i) * stride);
}

// A step whose rule maps the three components of a pixel; Derived::rule(B0)
// gives the per-call rule object, called as rule(c0, c1, c2).
template <class Derived, int In, int Out>
class _triple_step : public _ccs2ccs_itf {
public:
    int in_ccs() const override { return In; }
    int out_ccs() const override { return Out; }

    void operator()(float* data, long stride, int n, float B0) const override {
        const auto rule = static_cast<const Derived*>(this)->rule(B0);
        for_pixels(data, stride, n, [&rule](float* p) {
            float c0 = p[0], c1 = p[1], c2 = p[2];
            rule(c0, c1, c2);
            p[0] = c0;
            p[1] = c1;
            p[2] = c2;
        });
    }

    void operator()(float* p0, float* p1, float* p2, int n, float B0) const override {
        const auto rule = static_cast<const Derived*>(this)->rule(B0);
        for (int i = 0; i < n; ++i) {
            float c0 = p0[i], c1 = p1[i], c2 = p2[i];
            rule(c0, c1, c2);
            p0[i] = c0;
            p1[i] = c1;
            p2[i] = c2;
        }
    }
};

// A step that maps the first component of a pixel alone (the brightness).
template <class Derived, int In, int Out>
class _first_step : public _ccs2ccs_itf {
public:
    int in_ccs() const override { return In; }
    int out_ccs() const override { return Out; }

    void operator()(float* data, long stride, int n, float B0) const override {
        const auto rule = static_cast<const Derived*>(this)->rule(B0);
        for_pixels(data, stride, n, [&rule](float* p) { p[0] = rule(p[0]); });
    }

    void operator()(float* p0, float*, float*, int n, float B0) const override {
        static_cast<const Derived*>(this)->rule(B0)(p0, p0, n);
    }
};

// A step that maps the last two components of a pixel (the chromaticity of a
// three-component system, or the whole pixel of ef and ch when First is 0).
template <class Derived, int In, int Out, int First>
class _pair_step : public _ccs2ccs_itf {
public:
    int in_ccs() const override { return In; }
    int out_ccs() const override { return Out; }

    void operator()(float* data, long stride, int n, float B0) const override {
        const auto rule = static_cast<const Derived*>(this)->rule(B0);
        for_pixels(data, stride, n, [&rule](float* p) {
            float a = p[First], b = p[First + 1];
            rule(a, b);
            p[First] = a;
            p[First + 1] = b;
        });
    }

    void operator()(float* p0, float* p1, float* p2, int n, float B0) const override {
        const auto rule = static_cast<const Derived*>(this)->rule(B0);
        float* pa = First == 0 ? p0 : p1;
        float* pb = First == 0 ? p1 : p2;
        for (int i = 0; i < n; ++i) {
            float a = pa[i], b = pb[i];
            rule(a, b);
            pa[i] = a;
            pb[i] = b;
        }
    }
};

// Dropping the brightness: the last two components move down.
template <int In, int Out>
class _drop_step : public _ccs2ccs_itf {
public:
    int in_ccs() const override { return In; }
    int out_ccs() const override { return Out; }

    void operator()(float* data, long stride, int n, float) const override {
        for_pixels(data, stride, n, [](float* p) {
            const float a = p[1], b = p[2];
            p[0] = a;
            p[1] = b;
        });
    }
    void operator()(float* p0, float* p1, float* p2, int n, float) const override {
        if (n < 1) return;
        std::memmove(p0, p1, static_cast<std::size_t>(n) * sizeof(float));
        std::memmove(p1, p2, static_cast<std::size_t>(n) * sizeof(float));
    }
};

// Adding a brightness: the two components move up, the first becomes the
// call's B0 (linear forms) or 1, the log brightness of B0 (log forms).
template <int In, int Out, bool Log>
class _add_step : public _ccs2ccs_itf {
public:
    int in_ccs() const override { return In; }
    int out_ccs() const override { return Out; }

    void operator()(float* data, long stride, int n, float B0) const override {
        const float first = Log ? 1.f : B0;
        for_pixels(data, stride, n, [first](float* p) {
            const float a = p[0], b = p[1];
            p[0] = first;
            p[1] = a;
            p[2] = b;
        });
    }
    void operator()(float* p0, float* p1, float* p2, int n, float B0) const override {
        if (n < 1) return;
        std::memmove(p2, p1, static_cast<std::size_t>(n) * sizeof(float));
        std::memmove(p1, p0, static_cast<std::size_t>(n) * sizeof(float));
        std::fill_n(p0, n, Log ? 1.f : B0);
    }
};

// ---------------------------------------------------------------------------
// The per-colour rules.

struct _matrix_rule {
    const float (*m)[3];
    void operator()(float& x, float& y, float& z) const {
        const float a = x, b = y, c = z;
        x = ((m[0][0] * a) + m[0][1] * b) + m[0][2] * c;
        y = ((m[1][0] * a) + m[1][1] * b) + m[1][2] * c;
        z = ((m[2][0] * a) + m[2][1] * b) + m[2][2] * c;
    }
};

struct _def2vav_rule {
    float limit2;   // squared chroma limit
    float overflow; // beyond it the chromaticity is meaningless
    float floor;    // brightness below it is black

    // Written without branches so that the loops vectorise; the selects give
    // the same results as the rule read step by step.
    void operator()(float& d, float& e, float& f) const {
        const float D = d, E = e, F = f;
        const float B = std::sqrt((D * D + E * E) + F * F);
        const float ce = E / B, cf = F / B;
        const float s = ce * ce + cf * cf;
        const float k = kMaxEf / std::sqrt(s);
        const bool clip = s > limit2;
        const bool black = (B < floor) | (clip & !(s < overflow));
        const float oe = clip ? ce * k : ce;
        const float of = clip ? cf * k : cf;
        d = black ? 0.f : B;
        e = black ? 0.f : oe;
        f = black ? 0.f : of;
    }
};

struct _vav2def_rule {
    void operator()(float& b, float& e, float& f) const {
        const float B = b, ce = e, cf = f;
        const float s = ce * ce + cf * cf;
        const bool outside = s > 1.f;
        const float q = B / std::sqrt(s);
        const float D = std::sqrt(1.f - s) * B;
        b = outside ? 0.f : D;
        e = outside ? ce * q : ce * B;
        f = outside ? cf * q : cf * B;
    }
};

// Chroma normalised to the locus: c grows linearly with the radius (scaled by
// the average locus radius) up to a radius of 0.1, then follows a quadratic
// that reaches exactly 1 on the boundary of human vision at the hue.
struct _chroma_rule {
    const utils::locus::_locus_polar* polar;
    float avg;
    float a;
    float K;

    explicit _chroma_rule(const utils::locus::_locus_polar* boundary, float average)
        : polar(boundary), avg(average), a(1.f / average), K(0.1f * (1.f / average) - 1.f) {}

    struct _quad {
        float qa, qb, qc;
    };
    _quad quad(float R) const {
        _quad q;
        q.qa = (K - a * (0.1f - R)) * (1.f / ((0.0100000007f - R * R) - 0.2f * (0.1f - R)));
        q.qb = a - 0.2f * q.qa;
        q.qc = (1.f - R * R * q.qa) - R * q.qb;
        return q;
    }

    // (e, f) -> (c, h)
    void to_polar(float& x, float& y) const {
        const float e = x, f = y;
        float r = std::sqrt(e * e + f * f);
        if (!(r <= 1.f)) r = 1.f;
        if (r < 0.f) r = 0.f;
        const float h = std::atan2(f, e);
        const float R = (*polar)(h);
        float c;
        if (std::fabs(a * R - 1.f) > 0.001f) {
            if (r <= 0.1f) {
                c = a * r;
            } else if (r >= R) {
                c = 1.f;
            } else {
                const _quad q = quad(R);
                c = (q.qa * r) * r + q.qb * r + q.qc;
            }
        } else {
            // The locus radius is within 0.1 percent of the average: linear up
            // to the average, 1 beyond it (also in the narrow window between
            // the average and a slightly larger locus radius).
            c = r <= avg ? a * r : 1.f;
        }
        x = c;
        y = h;
    }

    // (c, h) -> (e, f)
    void to_cartesian(float& x, float& y) const {
        const float c = x, h = y;
        const float R = (*polar)(h);
        float r;
        if (std::fabs(a * R - 1.f) > 0.001f) {
            if (c <= 0.1f * a) {
                r = c / a;
            } else if (c >= 1.f) {
                r = R;
            } else {
                const _quad q = quad(R);
                const float g = 0.5f * q.qb * (1.f / q.qa);
                const float w = std::sqrt((c - q.qc) * (1.f / q.qa) + g * g);
                r = q.qa > 0.f ? w - g : -g - w;
            }
        } else {
            r = c <= 1.f ? c / a : R;
        }
        x = std::cos(h) * r;
        y = std::sin(h) * r;
    }
};

_chroma_rule current_chroma_rule() {
    const utils::locus::_locus_polar* polar = utils::locus::_locus_polar::get();
    // The chroma forms need the locus of library start-up.
    VOV_ASSERT(polar != nullptr);
    return _chroma_rule(polar, utils::locus::_locus_polar::average());
}

struct _to_polar {
    _chroma_rule rule;
    void operator()(float& a, float& b) const { rule.to_polar(a, b); }
};
struct _to_cartesian {
    _chroma_rule rule;
    void operator()(float& a, float& b) const { rule.to_cartesian(a, b); }
};

// ---------------------------------------------------------------------------
// The twenty-two steps.

class _XYZ2DEF final : public _triple_step<_XYZ2DEF, G_CCS_XYZ, G_CCS_DEF> {
public:
    _matrix_rule rule(float) const { return {kXYZ2DEF}; }
};
class _DEF2XYZ final : public _triple_step<_DEF2XYZ, G_CCS_DEF, G_CCS_XYZ> {
public:
    _matrix_rule rule(float) const { return {kDEF2XYZ}; }
};
class _DEF2Vav final : public _triple_step<_DEF2Vav, G_CCS_DEF, G_CCS_Vav> {
public:
    _DEF2Vav(float limit2, float overflow, float floor) : m_rule{limit2, overflow, floor} {}
    _def2vav_rule rule(float) const { return m_rule; }

private:
    _def2vav_rule m_rule;
};
class _Vav2DEF final : public _triple_step<_Vav2DEF, G_CCS_Vav, G_CCS_DEF> {
public:
    _vav2def_rule rule(float) const { return {}; }
};

template <int In, int Out>
class _encode_step : public _first_step<_encode_step<In, Out>, In, Out> {
public:
    _B2b rule(float B0) const { return _B2b(B0); }
};

template <int In, int Out>
class _decode_step : public _first_step<_decode_step<In, Out>, In, Out> {
public:
    _b2B rule(float B0) const { return _b2B(B0); }
};
template <int In, int Out, int First>
class _polar_step : public _pair_step<_polar_step<In, Out, First>, In, Out, First> {
public:
    _to_polar rule(float) const { return {current_chroma_rule()}; }
};
template <int In, int Out, int First>
class _cartesian_step : public _pair_step<_cartesian_step<In, Out, First>, In, Out, First> {
public:
    _to_cartesian rule(float) const { return {current_chroma_rule()}; }
};

class _Vav2vav final : public _encode_step<G_CCS_Vav, G_CCS_vav> {};
class _vav2Vav final : public _decode_step<G_CCS_vav, G_CCS_Vav> {};
class _Vav2ef final : public _drop_step<G_CCS_Vav, G_CCS_ef> {};
class _ef2Vav final : public _add_step<G_CCS_ef, G_CCS_Vav, false> {};
class _vav2ef final : public _drop_step<G_CCS_vav, G_CCS_ef> {};
class _ef2vav final : public _add_step<G_CCS_ef, G_CCS_vav, true> {};
class _Bch2bch final : public _encode_step<G_CCS_Bch, G_CCS_bch> {};
class _bch2Bch final : public _decode_step<G_CCS_bch, G_CCS_Bch> {};
class _Bch2ch final : public _drop_step<G_CCS_Bch, G_CCS_ch> {};
class _ch2Bch final : public _add_step<G_CCS_ch, G_CCS_Bch, false> {};
class _bch2ch final : public _drop_step<G_CCS_bch, G_CCS_ch> {};
class _ch2bch final : public _add_step<G_CCS_ch, G_CCS_bch, true> {};
class _Vav2Bch final : public _polar_step<G_CCS_Vav, G_CCS_Bch, 1> {};
class _Bch2Vav final : public _cartesian_step<G_CCS_Bch, G_CCS_Vav, 1> {};
class _vav2bch final : public _polar_step<G_CCS_vav, G_CCS_bch, 1> {};
class _bch2vav final : public _cartesian_step<G_CCS_bch, G_CCS_vav, 1> {};
class _ef2ch final : public _polar_step<G_CCS_ef, G_CCS_ch, 0> {};
class _ch2ef final : public _cartesian_step<G_CCS_ch, G_CCS_ef, 0> {};

// ---------------------------------------------------------------------------
// The graph.

struct _conv_chain {
    std::size_t width;
    std::vector<_ccs2ccs_itf*> steps;
};

using _conv_map = std::map<std::pair<int, int>, _conv_chain>;

std::unique_ptr<std::vector<std::unique_ptr<_ccs2ccs_itf>>> G_ELEMENTS;
std::unique_ptr<_conv_map> G_CONV_MAP;

std::size_t width_of(int ccs) { return ccs_width(ccs); }

void rebuild_graph() {
    G_CONV_MAP->clear();
    _conv_map& map = *G_CONV_MAP;
    std::set<int> ids;
    for (const auto& step : *G_ELEMENTS) {
        const int in = step->in_ccs(), out = step->out_ccs();
        ids.insert(in);
        ids.insert(out);
        map[{in, out}] = {std::max(width_of(in), width_of(out)), {step.get()}};
    }
    for (const int x : ids) map[{x, x}] = {width_of(x), {}};

    // Relax until nothing changes; a strictly shorter route replaces an entry
    // at once, so ties keep the route found first in this order.
    for (bool changed = true; changed;) {
        changed = false;
        for (const int k : ids) {
            for (const int j : ids) {
                if (j == k) continue;
                for (const int i : ids) {
                    if (i == k || i == j) continue;
                    const auto ki = map.find({k, i});
                    const auto ij = map.find({i, j});
                    if (ki == map.end() || ij == map.end()) continue;
                    const auto kj = map.find({k, j});
                    const std::size_t current = kj == map.end() ? 1000 : kj->second.steps.size();
                    if (ki->second.steps.size() + ij->second.steps.size() >= current) continue;
                    _conv_chain chain;
                    chain.width = std::max(ki->second.width, ij->second.width);
                    chain.steps = ki->second.steps;
                    chain.steps.insert(chain.steps.end(), ij->second.steps.begin(),
                                       ij->second.steps.end());
                    map[{k, j}] = std::move(chain);
                    changed = true;
                }
            }
        }
    }
}

}  // namespace

_ccs2ccs_itf::~_ccs2ccs_itf() = default;

float get_max_ef() { return kMaxEf; }

namespace {

// The array forms eight values at a time, from the lane forms of
// color_lanes.h. The rules come by value, so that stores through the
// arrays cannot change them and their constants stay out of the loops.

[[gnu::target("avx2,fma")]] void B2b_avx2(const _B2b rule, const float* src, float* dst, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps(dst + i, lanes::B2b(rule, _mm256_loadu_ps(src + i)));
    for (; i < n; ++i) dst[i] = rule(src[i]);
}

[[gnu::target("avx2,fma")]] void b2B_avx2(const _b2B rule, const float* src, float* dst, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8) _mm256_storeu_ps(dst + i, lanes::b2B(rule, _mm256_loadu_ps(src + i)));
    for (; i < n; ++i) dst[i] = rule(src[i]);
}

// Three planes into three others, two vectors V of pixels a step, then
// one: convert(i, a, b, c) gives the N vectors of each from pixel i on.
// Returns the first pixel left, fewer than one vector before n.
template <class V, class Convert>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline int planes_in_steps(float* d0, float* d1,
                                                                          float* d2, int i, int n,
                                                                          const Convert& convert) {
    return lanes::in_steps<2, V>(i, n, [&]<int N, class W>(int at) VOV_LANES_STEP {
        W a[N], b[N], c[N];
        convert(at, a, b, c);
        lanes::store_n(d0 + at, a);
        lanes::store_n(d1 + at, b);
        lanes::store_n(d2 + at, c);
    });
}

// vav planes to DEF planes in one pass: _b2B, then _vav2def_rule with the
// same operations lanes wide (the selects as blends), from pixel i on;
// returns the first pixel left, fewer than eight before n.
template <class V>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline int vav_to_DEF_lanes(
    const _b2B& rule, const float* s0, const float* s1, const float* s2, float* d0, float* d1,
    float* d2, int i, int n) {
    return planes_in_steps<V>(d0, d1, d2, i, n,
                              [&]<int N, class W>(int at, W(&D)[N], W(&E)[N], W(&F)[N])
                                  VOV_LANES_STEP {
                                      lanes::vav2def_at(rule, s0 + at, s1 + at, s2 + at, D, E, F);
                                  });
}

// The pixels a vector loop leaves, one at a time.
void vav_to_DEF_rest(const _b2B& rule, const float* s0, const float* s1, const float* s2,
                     float* d0, float* d1, float* d2, int i, int n) {
    const _vav2def_rule to_DEF;
    for (; i < n; ++i) {
        float b = rule(s0[i]), e = s1[i], f = s2[i];
        to_DEF(b, e, f);
        d0[i] = b;
        d1[i] = e;
        d2[i] = f;
    }
}

[[gnu::target("avx2,fma")]] void vav_to_DEF_avx2(const _b2B rule, const float* s0,
                                                 const float* s1, const float* s2, float* d0,
                                                 float* d1, float* d2, int n) {
    const int i = vav_to_DEF_lanes<__m256>(rule, s0, s1, s2, d0, d1, d2, 0, n);
    vav_to_DEF_rest(rule, s0, s1, s2, d0, d1, d2, i, n);
}

#if VOV_AVX512_LOOPS
[[gnu::target(VOV_AVX512_TARGET), gnu::flatten]] void vav_to_DEF_avx512(
    const _b2B rule, const float* s0, const float* s1, const float* s2, float* d0, float* d1,
    float* d2, int n) {
    int i = vav_to_DEF_lanes<__m512>(rule, s0, s1, s2, d0, d1, d2, 0, n);
    i = vav_to_DEF_lanes<__m256>(rule, s0, s1, s2, d0, d1, d2, i, n);
    vav_to_DEF_rest(rule, s0, s1, s2, d0, d1, d2, i, n);
}
#endif

// DEF planes to vav planes in one pass: _def2vav_rule lanes wide, then
// _B2b, from pixel i on; returns the first pixel left, fewer than eight
// before n.
template <class V>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline int DEF_to_vav_lanes(
    const _def2vav_rule& to_Vav, const _B2b& rule, const float* s0, const float* s1,
    const float* s2, float* d0, float* d1, float* d2, int i, int n) {
    const lanes::_def2vav_limits limits{kMaxEf, to_Vav.limit2, to_Vav.overflow, to_Vav.floor};
    return planes_in_steps<V>(d0, d1, d2, i, n,
                              [&]<int N, class W>(int at, W(&b)[N], W(&e)[N], W(&f)[N])
                                  VOV_LANES_STEP {
                                      lanes::def2vav_at(limits, rule, s0 + at, s1 + at, s2 + at,
                                                        b, e, f);
                                  });
}

void DEF_to_vav_rest(const _def2vav_rule& to_Vav, const _B2b& rule, const float* s0,
                     const float* s1, const float* s2, float* d0, float* d1, float* d2, int i,
                     int n) {
    for (; i < n; ++i) {
        float d = s0[i], e = s1[i], f = s2[i];
        to_Vav(d, e, f);
        d0[i] = rule(d);
        d1[i] = e;
        d2[i] = f;
    }
}

[[gnu::target("avx2,fma")]] void DEF_to_vav_avx2(const _def2vav_rule to_Vav, const _B2b rule,
                                                 const float* s0, const float* s1,
                                                 const float* s2, float* d0, float* d1, float* d2,
                                                 int n) {
    const int i = DEF_to_vav_lanes<__m256>(to_Vav, rule, s0, s1, s2, d0, d1, d2, 0, n);
    DEF_to_vav_rest(to_Vav, rule, s0, s1, s2, d0, d1, d2, i, n);
}

#if VOV_AVX512_LOOPS
[[gnu::target(VOV_AVX512_TARGET), gnu::flatten]] void DEF_to_vav_avx512(
    const _def2vav_rule to_Vav, const _B2b rule, const float* s0, const float* s1,
    const float* s2, float* d0, float* d1, float* d2, int n) {
    int i = DEF_to_vav_lanes<__m512>(to_Vav, rule, s0, s1, s2, d0, d1, d2, 0, n);
    i = DEF_to_vav_lanes<__m256>(to_Vav, rule, s0, s1, s2, d0, d1, d2, i, n);
    DEF_to_vav_rest(to_Vav, rule, s0, s1, s2, d0, d1, d2, i, n);
}
#endif

}  // namespace

void _B2b::operator()(const float* src, float* dst, int n) const {
    if (utils::exp_log_vectorised()) {
        B2b_avx2(*this, src, dst, n);
        return;
    }
    for (int i = 0; i < n; ++i) dst[i] = (*this)(src[i]);
}

_b2B::_b2B(float B0)
    : m_B0(B0),
      m_bmax(static_cast<float>(std::log(static_cast<double>(FLT_MAX) / static_cast<double>(B0))) +
             1.f) {}

void _b2B::operator()(const float* src, float* dst, int n) const {
    if (utils::exp_log_vectorised()) {
        b2B_avx2(*this, src, dst, n);
        return;
    }
    for (int i = 0; i < n; ++i) dst[i] = (*this)(src[i]);
}

void g_register_ccs2ccs(_ccs2ccs_itf* step) {
    std::unique_ptr<_ccs2ccs_itf> owned(step);
    if (!G_ELEMENTS) G_ELEMENTS = std::make_unique<std::vector<std::unique_ptr<_ccs2ccs_itf>>>();
    if (!G_CONV_MAP) G_CONV_MAP = std::make_unique<_conv_map>();
    G_ELEMENTS->push_back(std::move(owned));
    rebuild_graph();
}

namespace {

// The converter graph with every step of the library.
void build_graph() {
    G_CONV_MAP = std::make_unique<_conv_map>();
    G_ELEMENTS = std::make_unique<std::vector<std::unique_ptr<_ccs2ccs_itf>>>();
    g_register_ccs2ccs(new _XYZ2DEF);
    g_register_ccs2ccs(new _DEF2XYZ);
    g_register_ccs2ccs(new _DEF2Vav(0.9216f, 1.7014117e38f, FLT_MIN));
    g_register_ccs2ccs(new _Vav2DEF);
    g_register_ccs2ccs(new _Vav2vav);
    g_register_ccs2ccs(new _vav2Vav);
    g_register_ccs2ccs(new _Vav2ef);
    g_register_ccs2ccs(new _ef2Vav);
    g_register_ccs2ccs(new _vav2ef);
    g_register_ccs2ccs(new _ef2vav);
    g_register_ccs2ccs(new _Bch2bch);
    g_register_ccs2ccs(new _bch2Bch);
    g_register_ccs2ccs(new _Bch2ch);
    g_register_ccs2ccs(new _ch2Bch);
    g_register_ccs2ccs(new _bch2ch);
    g_register_ccs2ccs(new _ch2bch);
    g_register_ccs2ccs(new _Vav2Bch);
    g_register_ccs2ccs(new _Bch2Vav);
    g_register_ccs2ccs(new _vav2bch);
    g_register_ccs2ccs(new _bch2vav);
    g_register_ccs2ccs(new _ef2ch);
    g_register_ccs2ccs(new _ch2ef);
}

}  // namespace

void color_init() {
    // The graph is built once: converters keep pointers into it, so building
    // it again (start-up may run more than once) would leave them dangling.
    if (G_CONV_MAP && G_ELEMENTS) return;
    try {
        build_graph();
    } catch (...) {
        // A start-up that fails part way (memory exhausted) leaves no graph,
        // so that the next one builds it whole.
        G_CONV_MAP.reset();
        G_ELEMENTS.reset();
        throw;
    }
}

// ---------------------------------------------------------------------------
// _colorconverter

struct _colorconverter::_impl {
    int from;
    int to;
    const _conv_chain* chain;
    // The chains between vav and DEF, which resampling runs on every row,
    // also have a one-pass plane form: the DEF2Vav step of the one to vav, and
    // which of the two this converter is.
    const _DEF2Vav* to_Vav = nullptr;
    bool vav_to_DEF = false;

    void run(float* data, long stride, int n, float B0) const {
        for (const _ccs2ccs_itf* step : chain->steps) (*step)(data, stride, n, B0);
    }
    void run(float* p0, float* p1, float* p2, int n, float B0) const {
        for (const _ccs2ccs_itf* step : chain->steps) (*step)(p0, p1, p2, n, B0);
    }
};

namespace {

// Working room of per_pixel floats for n pixels (one float when empty).
utils::_autobuf<float> working_room(int n, int per_pixel) {
    return utils::_autobuf<float>(static_cast<std::int64_t>(std::max(n, 0)) * per_pixel);
}

// Copies the first `count` floats of each pixel between strided storages.
void copy_pixels(const float* src, long src_stride, float* dst, long dst_stride, int n,
                 std::size_t count) {
    for (int i = 0; i < n; ++i) {
        const float* s = pixel_at(src, src_stride, i);
        float* d = pixel_at(dst, dst_stride, i);
        float v[3] = {s[0], s[1], count > 2 ? s[2] : 0.f};
        for (std::size_t c = 0; c < count; ++c) d[c] = v[c];
    }
}

// True when each target plane is its source plane or overlaps none of the
// sources, so that a pass reading all three sources and writing the three
// targets pixel by pixel gives what copying first and converting in place
// gives.
bool separate_or_same(const float* s0, const float* s1, const float* s2, const float* d0,
                      const float* d1, const float* d2, int n) {
    const float* s[3] = {s0, s1, s2};
    const float* d[3] = {d0, d1, d2};
    const auto before = [](const float* a, const float* b) { return std::less<const float*>()(a, b); };
    for (int k = 0; k < 3; ++k) {
        if (d[k] == s[k]) continue;
        for (int j = 0; j < 3; ++j)
            if (before(d[k], s[j] + n) && before(s[j], d[k] + n)) return false;
    }
    return true;
}

void copy_plane(const float* src, float* dst, int n) {
    if (n < 1 || src == dst) return;
    std::memmove(dst, src, static_cast<std::size_t>(n) * sizeof(float));
}

}  // namespace

_colorconverter::_colorconverter(int from, int to) {
    auto impl = std::make_unique<_impl>();
    impl->from = from;
    impl->to = to;
    // Nothing converts before library start-up has built the graph.
    VOV_ASSERT(G_CONV_MAP != nullptr);
    const auto iter = G_CONV_MAP->find({from, to});
    VOV_ASSERT_AT(kLineNoChain, iter != G_CONV_MAP->end());
    impl->chain = &iter->second;
    const auto& steps = impl->chain->steps;
    if (steps.size() == 2 && from == G_CCS_vav && to == G_CCS_DEF &&
        dynamic_cast<const _vav2Vav*>(steps[0]) && dynamic_cast<const _Vav2DEF*>(steps[1]))
        impl->vav_to_DEF = true;
    if (steps.size() == 2 && from == G_CCS_DEF && to == G_CCS_vav &&
        dynamic_cast<const _Vav2vav*>(steps[1]))
        impl->to_Vav = dynamic_cast<const _DEF2Vav*>(steps[0]);
    m_impl = std::move(impl);
}

_colorconverter::~_colorconverter() = default;

int _colorconverter::from() const { return m_impl->from; }
int _colorconverter::to() const { return m_impl->to; }
const std::vector<_ccs2ccs_itf*>& _colorconverter::chain() const { return m_impl->chain->steps; }
unsigned _colorconverter::width() const { return static_cast<unsigned>(m_impl->chain->width); }

void _colorconverter::interleaved_to_interleaved(const float* src, long src_stride, float* dst,
                                                 long dst_stride, int n, float B0) const {
    const std::size_t W = m_impl->chain->width;
    const std::size_t wf = width_of(m_impl->from), wt = width_of(m_impl->to);
    if (src == dst && std::max(wf, wt) >= W) {
        m_impl->run(dst, dst_stride, n, B0);
        return;
    }
    if (W == 3 && wt == 2) {
        // The target is too narrow to work in: convert in a packed copy.
        utils::_autobuf<float> work = working_room(n, 3);
        copy_pixels(src, src_stride, work.data(), 12, n, wf);
        m_impl->run(work.data(), 12, n, B0);
        copy_pixels(work.data(), 12, dst, dst_stride, n, 2);
        return;
    }
    copy_pixels(src, src_stride, dst, dst_stride, n, wf);
    m_impl->run(dst, dst_stride, n, B0);
}

void _colorconverter::separated_to_separated(const float* s0, const float* s1, const float* s2,
                                             float* d0, float* d1, float* d2, int n,
                                             float B0) const {
    const std::size_t W = m_impl->chain->width;
    const std::size_t wf = width_of(m_impl->from), wt = width_of(m_impl->to);
    if ((m_impl->vav_to_DEF || m_impl->to_Vav) && n > 0 && d2 != nullptr &&
        utils::exp_log_vectorised() &&
        separate_or_same(s0, s1, s2, d0, d1, d2, n)) {
        auto* vav_to_DEF = vav_to_DEF_avx2;
        auto* DEF_to_vav = DEF_to_vav_avx2;
#if VOV_AVX512_LOOPS
        if (utils::cpu_has_avx512()) {
            vav_to_DEF = vav_to_DEF_avx512;
            DEF_to_vav = DEF_to_vav_avx512;
        }
#endif
        if (m_impl->vav_to_DEF)
            vav_to_DEF(_b2B(B0), s0, s1, s2, d0, d1, d2, n);
        else
            DEF_to_vav(m_impl->to_Vav->rule(B0), _B2b(B0), s0, s1, s2, d0, d1, d2, n);
        return;
    }
    if (s0 == d0 && s1 == d1 && s2 == d2 && std::max(wf, wt) >= W) {
        m_impl->run(d0, d1, d2, n, B0);
        return;
    }
    if (W == 3 && wt == 2 && d2 == nullptr) {
        utils::_autobuf<float> work = working_room(n, 1);
        separated_to_separated(s0, s1, s2, d0, d1, work.data(), n, B0);
        return;
    }
    VOV_ASSERT(n < 1 || W == 2 || d2 != nullptr);
    copy_plane(s0, d0, n);
    copy_plane(s1, d1, n);
    if (wf == 3) copy_plane(s2, d2, n);
    m_impl->run(d0, d1, d2, n, B0);
}

void _colorconverter::interleaved_to_separated(const float* src, long src_stride, float* d0,
                                               float* d1, float* d2, int n, float B0) const {
    const std::size_t W = m_impl->chain->width;
    const std::size_t wf = width_of(m_impl->from), wt = width_of(m_impl->to);
    if (W == 3 && wt == 2 && d2 == nullptr) {
        utils::_autobuf<float> work = working_room(n, 1);
        interleaved_to_separated(src, src_stride, d0, d1, work.data(), n, B0);
        return;
    }
    VOV_ASSERT(n < 1 || W == 2 || d2 != nullptr);
    for (int i = 0; i < n; ++i) {
        const float* p = pixel_at(src, src_stride, i);
        d0[i] = p[0];
        d1[i] = p[1];
        if (wf == 3) d2[i] = p[2];
    }
    m_impl->run(d0, d1, d2, n, B0);
}

void _colorconverter::separated_to_interleaved(const float* s0, const float* s1, const float* s2,
                                               float* dst, long dst_stride, int n,
                                               float B0) const {
    const std::size_t W = m_impl->chain->width;
    const std::size_t wf = width_of(m_impl->from), wt = width_of(m_impl->to);
    const auto interleave = [&](float* out, long stride) {
        for (int i = 0; i < n; ++i) {
            float* p = pixel_at(out, stride, i);
            p[0] = s0[i];
            p[1] = s1[i];
            if (wf == 3) p[2] = s2[i];
        }
    };
    if (W == 3 && wt == 2) {
        utils::_autobuf<float> work = working_room(n, 3);
        interleave(work.data(), 12);
        m_impl->run(work.data(), 12, n, B0);
        copy_pixels(work.data(), 12, dst, dst_stride, n, 2);
        return;
    }
    if (W == 3 && wf == 3 && wt == 3) {
        // Three planes in, three components out: the steps run on planes (each
        // step's plane loop does what its pixel loop does, and vectorises), a
        // stretch at a time in room that stays in the cache, then interleave.
        constexpr int kStretch = 256;
        float room[3][kStretch];
        for (int first = 0; first < n; first += kStretch) {
            const int m = std::min(kStretch, n - first);
            const std::size_t bytes = static_cast<std::size_t>(m) * sizeof(float);
            std::memcpy(room[0], s0 + first, bytes);
            std::memcpy(room[1], s1 + first, bytes);
            std::memcpy(room[2], s2 + first, bytes);
            m_impl->run(room[0], room[1], room[2], m, B0);
            for (int i = 0; i < m; ++i) {
                float* p = pixel_at(dst, dst_stride, first + i);
                p[0] = room[0][i];
                p[1] = room[1][i];
                p[2] = room[2][i];
            }
        }
        return;
    }
    interleave(dst, dst_stride);
    m_impl->run(dst, dst_stride, n, B0);
}

namespace {
constexpr long kRecord = static_cast<long>(sizeof(_colorbase));
}

void _colorconverter::interleaved_to_color(const float* src, long src_stride, _colorbase* dst,
                                           int n, float B0) const {
    if (n < 1) return;
    interleaved_to_interleaved(src, src_stride, dst[0].values, kRecord, n, B0);
    for (int i = 0; i < n; ++i) dst[i].ccs = m_impl->to;
}

void _colorconverter::color_to_interleaved(const _colorbase* src, float* dst, long dst_stride,
                                           int n, float B0) const {
    if (n < 1) return;
    interleaved_to_interleaved(src[0].values, kRecord, dst, dst_stride, n, B0);
}

void _colorconverter::color_to_color(const _colorbase* src, _colorbase* dst, int n,
                                     float B0) const {
    if (n < 1) return;
    interleaved_to_interleaved(src[0].values, kRecord, dst[0].values, kRecord, n, B0);
    for (int i = 0; i < n; ++i) dst[i].ccs = m_impl->to;
}

void _colorconverter::color_to_separated(const _colorbase* src, float* d0, float* d1, float* d2,
                                         int n, float B0) const {
    if (n < 1) return;
    interleaved_to_separated(src[0].values, kRecord, d0, d1, d2, n, B0);
}

void _colorconverter::separated_to_color(const float* s0, const float* s1, const float* s2,
                                         _colorbase* dst, int n, float B0) const {
    if (n < 1) return;
    separated_to_interleaved(s0, s1, s2, dst[0].values, kRecord, n, B0);
    for (int i = 0; i < n; ++i) dst[i].ccs = m_impl->to;
}

void _colorconverter::operator()(const _colorbase& src, _colorbase& dst, float B0) const {
    color_to_color(&src, &dst, 1, B0);
}

void _colorconverter::convert(const _colorbase& src, _colorbase& dst, float B0) {
    const _colorconverter converter(src.ccs, dst.ccs);
    converter(src, dst, B0);
}

void _colorbase::set(const _colorbase& colour, float B0) {
    const _colorconverter converter(colour.ccs, ccs);
    _colorbase result = *this;
    converter(colour, result, B0);
    *this = result;
}

}  // namespace vov::color
