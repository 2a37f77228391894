/*
 * Holds the state of the veiling-glare operation and turns it into one bleaching step and a recipe
 * text. The base point is stored twice: as a brightness that the step scales, and as an EV
 * relative to the monitor's white, which goes into the recipe and presets. _default places the
 * base point at 18 % of the monitor's white. _convert_params builds the step from the amount and
 * the brightness. Presets store the amount and the EV, and applying one rebuilds the brightness
 * from the EV.
 */
#include "ui/operations/tone/veiling_glare_operation.h"

#include <cmath>
#include <string>

#include "core/facade/doraravovoz.h"
#include "ui/widgets/slider_position.h"
#include "vivirovar/transform/Bleaching.h"

namespace {
using vov::transformation::_bleaching_absolute;

constexpr double kDefaultShare = 0.18;
const char* const kAmountKey = "%";
const char* const kEvKey = "EV";

float monitorWhite() { return _doraravovoz::instance()->get_monitor_brightness(); }
}  // namespace

veilingGlareOperation::veilingGlareOperation(e_operation_type type) : _operation_ui(type) { _default(); }

veilingGlareOperation::~veilingGlareOperation() = default;

// The monitor's white cancels out, so the result is log2(0.18), about -2.47 EV, for any monitor
// brightness.
float veilingGlareOperation::_default_ev() {
    const double white = monitorWhite();
    return static_cast<float>(std::log(white * kDefaultShare / monitorWhite()) / std::log(2.0));
}

void veilingGlareOperation::_default() {
    m_base_brightness = monitorWhite() * static_cast<float>(kDefaultShare);
    m_base_ev = _default_ev();
}

void veilingGlareOperation::_convert_params() {
    // With m_base_ev -2.47 and m_amount 50, the recipe reads "Veiling Glare(-2.47EV, 50%)".
    setRecipe(QStringLiteral("Veiling Glare(%1EV, %2%)").arg(m_base_ev, 0, 'f', 2).arg(m_amount));
    // The white taken away is the amount's share of the base brightness. With amount 50 and a
    // brightness of 0.18 W, the step's white is 0.09 W; a negative amount gives a negative white.
    const float white = static_cast<float>(m_amount) * m_base_brightness / 100.f;
    vov::configuration::_config_params params;
    params.set_float(vov::transformation::step_key(_bleaching_absolute::m_name, _bleaching_absolute::m_white.name), white);
    m_steps = {_operation_lib(_bleaching_absolute::m_name, params)};
}

void veilingGlareOperation::_create_preset(_preset_item& item) {
    auto params = item.get_params();
    params.set_float(kAmountKey, static_cast<float>(m_amount));
    params.set_float(kEvKey, m_base_ev);
    item.set_params(params);
}

void veilingGlareOperation::_apply_preset(const _preset_item& item) {
    const auto params = item.get_params();
    // Without an amount the preset changes nothing, not even the base point.
    if (!params.has_float(kAmountKey)) return;
    // A stored amount outside the range (or not finite) is clamped to it
    // before it becomes a whole number.
    m_amount = sliderPosition(params.get_float(kAmountKey), kAmountMinimum, kAmountMaximum);
    // A base point without a brightness (minus infinity EV) is as unreadable
    // as a missing one.
    if (!params.has_float(kEvKey) || !std::isfinite(params.get_float(kEvKey))) return;
    m_base_ev = params.get_float(kEvKey);
    // The brightness is rebuilt from the EV against the current monitor white. An EV of -1 gives
    // half the monitor's white.
    m_base_brightness = static_cast<float>(std::exp2(m_base_ev)) * monitorWhite();
}
