/*
 * Wraps a pasted picture as a bitmap source that colour management can read. create() builds
 * metadata tagged with the display colour space and wraps the picture converted to RGB32. A
 * perceptual conversion then produces the internal image. During that conversion, read_scan serves
 * each row, turning every pixel's stored B, G, R bytes into R, G, B floats.
 */
#include "core/clipboard/bitmap_clibpoard.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <stdexcept>

#include "core/display/cms_profile.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/internal_image.h"

namespace {

// The system's display profile, or the built-in sRGB when it cannot be
// read: a paste never fails for want of a profile.
vov::color::_colorspace* display_colorspace() {
    try {
        const std::unique_ptr<_cms_profile> profile(
            _cms_profile::createFromDefaultMonitorProfile());
        // Any std::exception from reading or parsing the profile falls through to sRGB, and the
        // unique_ptr frees the profile object on either path.
        return vov::color::_colorspace_ICC::create(profile->get_profile_data());
    } catch (const std::exception&) {
        return vov::color::_colorspace_sRGB::create(true);
    }
}

}  // namespace

_bitmap_clibpoard::_bitmap_clibpoard(vov::image::_bitmap_image_meta* meta, const QImage& image)
    : vov::image::_generic_image(meta, vov::image::IMGTYPE_BITMAP),
      m_image(image.convertToFormat(QImage::Format_RGB32)) {}

_bitmap_clibpoard::~_bitmap_clibpoard() = default;

vov::image::_internal_image* _bitmap_clibpoard::create(const QImage& image) {
    std::unique_ptr<vov::color::_colorspace> space(display_colorspace());
    auto meta = std::make_unique<vov::image::_bitmap_image_meta>(image.width(), image.height(),
                                                                 space.release());
    // The bitmap owns its metadata from here on, also when it fails.
    auto* clip = new _bitmap_clibpoard(meta.release(), image);
    return vov::cmss::_cmss(true).convert_to_internal(clip, vov::cmss::RI_PERCEPTUAL);
}

void _bitmap_clibpoard::read_scan(int row, vov::utils::_autobuf<float>& out) const {
    if (row < 0 || row >= get_meta().get_height() || row >= m_image.height())
        throw std::out_of_range("in _bitmap_clibpoard::read_scan");
    constexpr float kScale = 1.f / 255.f;
    const uchar* p = m_image.constScanLine(row);
    // Only whole triples that fit in the buffer are written: a width of 100 with a buffer of 250
    // floats fills 83 pixels and leaves the rest of the buffer untouched.
    const int n = std::min(m_image.width(), out.size() / 3);
    float* o = out.data();
    for (int j = 0; j < n; ++j, p += 4) {
        o[3 * j] = float(p[2]) * kScale;
        o[3 * j + 1] = float(p[1]) * kScale;
        o[3 * j + 2] = float(p[0]) * kScale;
    }
}
