/*
 * Shared development steps built on the raw library and the colour system. fit only works out one
 * scale factor and lets the library resample the image. develop takes over a bitmap and always
 * applies the white balance first, then the highlight blend, and then the colour conversion.
 */
#include "core/document/raw_development.h"

#include <algorithm>
#include <cmath>

#include "vivirovar/cmss/cms.h"
#include "vivirovar/io/RAW_input.h"
#include "vivirovar/zorraw.h"

float _raw_development::first_blend() { return std::exp2(-1.5f); }

vov::image::_bitmap_image_common<float>* _raw_development::fit(
    const vov::image::_bitmap_image_common<float>& full, QSize desktop) {
    const auto& meta = full.get_meta();
    float scale = 1.f;
    // The smaller ratio keeps the aspect and fits both sides. A 4000×3000 image on a 1920×1080
    // desktop gives min(0.48, 0.36) = 0.36, and a desktop larger than the image gives a scale
    // above 1.
    if (!desktop.isEmpty())
        scale = std::min(float(desktop.width()) / float(meta.get_width()),
                         float(desktop.height()) / float(meta.get_height()));
    return vov::raw::scale_bitmap(full, scale);
}

vov::image::_internal_image* _raw_development::develop(std::unique_ptr<vov::image::_generic_image> bitmap,
                                                       const vov::color::_ef& white, std::optional<float> blend,
                                                       vov::_task_controller& controller) {
    if (bitmap->get_meta().get_format_blocks().count(vov::io::raw_input::G_LIBRAW_BLOCK) != 0)
        vov::raw::apply_wb(*bitmap, white);
    if (blend) vov::raw::blend_overlights(*bitmap, *blend);
    const vov::cmss::_cmss cms(true);
    // The unique_ptr gives up the bitmap here, and the conversion receives the raw pointer.
    return cms.convert_to_internal(bitmap.release(), controller, vov::cmss::RI_PERCEPTUAL);
}
