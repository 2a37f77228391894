#pragma once
// The development steps that opening a camera raw file, merging exposures
// and redeveloping for a manual white balance share: fitting a developed
// float bitmap to the desktop for a preview, and turning a float bitmap into
// an internal image with a white balance and blended highlights.
//
//   std::unique_ptr<_bitmap_image_common<float>> preview(_raw_development::fit(*full, desktop));
//   std::unique_ptr<_internal_image> image(_raw_development::develop(
//       std::move(bitmap), white, _raw_development::first_blend(), controller));

#include <memory>
#include <optional>

#include <QSize>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/color.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/task_controller.h"

class _raw_development {
public:
    // The highlight blend of a first development with clipped highlights,
    // 2^-1.5.
    static float first_blend();

    // A new bitmap (the caller's) of `full` scaled, nearest sampling, to fit
    // into `desktop`; an empty size keeps the full size.
    static vov::image::_bitmap_image_common<float>* fit(
        const vov::image::_bitmap_image_common<float>& full, QSize desktop);

    // Develops `bitmap` (taken over) into a new internal image, the caller's:
    // a camera's frame (one with a "LibRaw" block) is balanced to `white`
    // (vov::raw::apply_wb), other images keep their colours; with `blend`,
    // highlights are blended by that factor (vov::raw::blend_overlights);
    // then the bitmap is converted with the perceptual intent.
    static vov::image::_internal_image* develop(std::unique_ptr<vov::image::_generic_image> bitmap,
                                                const vov::color::_ef& white, std::optional<float> blend,
                                                vov::_task_controller& controller);
};
