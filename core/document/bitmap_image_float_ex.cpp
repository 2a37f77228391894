/*
 * Deep-copies a float bitmap. It builds new metadata with src's width, height and a clone of its
 * colour space, copies src's remaining metadata into it, then copies every raster sample. The
 * result is a raw pointer that the caller owns.
 */
#include "core/document/bitmap_image_float_ex.h"

#include <algorithm>
#include <memory>

#include "vivirovar/colorspace.h"

vov::image::_bitmap_image_common<float>* _bitmap_image_float_ex::create_copy(
    const vov::image::_bitmap_image_common<float>& src) {
    const auto& src_meta = src.get_meta();
    auto meta = std::make_unique<vov::image::_bitmap_image_meta>(
        src_meta.get_width(), src_meta.get_height(), src_meta.get_colorspace().clone());
    // The constructor already set the size and colour space; copy_meta brings over the remaining
    // tags and format blocks.
    vov::image::_generic_image_meta::copy_meta(src_meta, *meta);
    // The bitmap adopts meta, also when it fails.
    auto copy = std::make_unique<vov::image::_bitmap_image_common<float>>(meta.release());
    const auto& from = src.get_raster();
    std::copy(from.data(), from.data() + from.size(), copy->get_raster().data());
    return copy.release();
}
