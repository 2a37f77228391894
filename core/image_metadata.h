#pragma once
// Copying the format blocks of image metadata ("EXIF", "LibRaw",
// "Operations History", ...) from one image to another.
//
// A copy leaves the destination with exactly the source's blocks, each a
// copy of the source's tags; the destination's own tags (size, "ZUZ::B0",
// "Thumbnail", "DPI") stay as they were.
//
//   _image_metadata::set_meta(state_meta, *panel_meta);

#include "vivirovar/generic_meta.h"

class _image_metadata {
public:
    _image_metadata() = default;
    virtual ~_image_metadata();

    // Replaces dst's format blocks with copies of src's. Copying an object
    // onto itself changes nothing.
    static void _copy_meta(const vov::image::_generic_image_meta& src,
                           vov::image::_generic_image_meta& dst);

    // _copy_meta; true.
    static bool set_meta(const vov::image::_generic_image_meta& src,
                         vov::image::_generic_image_meta& dst);
    // The same into *dst, which must not be null.
    static bool set_meta(const vov::image::_generic_image_meta& src,
                         vov::image::_generic_image_meta* dst);
};
