#pragma once
// Deep copies of float bitmaps (developed camera raw images).

#include "vivirovar/bitmap_image.h"

class _bitmap_image_float_ex {
public:
    // A new bitmap (the caller's) of src's size and channels, with a clone of
    // its colour space, a copy of its metadata and of every sample. A failure
    // leaves nothing behind.
    static vov::image::_bitmap_image_common<float>* create_copy(
        const vov::image::_bitmap_image_common<float>& src);
};
