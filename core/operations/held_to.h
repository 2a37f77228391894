#pragma once
// A value read from elsewhere (a recipe, a preset) held to the range its
// dialog takes; NaN becomes the lower end:
//
//   heldTo(1e30, 0.1, 12.0);   // 12
//   heldTo(NAN, 0.1, 12.0);    // 0.1

#include <algorithm>

template <class T>
T heldTo(T value, T lo, T hi) {
    return !(value >= lo) ? lo : std::min(value, hi);
}
