#pragma once
// Helpers shared by the HDR merge paths: the camera exposure of a frame,
// exact stop values of printed exposure settings, and float bitmaps copied
// or cropped with their metadata.
//
//   float t = photographic_to_precise(1.f / 125);   // 2^-7 = 0.0078125
//   std::unique_ptr<_bitmap_image_common<float>> part(
//       crop_bitmap_image_float(frame, 10, 10, 110, 60));   // 100 x 50
//
// Bitmaps here are three-channel float bitmaps; the functions that return
// one return a new object the caller owns.

#include <string>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/generic_meta.h"

namespace vov::hdri {

// The exact power of two a printed shutter time or f-number stands for: the
// value is rounded to the nearest sixth of a stop, a sixth next to a whole
// stop snaps to the stop, thirds and halves stay. 1/125 gives 2^-7, f/5.6
// gives 2^(5/2), 7.1 gives 8. Zero, infinite and NaN values come back
// unchanged.
float photographic_to_precise(float value);

// The exposure a developed camera frame records in its block "LibRaw":
// "ISO Speed", "Shutter" (seconds) and "Aperture" (f-number). Reading it
// raises the metadata errors of a missing block, tag or float.
struct _camera_exposure {
    explicit _camera_exposure(const image::_generic_image_meta& meta);
    // Every value positive and finite, so that an EV can be computed.
    bool usable() const;

    float iso = 0.f;
    float shutter = 0.f;
    float aperture = 0.f;
};

// Copies every format block of `from` into `to`, replacing blocks of the
// same name; other blocks of `to` and the own tags of both stay.
void copy_meta(const image::_generic_image_meta& from, image::_generic_image_meta& to);

// A deep copy: colour space, samples, "ZUZ::B0" and the format blocks.
image::_bitmap_image_common<float>* clone_bitmap_image_float(
    const image::_bitmap_image_common<float>& img);

// The half-open rectangle [left, right) x [top, bottom) as a new bitmap with
// the colour space, "ZUZ::B0" and format blocks of img. An empty or
// out-of-range rectangle is _brxerror_logic ("Assertion '0 <= left'",
// "Assertion 'left < right'", "Assertion 'right <= img.get_width()'", and
// the same for top and bottom, checked in that order).
image::_bitmap_image_common<float>* crop_bitmap_image_float(
    const image::_bitmap_image_common<float>& img, int left, int top, int right, int bottom);

// Diagnostics: saves a copy of img as an internal image through the output
// driver, the format chosen by the file name's extension.
void dump_bitmap_float_image(const image::_bitmap_image_common<float>& img, std::wstring file);

}  // namespace vov::hdri
