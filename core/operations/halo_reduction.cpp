/*
 * Converts a percent radius into whole pixels of the image's smaller side, and holds a percent to
 * the dialog's range; for example, 2.5 percent of 3000 gives 75.
 */
#include "core/operations/halo_reduction.h"

#include "core/operations/held_to.h"

double haloPixelRadius(double percent, int width, int height, bool halo) {
    const double side = static_cast<double>(static_cast<float>(std::min(width, height)));
    const double pixels = std::trunc(0.01 * percent * side);
    return halo ? std::max(pixels, kHaloMinimumRadius) : pixels;
}

double heldRadiusPercent(double percent) { return heldTo(percent, kRadiusPercentMinimum, kRadiusPercentMaximum); }
