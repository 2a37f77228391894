#pragma once
// Slider positions from the real numbers a dialog's value mapping gives.
// Every dialog turns a value into a position through a formula of its own
// (a scale, a logarithm, a power); the result may be NaN, an infinity or far
// outside the slider, and converting such a double to int is undefined.
// These helpers make the conversion safe:
//
//   slider->setSliderPositionTracking(sliderPosition(ev / kStep + 30, *slider), true);
//   // a logarithmic scale, defined for values above 0 only:
//   sliderPosition(v, 0.0, [](double x) { return std::log(x) * 60 / std::log(3.0) + 60; }, *slider);
//
// NaN goes to the minimum; everything else is clamped to [minimum, maximum]
// and then truncated toward zero, as the dialogs' mappings truncate.

#include <QAbstractSlider>

int sliderPosition(double position, int minimum, int maximum);
inline int sliderPosition(double position, const QAbstractSlider& slider) {
    return sliderPosition(position, slider.minimum(), slider.maximum());
}

// For a mapping defined above `domainFloor` only: a value at or below it
// (or NaN) gives the minimum without the mapping being evaluated.
template <class Mapping>
int sliderPosition(double value, double domainFloor, Mapping mapping, int minimum, int maximum) {
    if (!(value > domainFloor)) return minimum;
    return sliderPosition(static_cast<double>(mapping(value)), minimum, maximum);
}
template <class Mapping>
int sliderPosition(double value, double domainFloor, Mapping mapping, const QAbstractSlider& slider) {
    return sliderPosition(value, domainFloor, mapping, slider.minimum(), slider.maximum());
}
