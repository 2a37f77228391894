#pragma once
// Copying the format blocks of image metadata ("EXIF", "LibRaw",
// "Operations History", ...) from one image to another.
//
// A copy leaves the destination with exactly the source's blocks, each a
// copy of the source's tags; the destination's own tags (size, "ZUZ::B0",
// "Thumbnail", "DPI") stay as they were.
//
//   _image_metadata::set_meta(state_meta, *panel_meta);

#include <string>

#include "vivirovar/generic_meta.h"

class _historic_image;

namespace vov::image {
class _internal_image;
}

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

    // The forms with image states read or write the meta of the state's
    // internal image. False, copying nothing, when a destination is null, a
    // state is swapped out or an image has no meta; else true.
    static bool set_meta(const vov::image::_generic_image_meta& src, _historic_image* dst);
    static bool set_meta(const _historic_image& src, vov::image::_generic_image_meta* dst);
    static bool set_meta(const _historic_image& src, vov::image::_internal_image* dst);
    static bool set_meta(const _historic_image& src, _historic_image* dst);

    // The metadata of the file at `path` (format detected from the content;
    // the name must be ASCII) into dst. False when dst is null or the file
    // cannot be opened, is not recognised or has no metadata; true otherwise,
    // also when dst is swapped out and nothing was copied. Errors while
    // reading the metadata pass on.
    static bool set_meta(std::wstring path, _historic_image* dst);
};
