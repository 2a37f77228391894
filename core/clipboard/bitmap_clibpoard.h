#pragma once
// A picture pasted from the clipboard, read as a bitmap of the library.
//
// create() tags the picture with the display's own profile (the system's,
// not the one chosen in the editor) and lets colour management turn it into
// a new internal image:
//
//   std::unique_ptr<vov::image::_internal_image> pasted(_bitmap_clibpoard::create(image));
//
// The picture is first converted to format RGB32, so that any depth the
// clipboard offers reads as four bytes a pixel and a premultiplied alpha is
// undone before the colours are read; alpha itself is dropped. A display
// profile that cannot be read stands in as the built-in sRGB.

#include <QImage>

#include "vivirovar/bitmap_image.h"

namespace vov::image {
class _internal_image;
}

class _bitmap_clibpoard : public vov::image::_generic_image,
                          public vov::image::_bitmap_image_source {
public:
    // A new internal image (the caller's) of the picture. Errors leave
    // nothing behind.
    static vov::image::_internal_image* create(const QImage& image);

    // Row `row` as float R, G, B (byte / 255); std::out_of_range
    // "in _bitmap_clibpoard::read_scan" outside 0..height - 1.
    void read_scan(int row, vov::utils::_autobuf<float>& out) const override;
    bool is_hdr() const override { return false; }
    int get_chn_num() const { return 3; }

    // Over meta (taken over) and an RGB32 copy of image.
    _bitmap_clibpoard(vov::image::_bitmap_image_meta* meta, const QImage& image);
    ~_bitmap_clibpoard() override;

private:
    QImage m_image;
};
