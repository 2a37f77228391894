#pragma once
// The EXIF / TIFF Orientation of stored pixels, and turning them upright.
//
// Cameras store a portrait picture as the sensor saw it and record how it is
// to be shown in the Orientation tag (274). The input drivers turn such
// pixels upright as they read them, so an opened image is always upright and
// carries no orientation of its own from then on:
//
//   const unsigned o = orientation::from_tag(ifd0.find_uint(tags::Orientation, orientation::UPRIGHT));
//   const auto [w, h] = orientation::upright_size(stored_w, stored_h, o);
//   orientation::place_rows(band.data(), y, rows, stored_w, stored_h, pixel_bytes, raster, o);
//
// Values (where row 0 and column 0 of the stored pixels are shown):
//   1 top, left        5 left, top       (rows and columns swapped)
//   2 top, right       6 right, top      (turned 90 degrees clockwise)
//   3 bottom, right    7 right, bottom
//   4 bottom, left     8 left, bottom    (turned 90 degrees anticlockwise)

#include <cstddef>
#include <cstdint>

#include "vivirovar/bitmap_image.h"

namespace vov::io::orientation {

inline constexpr unsigned UPRIGHT = 1;
inline constexpr unsigned LAST = 8;

// Whether the value is one of the eight orientations.
constexpr bool is_valid(unsigned o) { return o >= UPRIGHT && o <= LAST; }

// The value a lenient reader goes by: anything but 1..8 counts as upright.
constexpr unsigned from_tag(unsigned o) { return is_valid(o) ? o : UPRIGHT; }

// Whether turning upright swaps width and height (5 to 8).
constexpr bool swaps_sides(unsigned o) { return o >= 5 && o <= LAST; }

struct _size {
    int width;
    int height;
    bool operator==(const _size&) const = default;
};

// The size of the upright picture of stored pixels of width x height.
constexpr _size upright_size(int width, int height, unsigned o) {
    return swaps_sides(o) ? _size{height, width} : _size{width, height};
}

// Writes `count` stored rows, from stored row `first` on, where they stand in
// the upright picture of `width` x `height` stored pixels of `pixel_bytes`
// bytes each: `rows` holds them packed, `upright` upright_size pixels, rows
// packed, and the two must not overlap. A reader turns a band of rows at a
// time this way, as it decodes them. The work runs on the library's pool,
// each worker writing upright rows of its own. An orientation outside 1..8
// places the rows as they are.
void place_rows(const void* rows, int first, int count, int width, int height, std::size_t pixel_bytes,
                void* upright, unsigned o);

// place_rows of every row of packed stored pixels.
void turn_upright(const void* stored, int width, int height, std::size_t pixel_bytes, void* upright,
                  unsigned o);

// The upright picture of an 8-bit bitmap, owned by the caller: a new bitmap
// of the upright size with a copy of the source's colour space and nothing
// else of its metadata.
image::_bitmap_image_uint8* turned_upright(const image::_bitmap_image_uint8& stored, unsigned o);

}  // namespace vov::io::orientation
