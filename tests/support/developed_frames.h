#pragma once
// Test support for the raw merge: developed raw frames made in memory, as
// the raw processor leaves them (three float channels, clipping level 1)
// with the shooting data the merge reads.
//
//   Shot shot{1.f / 125, 8.f, 100.f};
//   auto* frame = developed_frame(64, 48, shot, [](int x, int y, float* rgb) { ... });
//   vov::hdri::_merge_image image(frame);   // takes it over

#include <cmath>
#include <functional>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/hdrimerge/nonraw/merge.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/meta/meta_adapter_float.h"

namespace vov_test {

struct Shot {
    float shutter = 1.f / 125;  // seconds, as printed
    float aperture = 8.f;
    float iso = 100.f;
    float B0 = 1.f;             // "ZUZ::B0"
    float wb_e = 0.01f, wb_f = -0.02f;
};

// The samples come from pixel(x, y, rgb); a null pixel leaves them 0.
inline vov::image::_bitmap_image_common<float>* developed_frame(
    int w, int h, const Shot& shot, const std::function<void(int, int, float*)>& pixel) {
    using namespace vov::image;
    auto* img = new _bitmap_image_common<float>(
        new _bitmap_image_meta(w, h, vov::color::_colorspace_sRGB::create(false)));
    float* p = img->get_raster().data();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += 3) {
            p[0] = p[1] = p[2] = 0.f;
            if (pixel) pixel(x, y, p);
        }
    auto& block = img->get_meta().get_format_blocks()["LibRaw"];
    block.put_tag("ISO Speed", _meta_tag_write_float::create_tag(shot.iso));
    block.put_tag("Shutter", _meta_tag_write_float::create_tag(shot.shutter));
    block.put_tag("Aperture", _meta_tag_write_float::create_tag(shot.aperture));
    auto& meta = img->get_meta();
    meta.put_tag(get_meta_B0(), _meta_tag_write_float::create_tag(shot.B0));
    meta.put_tag(vov::hdri::G_HDRI_MERGE_WB_E, _meta_tag_write_float::create_tag(shot.wb_e));
    meta.put_tag(vov::hdri::G_HDRI_MERGE_WB_F, _meta_tag_write_float::create_tag(shot.wb_f));
    return img;
}

// A scene defined everywhere, for frames that see it moved: 300 soft dots
// of different heights (0.2 to 0.5 above the ground) on a ground of 0.1,
// dense enough that every 33 x 33 window holds some.
inline float dotted_scene(float x, float y) {
    float v = 0.1f;
    for (int k = 0; k < 300; ++k) {
        const float dx = x - (float((k * 7919) % 397) - 20.f);
        const float dy = y - (float((k * 104729) % 293) - 20.f);
        if (std::fabs(dx) > 12.f || std::fabs(dy) > 12.f) continue;
        v += (0.2f + 0.05f * float(k % 7)) * std::exp(-(dx * dx + dy * dy) / 18.f);
    }
    return v;
}

}  // namespace vov_test
