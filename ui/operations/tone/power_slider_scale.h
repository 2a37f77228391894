#pragma once
// The scale of the power sliders (contrast, local contrast, shadow and
// highlight powers): positions 0 to 120 give 3^((p - 60) / 60), so 1/3 at
// 0, 1 at 60 and 3 at 120. A value back to a position truncates toward zero
// and is clamped to the slider; a value of 0 or less, or not a number, gives
// the slider's minimum.
//
//   slider->setRange(0, kPowerSliderRange);
//   field->setDouble(powerAtPosition(slider->value()), false);
//   slider->setSliderPositionTracking(powerSliderPosition(typed, *slider), true);

#include <QAbstractSlider>

inline constexpr int kPowerSliderRange = 120;

double powerAtPosition(int position);
int powerSliderPosition(double power, const QAbstractSlider& slider);

// The power fields' limits: just below 0.2 (so that with two decimals 0.20
// is accepted and 0.19 refused) to 5.
inline constexpr double kPowerEditMinimum = 0.1999999999999998;
inline constexpr double kPowerEditMaximum = 5;
