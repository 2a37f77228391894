#pragma once
// An 8-bit sRGB picture (interleaved R, G, B bytes) read into an internal
// image through colord's sRGB profile, as an opened sRGB file is.

#include <algorithm>
#include <memory>
#include <vector>

#include "editor/support/display_profile_double.h"
#include "support/files.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/internal_image.h"

namespace vov_test {

inline std::unique_ptr<vov::image::_internal_image> srgb_image(
    const std::vector<unsigned char>& bytes, int w, int h) {
    auto* bitmap = new vov::image::_bitmap_image_uint8(new vov::image::_bitmap_image_meta(
        w, h, vov::color::_colorspace_ICC::create(read_file(kColordSRGB.toStdString()))));
    std::copy(bytes.begin(), bytes.end(), bitmap->get_raster().data());
    return std::unique_ptr<vov::image::_internal_image>(
        vov::cmss::_cmss(true).convert_to_internal(bitmap, vov::cmss::RI_PERCEPTUAL));
}

}  // namespace vov_test
