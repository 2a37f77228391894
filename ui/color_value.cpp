/*
 * Converts hue between the UI's degrees and radians, wrapping each result into one turn. It also
 * rebuilds the colour's c/h point from the UI's percent and degrees.
 */
#include "ui/color_value.h"

#include <numbers>

#include "helpers/image/angle.h"

namespace {

constexpr float kTurnDegrees = 360.f;
const float kTwoPi = static_cast<float>(2 * std::numbers::pi);

}  // namespace

float ui_hue_radians(float degrees) {
    const float radians = static_cast<float>(degrees * std::numbers::pi / 180.0);
    return vov::helpers::wrap_angle(radians, 0.f, kTwoPi);
}

float ui_hue_degrees(float radians) {
    const float degrees = static_cast<float>(radians * 180.0 / std::numbers::pi);
    return vov::helpers::wrap_angle(degrees, 0.f, kTurnDegrees);
}

void ui_color::update_point() {
    // Percent 50 and degrees 90 give c 0.5 and h about 1.571; these go into channels 1 and 2.
    point = vov::ccol::_c::_ch(percent / 100.f, ui_hue_radians(degrees));
    color.values[1] = point.c;
    color.values[2] = point.h;
}
