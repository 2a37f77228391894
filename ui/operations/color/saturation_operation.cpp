#include "ui/operations/color/saturation_operation.h"

#include <string>

#include "core/facade/progress_reporter.h"
#include "ui/widgets/slider_position.h"
#include "vivirovar/transform/ChromaHue.h"
#include "zuzivu/utils/mformat.h"

namespace {

using vov::transformation::_colorequalizer;
using vov::transformation::_hue;
using vov::transformation::step_key;

constexpr const char* kAngleKey = "angle";

// The preset's key of gain i.
std::string presetGainKey(int i) { return "gain" + std::to_string(i); }

std::string stepGainKey(int i) {
    return step_key(_colorequalizer::m_name,
                    (vov::utils::_mformat(_colorequalizer::m_gain_name) % std::to_string(i)).str().c_str());
}

}  // namespace

saturationOperation::saturationOperation() : _operation_ui(e_operation_type::OT_SATURATION) {}

saturationOperation::~saturationOperation() = default;

void saturationOperation::_convert_params() {
    QString text = QString("Hue(%1°)/Saturation(").arg(m_hue);
    for (int i = 0; i < COLOR_COUNT; ++i)
        text += QString::number(m_gains[i], 'f', 3) + (i + 1 < COLOR_COUNT ? ", " : ")");
    setRecipe(text);
    m_description = get_name();

    // The steps run in the order the recipe text names them, so a recipe
    // made from this operation replays the same image.
    m_steps.clear();
    vov::configuration::_config_params hue;
    hue.set_int(step_key(_hue::m_name, _hue::m_angle.name), m_hue);
    m_steps.append(_operation_lib(_hue::m_name, hue));
    vov::configuration::_config_params gains;
    for (int i = 0; i < COLOR_COUNT; ++i) gains.set_float(stepGainKey(i), m_gains[i]);
    m_steps.append(_operation_lib(_colorequalizer::m_name, gains));
    _progress_reporter::get()->add_task();
}

void saturationOperation::_create_preset(_preset_item& item) const {
    auto params = item.get_params();
    for (int i = 0; i < COLOR_COUNT; ++i) params.set_float(presetGainKey(i), m_gains[i]);
    params.set_float(kAngleKey, static_cast<float>(m_hue));
    item.set_params(params);
}

void saturationOperation::_apply_preset(const _preset_item& item) {
    try {
        // A stored angle may be anything a file holds: clamped before it
        // becomes a whole number.
        m_hue = sliderPosition(item.get_params().get_float(kAngleKey), kHueMinimum, kHueMaximum);
        for (int i = 0; i < COLOR_COUNT; ++i) m_gains[i] = item.get_params().get_float(presetGainKey(i));
    } catch (const std::exception&) {
        // A preset from an older or hand-edited file: the values read so far stay.
    }
}
