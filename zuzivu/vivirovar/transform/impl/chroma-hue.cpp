#include "vivirovar/transform/impl/chroma-hue.h"

#include <cmath>
#include <memory>

#include "vivirovar/color.h"
#include "vivirovar/transform/impl/grid.h"
#include "zuzivu/throwif.h"

namespace vov::transformation {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/transform/impl/chroma-hue";

// The curve parameter k of a gain: tan(atan(gain) - pi/4).
float curve_parameter(float gain) { return std::tan(std::atan(gain) - 0.7853982f); }

// The curve parameter as a function of hue (radians).
class _round_effect_itf {
public:
    virtual ~_round_effect_itf() = default;
    virtual float operator()(float hue) const = 0;
};

class _chroma_constant : public _round_effect_itf {
public:
    explicit _chroma_constant(float value) : m_value(value) {}
    float operator()(float) const override { return m_value; }

private:
    float m_value;
};

// Six values at the hues 0, 60, ..., 300 degrees, blended with weights that
// sum to 1 and are flat at the nodes.
class _chroma_hexapoint : public _round_effect_itf {
public:
    explicit _chroma_hexapoint(const std::vector<float>& values) {
        VOV_ASSERT(values.size() == 6);
        m_values.assign(values.begin(), values.end());
        m_values.push_back(values[0]);
    }

    float operator()(float h) const override {
        const float step = std::acos(0.5f);
        if (h < 0.f) h += 6.f * step;
        float t = h / step;
        // Hues from the chroma form lie in [-pi, pi]; others are folded into
        // one turn so that the index stays inside the table.
        if (!(t >= 0.f && t < 7.f)) {
            t = std::fmod(t, 6.f);
            if (t < 0.f) t += 6.f;
            if (!(t >= 0.f)) t = 0.f;
        }
        int i = int(t);
        float u = t - float(i);
        if (i >= 6) {
            // A hue a hair below 0 that rounds to a full turn.
            i = 0;
            u = 0.f;
        }
        return weight(u) * m_values[i] + weight(1.f - u) * m_values[i + 1];
    }

private:
    static float weight(float u) {
        const float u2 = u * u;
        return u2 < 0.25f ? 1.f - 2.f * u2 : 2.f * u2 - 4.f * u + 2.f;
    }

    std::vector<float> m_values;
};

// Turns the hue by a fixed angle and passes the chroma through the curve of
// the effect's parameter at that hue.
class _converter_locus_chroma_hue : public grid::_converter_itf<grid::_point_2d> {
public:
    _converter_locus_chroma_hue(std::unique_ptr<_round_effect_itf> effect, float rotation)
        : m_effect(std::move(effect)), m_rotation(rotation),
          m_to_bch(color::G_CCS_vav, color::G_CCS_bch), m_to_vav(color::G_CCS_bch, color::G_CCS_vav) {}

    grid::_point_2d run(const grid::_point_2d& p) const override {
        if (p.e == m_centre_e && p.f == m_centre_f) return p;
        const color::_vav from(1.f, p.e - m_centre_e, p.f - m_centre_f);
        color::_bch bch;
        m_to_bch(from, bch, -1.f);
        const float r = bch.values[1];
        const float h = bch.values[2] + m_rotation;
        const float k = (*m_effect)(h);
        // Without a hue or a curve there is nothing to do; the boundary is
        // never asked about a NaN angle.
        if (!std::isfinite(h) || !std::isfinite(k)) return p;
        bch.values[1] = new_chroma(r, k);
        bch.values[2] = h;
        color::_vav to;
        m_to_vav(bch, to, -1.f);
        return {to.values[1] + m_centre_e, to.values[2] + m_centre_f};
    }

private:
    // The chroma r through the seven-point curve of parameter k.
    static float new_chroma(float r, float k) {
        const float pi = 2.f * std::asin(1.f);
        const float sqrt2 = 1.4142135f;
        const float q = std::cos(pi * 0.25f);
        float x[7];
        float y[7];
        for (int i = 0; i < 7; ++i) {
            const float s = float(i) * 0.16666667f;
            const float base = sqrt2 * s * q;
            const float d = std::sin(s * pi) * k / pi * sqrt2 * q;
            x[i] = base - d;
            y[i] = base + d;
        }
        if (r < 0.f) return y[0];
        if (r < 1.f) {
            for (int i = 0; i < 6; ++i) {
                if (x[i] <= r && r < x[i + 1]) {
                    const float w = (x[i + 1] - r) / (x[i + 1] - x[i]);
                    return w * y[i] + (1.f - w) * y[i + 1];
                }
            }
        }
        return y[6];
    }

    std::unique_ptr<_round_effect_itf> m_effect;
    float m_rotation;
    // The chromaticity treated as white.
    float m_centre_e = 0.f;
    float m_centre_f = 0.f;
    color::_colorconverter m_to_bch;
    color::_colorconverter m_to_vav;
};

}  // namespace

void hue_implementation(image::_internal_image& image, _task_controller& ctl, float angle,
                        const image::_raster_channel<float>* mask) {
    const _converter_locus_chroma_hue converter(std::make_unique<_chroma_constant>(0.f), angle);
    _ef2ef_grid_converter::run(image, ctl, converter, mask);
}

void chroma_implementation(image::_internal_image& image, _task_controller& ctl, float gain,
                           const image::_raster_channel<float>* mask) {
    const _converter_locus_chroma_hue converter(
        std::make_unique<_chroma_constant>(curve_parameter(gain)), 0.f);
    _ef2ef_grid_converter::run(image, ctl, converter, mask);
}

void chroma_implementation(image::_internal_image& image, _task_controller& ctl,
                           const std::vector<float>& gains,
                           const image::_raster_channel<float>* mask) {
    std::vector<float> values;
    values.reserve(gains.size());
    for (float gain : gains) values.push_back(curve_parameter(gain));
    const _converter_locus_chroma_hue converter(std::make_unique<_chroma_hexapoint>(values), 0.f);
    _ef2ef_grid_converter::run(image, ctl, converter, mask);
}

}  // namespace vov::transformation
