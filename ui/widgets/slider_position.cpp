#include "ui/widgets/slider_position.h"

#include <algorithm>
#include <cmath>

int sliderPosition(double position, int minimum, int maximum) {
    if (std::isnan(position) || maximum < minimum) return minimum;
    // Clamped in double precision first: every int is exact there, so the
    // truncation below stays inside [minimum, maximum].
    const double clamped = std::clamp(position, static_cast<double>(minimum), static_cast<double>(maximum));
    return static_cast<int>(std::trunc(clamped));
}
