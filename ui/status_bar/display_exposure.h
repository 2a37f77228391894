#pragma once
// The rules of the display exposure (the display converter's highlight, in
// stops) that the main window applies before re-rendering.

class displayExposure {
public:
    // The exposure the window applies for a request: bounded to the
    // status bar's range, -20 ... 20 EV; NaN asks for 0.
    static float bounded(float ev);
    // A request this close to the current exposure changes nothing, so no
    // re-render runs for it (the float difference compared as a double).
    static bool unchanged(float current, float requested);
    static constexpr double kSameExposure = 2.220446049250313e-16;
};
