#pragma once
// The integer wavelet of legacy iVav data.
//
// A plane is split again and again: its width is halved while it is 20 or
// more, then its height, pass after pass, until at most 19 x 19 remain (the
// miniature). Each split keeps the (n + 1) / 2 low-pass samples of every
// line first and puts the n / 2 detail samples after them. The scheme lists
// the resulting detail tiles from the finest (front) to the miniature
// (back):
//
//   wavelet2d_scheme(100, 30)  // (50,0,50,30) (0,15,50,15) (25,0,25,15)
//                              // (13,0,12,15) and the miniature (0,0,13,15)
//
// The lines are lifted with a cubic interpolant in integers. All arithmetic
// wraps around the width of the sample type (no signed overflow), so the
// inverse undoes the forward lifting exactly for any values.

#include <cstdint>
#include <deque>
#include <vector>

#include "vivirovar/task_controller.h"

namespace vov::iVav {

struct tile {
    int left;
    int top;
    int width;
    int height;
};

// The tiles of a width x height plane, finest first, the miniature last.
std::deque<tile> wavelet2d_scheme(int width, int height);

// One line of n >= 20 samples: low-pass first, then details, lifted back
// in place (inverse) or split (forward). work is scratch that only grows.
template <class T>
void lift_line_inverse(T* line, std::ptrdiff_t stride, int n, std::vector<T>& work);
template <class T>
void lift_line_forward(T* line, std::ptrdiff_t stride, int n, std::vector<T>& work);

// Moves the values of a plane, held in decoding order (the miniature, then
// the tiles from the coarsest to the finest, each row by row), to their
// tiles' places.
template <class T>
void shuffle2d_unpack(T* plane, int width, int height);

// Inverts the whole decomposition of a plane in place, row- and
// column-parallel on the library's pool.
template <class T>
void wavelet2d_unpack(T* plane, int width, int height);

extern template void lift_line_inverse<int>(int*, std::ptrdiff_t, int, std::vector<int>&);
extern template void lift_line_inverse<short>(short*, std::ptrdiff_t, int, std::vector<short>&);
extern template void lift_line_forward<int>(int*, std::ptrdiff_t, int, std::vector<int>&);
extern template void lift_line_forward<short>(short*, std::ptrdiff_t, int, std::vector<short>&);
extern template void shuffle2d_unpack<int>(int*, int, int);
extern template void shuffle2d_unpack<short>(short*, int, int);
extern template void wavelet2d_unpack<int>(int*, int, int);
extern template void wavelet2d_unpack<short>(short*, int, int);

}  // namespace vov::iVav
