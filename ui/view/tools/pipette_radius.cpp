/*
 * Turns a view scale into the pipettes' sampling radius in image pixels.
 */
#include "ui/view/tools/pipette_radius.h"

#include <cmath>

int pipetteRadius(double scale) {
    if (scale >= 1.0 || !(scale > 0.0)) return 1;
    return int(std::floor(1.0 / (2.0 * scale) + 1.0 + 0.5));
}
