/*
 * Turns the manual white balance into one unnamed processor step and into preset parameters, and
 * back. _convert_params reduces the source and target colours to (e, f) chromaticities and writes
 * them, with the recovery and the tint, into a single step that replaces any earlier one. The
 * preset functions store the same chromaticities under bare parameter names, together with the
 * dialog's temperature, its check box, the recovery and the tint, and _apply_preset rebuilds both
 * colours from them. The dialog sets the fields before it calls _convert_params.
 */
#include "ui/operations/white_balance/white_balance_manual_operation.h"

#include <algorithm>
#include <cmath>

#include "vivirovar/transform/WhiteBalance.h"
#include "vivirovar/transformbase/transform_itf.h"

namespace {

using vov::configuration::_config_params;
using vov::transformation::_wb_params;

// The step has no transformation name: its keys are "" + "." + parameter.
constexpr const char* kNoName = "";
// The same preset key texts as the plain White Balance operation uses, so both kinds of preset
// name the temperature and its check box alike.
constexpr const char* kColorTemp = "colortempvalue";
constexpr const char* kColorTempUsed = "colortempcheckbox";

}  // namespace

// Only the operation type is set here, and no recipe text is ever set.
whitebalance_operation_manual::whitebalance_operation_manual()
    : _operation_ui(e_operation_type::OT_WHITE_BALANCE_MANUAL) {}

whitebalance_operation_manual::~whitebalance_operation_manual() = default;

void whitebalance_operation_manual::_convert_params() {
    using vov::transformation::step_key;
    const vov::color::_ef source = whitebalance_operation::chromaticity(m_source);
    const vov::color::_ef target = whitebalance_operation::chromaticity(m_target);
    _config_params params;
    params.set_float(step_key(kNoName, _wb_params::m_srce.name), source.values[0]);
    params.set_float(step_key(kNoName, _wb_params::m_srcf.name), source.values[1]);
    params.set_float(step_key(kNoName, _wb_params::m_dste.name), target.values[0]);
    params.set_float(step_key(kNoName, _wb_params::m_dstf.name), target.values[1]);
    // Unlike the chromaticities, the recovery and the tint go under their plain keys without a
    // step prefix, and the tint is stored as a float.
    params.set_float(kRecoveryKey, m_recovery);
    params.set_float(kTintKey, static_cast<float>(m_tint));
    // Each call replaces the list, so repeated previews leave exactly one step rather than
    // stacking steps.
    m_steps.clear();
    m_steps.append(_operation_lib(kNoName, params));
}

// Starts from the item's own parameters, so keys this operation does not write survive the round
// trip.
void whitebalance_operation_manual::_create_preset(_preset_item& item) const {
    _config_params params = item.get_params();
    const vov::color::_ef source = whitebalance_operation::chromaticity(m_source);
    const vov::color::_ef target = whitebalance_operation::chromaticity(m_target);
    params.set_float(_wb_params::m_dste.name, target.values[0]);
    params.set_float(_wb_params::m_dstf.name, target.values[1]);
    params.set_float(_wb_params::m_srce.name, source.values[0]);
    params.set_float(_wb_params::m_srcf.name, source.values[1]);
    params.set_int(kColorTemp, m_colorTemp);
    params.set_bool(kColorTempUsed, m_colorTempUsed);
    params.set_float(kRecoveryKey, m_recovery);
    params.set_float(kTintKey, static_cast<float>(m_tint));
    item.set_params(params);
}

void whitebalance_operation_manual::_apply_preset(const _preset_item& item) {
    const _config_params params = item.get_params();
    // A chromaticity the preset lacks (or that is no number) reads as white,
    // so that the colours are never rebuilt from values that were not read.
    const float dste = params.get_float(_wb_params::m_dste.name, 0.f);
    const float dstf = params.get_float(_wb_params::m_dstf.name, 0.f);
    const float srce = params.get_float(_wb_params::m_srce.name, 0.f);
    const float srcf = params.get_float(_wb_params::m_srcf.name, 0.f);
    // The temperature is taken as stored; it is not checked against the slider's range here.
    m_colorTemp = params.get_int(kColorTemp, whiteBalanceTemperature::kDefault);
    m_colorTempUsed = params.get_bool(kColorTempUsed, false);
    m_recovery = params.get_float(kRecoveryKey, 0.f);
    // Clamped before it becomes an int: a float beyond int's range has no
    // int value.
    const float tint = params.get_float(kTintKey, 0.f);
    // A stored tint of 212.7 clamps to 150 and -40.6 truncates toward zero to -40, while NaN or
    // infinity gives 0.
    m_tint = std::isfinite(tint) ? static_cast<int>(std::clamp(tint, float(-kMaxTint), float(kMaxTint))) : 0;
    // Each colour is rebuilt with brightness 1 from the two chromaticity values read above.
    m_source = whitebalance_operation::fromChromaticity(srce, srcf);
    m_target = whitebalance_operation::fromChromaticity(dste, dstf);
}
