/*
 * Bounds a requested display exposure to ±kMaxEV, turns NaN into 0, and treats a request within
 * kSameExposure of the current value as no change.
 */
#include "ui/status_bar/display_exposure.h"

#include <algorithm>
#include <cmath>

#include "task/display_brightness_operation.h"

float displayExposure::bounded(float ev) {
    if (std::isnan(ev)) return 0.f;
    constexpr float limit = displayBrightnessOperation::kMaxEV;
    return std::clamp(ev, -limit, limit);
}

bool displayExposure::unchanged(float current, float requested) {
    return std::fabs(double(current - requested)) <= kSameExposure;
}
