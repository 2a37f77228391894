/*
 * Maps a typed radius in percent to an index of the radius slider.
 */
#include "ui/operations/tone/radius_percent_slider.h"

#include <algorithm>

int radiusSliderPosition(double percent) {
    float v = static_cast<float>(percent);
    // The negated test also sends NaN to the last entry.
    if (!(v < RADIUS_VALUES.back())) v = RADIUS_VALUES.back();
    v = std::max(v, RADIUS_VALUES.front());
    float previous = RADIUS_VALUES.front();
    for (int i = 0; i < int(RADIUS_VALUES.size()); ++i) {
        // An exact match returns its own index; otherwise the index of the entry below is
        // returned.
        if (previous <= v && v <= RADIUS_VALUES[i]) return RADIUS_VALUES[i] == v ? i : i - 1;
        previous = RADIUS_VALUES[i];
    }
    return int(RADIUS_VALUES.size()) - 1;
}
