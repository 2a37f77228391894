/*
 * Helpers for the HDR merge: reading a frame's exposure from its "LibRaw" block, snapping printed
 * exposure values to sixths of a stop, and making float bitmaps from an existing one. Cloning and
 * cropping both start from blank_like, which builds a bitmap of the requested size with a cloned
 * colour space, the source's "ZUZ::B0" tag and its format blocks; the samples are then copied into
 * its raster. Dumping converts a clone to an internal image and saves it through the output
 * driver.
 */
#include "vivirovar/hdrimerge/common.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "vivirovar/cmss/cms.h"
#include "vivirovar/config_params.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/iobase/output_driver.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/meta/meta_adapter_int.h"
#include "zuzivu/throwif.h"

namespace vov::hdri {

namespace {

constexpr const char* kSource = "hdrimerge/common";

using image::_bitmap_image_common;
using image::_bitmap_image_meta;

// A new float bitmap of the given size in a copy of img's colour space,
// carrying img's "ZUZ::B0" (when present) and format blocks.
std::unique_ptr<_bitmap_image_common<float>> blank_like(const _bitmap_image_common<float>& img,
                                                        int width, int height) {
    auto owned = std::make_unique<_bitmap_image_meta>(width, height, img.get_meta().get_colorspace().clone());
    // The raw pointer lets tags still be added after the owning pointer is released into the new
    // bitmap.
    _bitmap_image_meta* const meta = owned.get();
    std::unique_ptr<_bitmap_image_common<float>> out(new _bitmap_image_common<float>(owned.release()));
    const auto b0 = img.get_meta().find(image::get_meta_B0());
    // B0 is an own tag, which copy_meta below does not carry, so it is copied separately and only
    // when present.
    if (b0 != img.get_meta().end()) meta->put_tag(b0->first, b0->second);
    // This is the hdri copy, which moves format blocks only, so the new bitmap keeps the width and
    // height it was made with.
    copy_meta(img.get_meta(), *meta);
    return out;
}

}  // namespace

_camera_exposure::_camera_exposure(const image::_generic_image_meta& meta) {
    const image::_meta_collection& block = meta.get_format("LibRaw");
    iso = image::_meta_tag_read_float::get(block.get_tag("ISO Speed"));
    shutter = image::_meta_tag_read_float::get(block.get_tag("Shutter"));
    aperture = image::_meta_tag_read_float::get(block.get_tag("Aperture"));
}

bool _camera_exposure::usable() const {
    // NaN fails v > 0 and isfinite rejects infinity, so only strictly positive finite values pass.
    const auto positive = [](float v) { return v > 0.f && std::isfinite(v); };
    return positive(iso) && positive(shutter) && positive(aperture);
}

float photographic_to_precise(float value) {
    // Sixths of a stop, rounded to the nearest; a value whose stop count no
    // int holds (zero, infinite, NaN) stays as it is.
    const float sixths = std::floor(6.f * std::log(value) / std::log(2.f) + 0.5f);
    // The negated test also catches NaN. The log of zero is -infinity and the log of a negative
    // value is NaN, so both return unchanged.
    if (!(std::fabs(sixths) < 1e6f)) return value;
    int s = int(sixths);
    // r is the sixth within the stop and takes the sign of s. A sixth just below a stop (5 or -1)
    // moves up and one just above (1 or -5) moves down. Example: 7.1 gives s = 17, r = 5, so s
    // becomes 18 and the result is 2^3 = 8; s = -43 gives r = -1 and becomes -42.
    const int r = s % 6;
    if (r == 5 || r == -1) ++s;
    if (r == 1 || r == -5) --s;
    return std::pow(2.f, float(s) / 6.f);
}

void copy_meta(const image::_generic_image_meta& from, image::_generic_image_meta& to) {
    auto& blocks = to.get_format_blocks();
    for (const auto& [name, block] : from.get_format_blocks()) blocks[name] = block;
}

_bitmap_image_common<float>* clone_bitmap_image_float(const _bitmap_image_common<float>& img) {
    // The new bitmap has the same size and colour space as img, so the whole raster copies over in
    // one run.
    auto out = blank_like(img, img.get_meta().get_width(), img.get_meta().get_height());
    std::copy_n(img.get_raster().data(), img.get_raster().size(), out->get_raster().data());
    return out.release();
}

_bitmap_image_common<float>* crop_bitmap_image_float(const _bitmap_image_common<float>& img,
                                                     int left, int top, int right, int bottom) {
    VOV_ASSERT(0 <= left);
    VOV_ASSERT(left < right);
    if (!(right <= img.get_meta().get_width()))
        brxthrowif_impl<_brxerror_logic>(kSource, __LINE__, "Assertion 'right <= img.get_width()'");
    VOV_ASSERT(0 <= top);
    VOV_ASSERT(top < bottom);
    if (!(bottom <= img.get_meta().get_height()))
        brxthrowif_impl<_brxerror_logic>(kSource, __LINE__,
                                         "Assertion 'bottom <= img.get_height()'");
    auto out = blank_like(img, right - left, bottom - top);
    out->get_meta().put_tag(image::VOV_META_WIDTH, image::_meta_tag_write_int::create_tag(right - left));
    out->get_meta().put_tag(image::VOV_META_HEIGHT,
                            image::_meta_tag_write_int::create_tag(bottom - top));
    const int channels = img.get_meta().get_colorspace().datacount();
    // Source rows lie the full image width apart, while the output rows are packed at the crop
    // width. Example: a 640-wide three-channel image cropped from column 10 to 110 has in_stride
    // 1920 and row 300, and copying starts top * 1920 + 30 samples in.
    const std::ptrdiff_t in_stride = std::ptrdiff_t(img.get_meta().get_width()) * channels;
    const std::ptrdiff_t row = std::ptrdiff_t(right - left) * channels;
    const float* src = img.get_raster().data() + top * in_stride + std::ptrdiff_t(left) * channels;
    float* dst = out->get_raster().data();
    for (int r = 0; r < bottom - top; ++r) std::copy_n(src + r * in_stride, row, dst + r * row);
    return out.release();
}

void dump_bitmap_float_image(const _bitmap_image_common<float>& img, std::wstring file) {
    // A clone is converted rather than img itself, so the caller's bitmap is not changed.
    const cmss::_cmss cms(true);
    std::unique_ptr<image::_internal_image> internal(
        cms.convert_to_internal(clone_bitmap_image_float(img), cmss::_rendering_intent(0)));
    configuration::_config_params params;
    // The output driver takes the target path from "file". The dummy controller means the save
    // neither reports progress nor can be cancelled.
    params.set_string("file", file);
    io::_output_driver().save_image(cms, *internal, params, g_task_controller_dummy);
}

}  // namespace vov::hdri
