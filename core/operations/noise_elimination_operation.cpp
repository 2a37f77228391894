/*
 * Builds up to two noise-removal library steps from the operation's fields, and writes or reads
 * those fields through presets. _convert_params rebuilds the step list and recipe text from
 * scratch on each call, so the fields must be set before it. The preset methods use their own
 * plain keys, separate from the step keys. The two enable flags decide which steps exist, and
 * brightness always precedes colour.
 */
#include "core/operations/noise_elimination_operation.h"

#include <string>

#include "core/presets/preset_item.h"
#include "vivirovar/transform/Noise.h"
#include "vivirovar/zorerror.h"

namespace {
constexpr const char* kRadiusBrightness = "radius_br";
constexpr const char* kRadiusColor = "radius_chr";
constexpr const char* kSigmaBrightness = "sigma_br";
constexpr const char* kSigmaColor = "sigma_chr";
const std::wstring kEnable = L"enable";
const std::wstring kDisable = L"disable";

// Builds one step whose sigma and radius keys are scoped to the filter's name through step_key;
// the Filter type supplies both the name and the parameter descriptors.
template <class Filter>
_operation_lib noiseStep(float radius, float sigma) {
    const auto key = [](const vov::configuration::_float_param& param) {
        return vov::transformation::step_key(Filter::m_name, param.name);
    };
    vov::configuration::_config_params params;
    params.set_float(key(Filter::m_sigma), sigma);
    params.set_float(key(Filter::m_radius), radius);
    return _operation_lib(Filter::m_name, params);
}

// Formats one part of the recipe with three decimals; for example, radius 3 and threshold 32 give
// "Noise Elimination Color(3.000pix, 32.000)".
QString recipePart(const char* kind, float radius, float threshold) {
    return QStringLiteral("Noise Elimination %1(%2pix, %3)")
        .arg(QLatin1String(kind))
        .arg(double(radius), 0, 'f', 3)
        .arg(double(threshold), 0, 'f', 3);
}
}  // namespace

noiseEliminationOperation::noiseEliminationOperation()
    : _operation_ui(vov::ui::common_types::_operation_type::OT_NOISE_ELIMINATION) {}

noiseEliminationOperation::~noiseEliminationOperation() = default;

void noiseEliminationOperation::_convert_params() {
    using namespace vov::transformation;
    m_steps.clear();
    QString text;
    if (m_brightness_on) {
        text = recipePart("Brightness", m_radius_brightness, m_threshold_brightness);
        m_steps.append(noiseStep<_nr_brightness>(m_radius_brightness, m_threshold_brightness));
    }
    if (m_color_on) {
        // The slash goes in only when the brightness part was already written; with only colour
        // on, the text starts with the colour part.
        if (!text.isEmpty()) text += QLatin1Char('/');
        text += recipePart("Color", m_radius_color, m_threshold_color);
        m_steps.append(noiseStep<_nr_chromatic>(m_radius_color, m_threshold_color));
    }
    // With both flags off, the step list and the recipe text are both empty.
    setRecipe(text);
}

void noiseEliminationOperation::_create_preset(_preset_item& item) const {
    using namespace vov::transformation;
    vov::configuration::_config_params params = item.get_params();
    // The on/off flags are stored under the transformation names themselves, as the strings enable
    // or disable.
    params.set_string(_nr_brightness::m_name, m_brightness_on ? kEnable : kDisable);
    params.set_string(_nr_chromatic::m_name, m_color_on ? kEnable : kDisable);
    params.set_float(kRadiusBrightness, m_radius_brightness);
    params.set_float(kRadiusColor, m_radius_color);
    params.set_float(kSigmaBrightness, m_threshold_brightness);
    params.set_float(kSigmaColor, m_threshold_color);
    item.set_params(params);
}

void noiseEliminationOperation::_apply_preset(const _preset_item& item) {
    using namespace vov::transformation;
    const vov::configuration::_config_params params = item.get_params();
    try {
        m_brightness_on = params.get_string(_nr_brightness::m_name) == kEnable;
        m_color_on = params.get_string(_nr_chromatic::m_name) == kEnable;
        m_radius_brightness = params.get_float(kRadiusBrightness);
        m_radius_color = params.get_float(kRadiusColor);
        m_threshold_brightness = params.get_float(kSigmaBrightness);
        m_threshold_color = params.get_float(kSigmaColor);
    } catch (const vov::_brxerror&) {
        // A partial preset keeps what it gave; the rest stays as it was.
    }
}
