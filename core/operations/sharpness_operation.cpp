/*
 * Builds one local-contrast step from a power and a pixel radius, and stores both in presets under
 * plain keys next to a type string. _convert_params sets the recipe text and the step list afresh
 * on each call.
 */
#include "core/operations/sharpness_operation.h"

#include <string>

#include "vivirovar/transform/LocalContrast.h"

namespace {
using vov::transformation::_local_contrast3;

const char* const kTypeKey = "type";
const char* const kGammaKey = "gamma";
const char* const kRadiusKey = "radius";

std::string stepKey(const vov::configuration::_float_param& param) {
    return vov::transformation::step_key(_local_contrast3::m_name, param.name);
}
}  // namespace

sharpnessOperation::sharpnessOperation() : _operation_ui(e_operation_type::OT_SHARPNESS) {}

sharpnessOperation::~sharpnessOperation() { m_steps.clear(); }

void sharpnessOperation::_convert_params() {
    setRecipe(QStringLiteral("Sharpness 2(%1, %2pix)").arg(m_power, 0, 'f', 3).arg(m_radius, 0, 'f', 3));
    vov::configuration::_config_params params;
    params.set_float(stepKey(_local_contrast3::m_gamma), m_power);
    params.set_float(stepKey(_local_contrast3::m_radius), m_radius);
    // Assigning a one-element list replaces any earlier step, so repeated calls never pile up
    // steps.
    m_steps = {_operation_lib(_local_contrast3::m_name, params)};
}

void sharpnessOperation::_create_preset(_preset_item& item) {
    auto params = item.get_params();
    params.set_string(kTypeKey, QString::fromLatin1(_local_contrast3::m_name).toStdWString());
    params.set_float(kGammaKey, m_power);
    params.set_float(kRadiusKey, m_radius);
    item.set_params(params);
}

void sharpnessOperation::_apply_preset(const _preset_item& item) {
    const auto params = item.get_params();
    // The has_float checks guard each read. A preset with a radius but no gamma updates the radius
    // only; without a radius, neither field changes.
    if (!params.has_float(kRadiusKey)) return;
    m_radius = params.get_float(kRadiusKey);
    if (!params.has_float(kGammaKey)) return;
    m_power = params.get_float(kGammaKey);
}
