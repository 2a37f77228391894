#pragma once
// Display images with known pixels for the view's tests and benchmark:
// made through the display image's own factory and row writer, so the bytes
// are exactly the ones the view receives from the editor.

#include <array>
#include <cstdint>
#include <memory>

#include "core/display/bitmap_image_rgb32.h"
#include "vivirovar/bitmap_image.h"
#include "zuzivu/utils/autobuf.h"

namespace editor_test {

using rgb = std::array<std::uint8_t, 3>;

// A w by h display image in view byte order whose pixel (x, y) is pixel(x, y).
template <class Pixel>
std::unique_ptr<_bitmap_image_rgb32> makeDisplayImage(int w, int h, Pixel pixel) {
    std::unique_ptr<_bitmap_image_rgb32> image(_bitmap_image_rgb32::create(
        new vov::image::_bitmap_image_meta(w, h, nullptr), _bitmap_image_rgb32::COLOR_RGB));
    vov::utils::_autobuf<float> row(std::int64_t(w) * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const rgb c = pixel(x, y);
            // the middle of the byte's interval, so truncation gives the byte back
            for (int k = 0; k < 3; ++k) row[3 * x + k] = (float(c[k]) + 0.5f) / 255.0f;
        }
        image->write_scan(y, row);
    }
    return image;
}

// A pattern in which neighbouring pixels differ in every channel, so a
// shift by one pixel in either direction shows.
inline rgb codedPixel(int x, int y) {
    return {std::uint8_t(x * 5 + y), std::uint8_t(y * 3 + x * 7 + 11),
            std::uint8_t((x ^ y) * 13 + 29)};
}

}  // namespace editor_test
