/*
 * Runs chroma, the colour equalizer and hue. Each reads its parameters, returns early when they
 * leave colours unchanged, and otherwise passes them with the optional mask to its algorithm. The
 * equalizer's six gains are declared on demand by _equalizer_gain from the class's pattern,
 * descriptions, default and range, so run and get_schema use the same keys.
 */
#include "vivirovar/transform/ChromaHue.h"

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "vivirovar/transform/impl/chroma-hue.h"
#include "vivirovar/transform/refusal.h"
#include "vivirovar/transformbase/transform_mask.h"
#include "zuzivu/utils/mformat.h"

namespace vov::transformation {

namespace {

constexpr auto kSite = refusal_site("zuzivu/vivirovar/transform/ChromaHue");

// Gain i of the equalizer, declared from the class's pattern.
struct _equalizer_gain {
    std::string key;
    configuration::_float_param param;

    // key is declared before param, so it is already formatted when its c_str() reaches param;
    // with i = 2 the key is "gain2" and the description is the green one. Copying is deleted, so
    // the object stays where it was made.
    explicit _equalizer_gain(int i)
        : key((utils::_basic_mformat<char>(_colorequalizer::m_gain_name) % i).str()),
          param{key.c_str(), _colorequalizer::m_gain_desc[i], _colorequalizer::m_gain_default,
                _colorequalizer::m_gain_range} {}
    _equalizer_gain(const _equalizer_gain&) = delete;
};

}  // namespace

void _chroma::run(image::_internal_image& image, const configuration::_config_params& params,
                  _task_controller& controller) const {
    const float gain = m_gain.checked(params, kSite);
    // A gain within FLT_EPSILON of 1 returns before the mask is read.
    if (std::fabs(gain - 1.f) < FLT_EPSILON) return;
    chroma_implementation(image, controller, gain, get_mask(params, image));
}

configuration::_config_node _chroma::get_schema() const {
    return transform_schema(m_name, m_desc, m_gain);
}

void _colorequalizer::run(image::_internal_image& image,
                          const configuration::_config_params& params,
                          _task_controller& controller) const {
    std::vector<float> gains;
    bool neutral = true;
    // Every gain is read and checked even after one has moved away from 1, so any gain out of
    // range is refused. With gains 1, 1, 1.2, 1, 1, 1, neutral ends false and all six go to the
    // algorithm.
    for (int i = 0; i < m_gain_count; ++i) {
        const _equalizer_gain gain(i);
        gains.push_back(gain.param.checked(params, kSite));
        neutral = neutral && std::fabs(gains.back() - 1.f) <= FLT_EPSILON;
    }
    if (neutral) return;
    chroma_implementation(image, controller, gains, get_mask(params, image));
}

configuration::_config_node _colorequalizer::get_schema() const {
    auto node = transform_schema(m_name, m_desc);
    const intl::_dgettext tr(G_TRANSFORM_DOMAIN);
    // Each gain is registered with its description through tr, from the same declaration that run
    // reads.
    for (int i = 0; i < m_gain_count; ++i) node.register_param(_equalizer_gain(i).param, tr);
    return node;
}

void _hue::run(image::_internal_image& image, const configuration::_config_params& params,
               _task_controller& controller) const {
    const float angle = m_angle.get(params);
    // Into [0, 360).
    const float a = angle - 360.f * std::floor(angle / 360.f);
    // Written as a negated comparison, so a NaN angle also returns here, along with whole turns.
    if (!(std::fabs(a) > FLT_EPSILON)) return;
    // Degrees become radians, acos(-1) being pi; for example, 270 becomes about 4.712.
    hue_implementation(image, controller, a * (std::acos(-1.f) / 180.f), get_mask(params, image));
}

configuration::_config_node _hue::get_schema() const {
    return transform_schema(m_name, m_desc, m_angle);
}

}  // namespace vov::transformation
