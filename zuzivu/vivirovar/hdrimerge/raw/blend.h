#pragma once
// The per-pixel outcome of one raw merge step: which frame each pixel of the
// result comes from.
//
//   _blend blend(base, source, A, B, ctl);
//   float w = blend.weight_hi(offset);      // the base's share of a pixel
//   // result = w base + (1 - w) source, per channel
//
// Both frames are at the base's exposure (base white level 1). A is the
// source's clipping level after scaling, B the ratio of this step's scale
// to the previous step's. With hi = 0.9 A, lo = 0.45 A and the noise level
// T = max(0.03 A / B, 0.1125 A), each pixel gets a class (mask):
//
//   128  the base is above A (brighter than the source can show)  w = 1
//   192  the source is above hi (near its clipping level)        w = 1
//   224  the source has a negative sample (no data there)         w = 1
//   1    the base at T or above and the source off by more than a sixth
//        of a stop: a moving object; each 4-connected region of such
//        pixels is taken whole from the base when it touches a pixel of
//        class 128 or 192, else whole from the source (class 4)
//   0    otherwise: w = y / (y + z), y = min(a / T, 1) for the base's
//        largest channel a, z = 1/sqrt(B) below lo, 0 from hi, linear
//        between, for the source's largest channel
//
// Dark base pixels take mostly the source, which had more light; near the
// source's clipping level the base takes over. The classes are found
// row-parallel, the regions in row-major order of their first pixel.

#include "vivirovar/hdrimerge/raw/merge-image.h"
#include "vivirovar/task_controller.h"
#include "zuzivu/channel.h"

namespace vov::hdri {

class _blend {
public:
    // Classifies every pixel and retouches the regions of class 1; one tick
    // per row of the retouch on ctl.
    _blend(const _merge_image& base, const _merge_image& source, float A, float B,
           _task_controller& ctl);

    // The base's share of the pixel at the row-major offset (not checked).
    float weight_hi(int offset) const { return m_weights.data()[offset]; }
    float weight_hi(int row, int col) const { return m_weights.data()[_rowcol2offset(row, col)]; }
    // The class of a pixel (see above).
    unsigned char mask(int row, int col) const { return m_mask.data()[_rowcol2offset(row, col)]; }

    // row x width + col; _brxerror_logic "Assertion '0 <= row'", "Assertion
    // 'row < m_height'", "Assertion '0 <= col'", "Assertion 'col < m_width'".
    int _rowcol2offset(int row, int col) const;
    // Fills the class-1 region of the pixel (when it has class 1) with class 4
    // and its weight.
    void _retouch_aberrant_area(int row, int col);

private:
    // One scanline fill of the region of `from` pixels through (row, col)
    // with `to`; sets touches_clip when the region borders a pixel of class
    // 128 or 192, and the weight `weight` when weight >= 0.
    void _fill(int row, int col, unsigned char from, unsigned char to, bool& touches_clip,
               float weight);

    int m_width;
    int m_height;
    image::_raster_channel<float> m_weights;
    image::_raster_channel<unsigned char> m_mask;
};

}  // namespace vov::hdri
