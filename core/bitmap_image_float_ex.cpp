/*
 * Makes a deep copy of a float bitmap. It builds new metadata of the same size with a cloned
 * colour space, copies the rest of the source's metadata into it, then copies the raster element
 * by element into the new bitmap, which goes to the caller.
 */
#include "core/bitmap_image_float_ex.h"

#include <algorithm>
#include <memory>

#include "vivirovar/colorspace.h"

vov::image::_bitmap_image_common<float>* _bitmap_image_float_ex::create_copy(
    const vov::image::_bitmap_image_common<float>& src) {
    const auto& src_meta = src.get_meta();
    const int width = src_meta.get_width();
    const int height = src_meta.get_height();
    auto* meta =
        new vov::image::_bitmap_image_meta(width, height, src_meta.get_colorspace().clone());
    // The bitmap adopts meta from here on, also when it fails.
    std::unique_ptr<vov::image::_bitmap_image_common<float>> copy;
    try {
        vov::image::_generic_image_meta::copy_meta(src_meta, *meta);
    } catch (...) {
        delete meta;
        throw;
    }
    copy = std::make_unique<vov::image::_bitmap_image_common<float>>(meta);
    const auto& from = src.get_raster();
    std::copy(from.data(), from.data() + from.size(), copy->get_raster().data());
    return copy.release();
}
