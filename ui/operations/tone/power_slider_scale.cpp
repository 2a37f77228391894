/*
 * Converts between power-slider positions and powers of 3, centred on position 60.
 */
#include "ui/operations/tone/power_slider_scale.h"

#include <cmath>

#include "ui/widgets/slider_position.h"

namespace {
// Each position is 0.05 / 3 of a power of 3.
constexpr double kStep = 0.05;
constexpr double kCentre = 0.5 * kPowerSliderRange;
}  // namespace

// For example, position 90 gives (30 × 0.05) / 3 = 0.5, so the power is 3^0.5 ≈ 1.73.
double powerAtPosition(int position) { return std::pow(3.0, ((position - kCentre) * kStep) / 3); }

int powerSliderPosition(double power, const QAbstractSlider& slider) {
    // This is the inverse of the above: a power of 3 gives 3 / 0.05 + 60 = 120.
    return sliderPosition(
        power, 0.0,
        [](double v) { return (3 * std::log(v)) / (kStep * std::log(3.0)) + static_cast<double>(static_cast<float>(kCentre)); },
        slider);
}
