#pragma once
// ui_color: one colour as the colour dialogs hold it, in four forms that always
// describe the same point: chroma in percent (100 on the boundary of human
// vision), hue in degrees, the chroma / hue point of the colour-tuning
// geometry (chroma 0 to 1, hue in radians in [0, 2 pi)) and the colour value
// (log brightness b, chroma c, hue h).
//
//   ui_color colour;
//   colour.percent = 40.f;
//   colour.degrees = 120.f;
//   colour.update_point();   // point and value follow the two numbers

#include "helpers/image/ccol.h"
#include "vivirovar/color.h"

struct ui_color {
    float percent = 0.f;
    float degrees = 0.f;
    vov::ccol::_c::_ch point;
    vov::color::_bch color{0.f, 0.f, 0.f};

    // The point and the value's c and h from percent and degrees.
    void update_point();
};

// Stores value (b, c, h) in all four forms: percent 100 c, the hue wrapped
// into one turn in radians and in degrees, b as given.
void ui_store_value(ui_color& colour, const vov::color::_bch& value);

// Hue conversions of the colour dialogs, each wrapped into one turn in a
// single step; an infinite or NaN hue gives NaN (callers refuse it).
float ui_hue_radians(float degrees);   // [0, 2 pi)
float ui_hue_degrees(float radians);   // [0, 360)
