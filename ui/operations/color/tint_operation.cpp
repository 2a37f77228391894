/*
 * Turns the tint's saturation and hue into a recipe text and one "toning" library step, and saves
 * or loads the two values in presets. The colour is built at full brightness from the chroma and
 * the hue. Its e and f components become both the members and the step's parameters.
 */
#include "ui/operations/color/tint_operation.h"

#include <numbers>

#include "core/facade/doraravovoz.h"
#include "ui/widgets/slider_position.h"
#include "vivirovar/color.h"
#include "vivirovar/transform/Contrast.h"

namespace {

using vov::transformation::_toning;
using vov::transformation::step_key;

constexpr const char* kChromaKey = "chroma";
constexpr const char* kHueKey = "hue";

}  // namespace

tintOperation::tintOperation() : _operation_ui(e_operation_type::OT_TINT) {}

tintOperation::~tintOperation() = default;

void tintOperation::_convert_params() {
    setRecipe(QString("Tint(%1%, %2°)").arg(m_saturation).arg(m_hue));
    m_description = get_name();
    // Cleared first so the one toning step is not appended a second time.
    m_steps.clear();

    _doraravovoz::instance();  // the library's colour converters
    // 12 % gives a chroma of 0.12, and 28 degrees gives about 0.489 radians.
    const float c = static_cast<float>(m_saturation) / 100.f;
    const float h = static_cast<float>(m_hue * std::numbers::pi / 180);
    const vov::color::_vav target(vov::color::_bch(1.f, c, h), -1.f);
    // Components 1 and 2 of the converted colour are kept as e and f.
    m_e = target.values[1];
    m_f = target.values[2];

    vov::configuration::_config_params params;
    params.set_float(step_key(_toning::m_name, _toning::m_e.name), m_e);
    params.set_float(step_key(_toning::m_name, _toning::m_f.name), m_f);
    m_steps.append(_operation_lib(_toning::m_name, params));
}

void tintOperation::_create_preset(_preset_item& item) const {
    auto params = item.get_params();
    params.set_int(kChromaKey, m_saturation);
    params.set_int(kHueKey, m_hue);
    item.set_params(params);
}

void tintOperation::_apply_preset(const _preset_item& item) {
    try {
        // Stored values may be anything a file holds: clamped before they
        // become whole numbers.
        m_saturation = sliderPosition(item.get_params().get_float(kChromaKey), 0, kSaturationMaximum);
        m_hue = sliderPosition(item.get_params().get_float(kHueKey), 0, kHueMaximum);
    } catch (const std::exception&) {
        // A preset from an older or hand-edited file: the values read so far stay.
    }
}
