#pragma once
// Development of camera raw images decoded without white balance.
//
// The raw input, asked for undeveloped data ("raw.libraw" false), returns a
// _raw_image: 16-bit samples in the camera's linear RGB, made with unit
// white-balance multipliers and unclipped highlights, whose block "LibRaw"
// holds the white chromaticities "Shot White Tone" (as shot, relative to
// the camera white) and "Camera White" (a daylight-neutral surface). The
// editor develops it:
//
//   raw::_processor proc(raw_image);                       // takes it over
//   std::unique_ptr<_bitmap_image_common<float>> bmp(proc.create_bitmap(ctl));
//   raw::apply_wb(*bmp, proc.shot_white());                // or (0, 0): daylight
//   if (raw::has_overlights(*bmp)) raw::blend_overlights(*bmp, std::exp2(-1.5f));
//
// The free functions take 3-channel float bitmaps and run row-parallel on the
// library's pool. Every check comes before the first pixel is written.

#include <memory>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/color.h"
#include "vivirovar/task_controller.h"

namespace vov::raw {

// The image type of undeveloped raw bitmaps, neither internal nor bitmap.
inline constexpr image::_image_type IMGTYPE_RAW = static_cast<image::_image_type>(2);

// A 16-bit camera-RGB bitmap; get_type() is IMGTYPE_RAW.
class _raw_image : public image::_bitmap_image_common<unsigned short> {
public:
    // Takes ownership of meta, also when construction fails.
    explicit _raw_image(image::_bitmap_image_meta* meta);
    image::_image_type get_type() const override { return IMGTYPE_RAW; }
};

class _processor {
public:
    // Takes the image over; its meta must be a bitmap meta (std::bad_cast,
    // the image is deleted).
    explicit _processor(_raw_image* image);
    ~_processor();
    _processor(const _processor&) = delete;
    _processor& operator=(const _processor&) = delete;

    // A new float bitmap (samples / 65535, not HDR) with a copy of the raw
    // metadata, owned by the caller.
    image::_bitmap_image_common<float>* create_bitmap(_task_controller& controller) const;
    // "Shot White Tone" of the block "LibRaw" (std::out_of_range for fewer
    // than two values).
    color::_ef shot_white() const;

private:
    struct _impl;
    std::unique_ptr<_impl> m_impl;
};

// True when more than width x height / 10000 pixels have a channel >= 0.999.
bool has_overlights(const image::_generic_image& image);

// factor >= 1 (or NaN): clamps samples to 1 (NaN samples become 1).
// factor < 1: pixels whose largest channel m (clamped to 1) exceeds the
// factor move towards white by t = (factor - m) / (factor - 1).
void blend_overlights(image::_generic_image& image, float factor);

// Neutralises the colour target + "Camera White" of the block "LibRaw";
// (|e| + |f| < 0.01) leaves the image unchanged, and so does a white that
// renders with a channel <= 0 or not finite in the image's colour space.
void apply_wb(image::_generic_image& image, const color::_ef& target);

// A new float bitmap of (int)(width x scale) x (int)(height x scale) pixels,
// nearest sampling; non-HDR sources give non-HDR results.
image::_bitmap_image_common<float>* scale_bitmap(const image::_generic_image& image, float scale);

}  // namespace vov::raw
