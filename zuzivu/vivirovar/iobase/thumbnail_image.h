#pragma once
// Thumbnails: an image reduced to at most 256 pixels on its longer side.
//
// The size keeps the aspect ratio (the shorter side truncated, at least 1)
// and never enlarges: an image whose longer side is below 256 keeps its
// size. Each thumbnail pixel is the nearest source pixel at the top-left of
// its cell, column x * W / tw and row y * H / th, without filtering:
//
//   thumbnail::size(4000, 3000)  == {256, 192}
//   thumbnail::size(600, 2)      == {256, 1}
//   thumbnail::size(200, 100)    == {200, 100}      (copied pixel for pixel)
//
// The result is a new 8-bit bitmap whose metadata holds only its size and a
// new non-linear sRGB colour space. An image without pixels (or a bitmap
// without three channels per pixel) has no thumbnail: _brxerror_runtime "Invalid image
// in thumbnail computing".

#include "vivirovar/bitmap_image.h"

namespace vov::cmss {
class _cmss;
}  // namespace vov::cmss

namespace vov::io {

// The thumbnail of an 8-bit three-channel bitmap, owned by the caller: the
// sampled bytes, unchanged, labelled as non-linear sRGB whatever the
// source's colour space.
image::_bitmap_image_uint8* create_thumbnail(const image::_bitmap_image_uint8& source);

// The thumbnail of an internal image, owned by the caller: the sampled
// pixels, with the source's B0, rendered to 8-bit non-linear sRGB through
// the colour management (intent perceptual). Any other image is
// _brxerror_runtime "Invalid image in thumbnail computing".
image::_bitmap_image_uint8* create_thumbnail(const cmss::_cmss& cmss,
                                             const image::_generic_image& source);

}  // namespace vov::io

namespace vov::io::thumbnail {

struct _size {
    int width;
    int height;
    bool operator==(const _size&) const = default;
};

// The thumbnail size of a width x height image.
_size size(int width, int height);

// The source column (or row) that thumbnail column (or row) i samples, for a
// source extent reduced to `reduced` pixels.
int source_index(int i, int extent, int reduced);

}  // namespace vov::io::thumbnail
