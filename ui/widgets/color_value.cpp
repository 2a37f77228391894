/*
 * Converts the dialogs' chroma percent and hue degrees to a ui_color's point and value and back,
 * so setting either side keeps all four forms in step.
 */
#include "ui/widgets/color_value.h"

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
    // Chroma 40 percent and hue 450 degrees give the point (0.4, pi/2), the hue wrapped to 90
    // degrees; the value's b stays as it was.
    point = vov::ccol::_c::_ch(percent / 100.f, ui_hue_radians(degrees));
    color.values[1] = point.c;
    color.values[2] = point.h;
}

void ui_store_value(ui_color& colour, const vov::color::_bch& value) {
    const float c = value.values[1];
    const float h = vov::helpers::wrap_angle(value.values[2], 0.f, kTwoPi);
    colour.color = value;
    colour.color.values[2] = h;
    colour.percent = 100.f * c;
    colour.degrees = ui_hue_degrees(value.values[2]);
    colour.point = vov::ccol::_c::_ch(c, h);
}
