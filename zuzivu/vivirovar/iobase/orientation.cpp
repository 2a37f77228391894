#include "vivirovar/iobase/orientation.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "vivirovar/task_controller.h"
#include "zuzivu/threads.h"

namespace vov::io::orientation {

namespace {

constexpr int kBandRows = 16;
constexpr int kBlockColumns = 64;

// Where the stored pixel of upright (0, y) is, and the step to the one of
// (x + 1, y), both in pixels of the stored raster.
struct _walk {
    std::ptrdiff_t start;
    std::ptrdiff_t step;
};

_walk walk(int y, std::ptrdiff_t w, std::ptrdiff_t h, unsigned o) {
    switch (o) {
        case 2:
            return {y * w + (w - 1), -1};
        case 3:
            return {(h - 1 - y) * w + (w - 1), -1};
        case 4:
            return {(h - 1 - y) * w, 1};
        case 5:
            return {y, w};
        case 6:
            return {(h - 1) * w + y, -w};
        case 7:
            return {(h - 1) * w + (w - 1 - y), -w};
        case 8:
            return {w - 1 - y, w};
        default:
            return {y * w, 1};
    }
}

// One upright row of pixels of N bytes; a fixed N lets the copy be a move.
template <std::size_t N>
void copy_row(const unsigned char* stored, _walk at, int count, std::size_t, unsigned char* out) {
    const unsigned char* p = stored + at.start * std::ptrdiff_t(N);
    const std::ptrdiff_t step = at.step * std::ptrdiff_t(N);
    for (int x = 0; x < count; ++x, p += step, out += N) std::memcpy(out, p, N);
}

template <>
void copy_row<0>(const unsigned char* stored, _walk at, int count, std::size_t n, unsigned char* out) {
    const unsigned char* p = stored + at.start * std::ptrdiff_t(n);
    const std::ptrdiff_t step = at.step * std::ptrdiff_t(n);
    for (int x = 0; x < count; ++x, p += step, out += n) std::memcpy(out, p, n);
}

using _copy_row = void (*)(const unsigned char*, _walk, int, std::size_t, unsigned char*);

_copy_row copier(std::size_t pixel_bytes) {
    switch (pixel_bytes) {
        case 1:
            return copy_row<1>;
        case 3:
            return copy_row<3>;
        case 4:
            return copy_row<4>;
        case 6:
            return copy_row<6>;
        case 12:
            return copy_row<12>;
        default:
            return copy_row<0>;
    }
}

}  // namespace

void turn_upright(const void* stored, int width, int height, std::size_t pixel_bytes, void* upright,
                  unsigned o) {
    if (width <= 0 || height <= 0 || pixel_bytes == 0) return;
    if (!is_valid(o)) o = UPRIGHT;
    const _size size = upright_size(width, height, o);
    const auto* in = static_cast<const unsigned char*>(stored);
    auto* out = static_cast<unsigned char*>(upright);
    const std::size_t row_bytes = std::size_t(size.width) * pixel_bytes;
    const _copy_row copy = copier(pixel_bytes);
    // Bands of rows, copied a block of columns at a time: where the stored
    // pixels of an upright row lie a stored row apart (5 to 8), the rows of a
    // band read neighbouring stored pixels.
    const int bands = (size.height + kBandRows - 1) / kBandRows;
    threads::parallel_for_rows(g_task_controller_dummy, bands, [=](int band) {
        const int first = band * kBandRows, last = std::min(size.height, first + kBandRows);
        for (int x = 0; x < size.width; x += kBlockColumns) {
            const int count = std::min(kBlockColumns, size.width - x);
            for (int y = first; y < last; ++y) {
                _walk at = walk(y, width, height, o);
                at.start += std::ptrdiff_t(x) * at.step;
                copy(in, at, count, pixel_bytes, out + std::size_t(y) * row_bytes + std::size_t(x) * pixel_bytes);
            }
        }
    });
}

image::_bitmap_image_uint8* turned_upright(const image::_bitmap_image_uint8& stored, unsigned o) {
    const image::_generic_image_meta& meta = stored.get_meta();
    const int w = meta.get_width(), h = meta.get_height();
    const _size size = upright_size(w, h, o);
    auto upright = std::make_unique<image::_bitmap_image_uint8>(
        new image::_bitmap_image_meta(size.width, size.height, meta.get_colorspace().clone()));
    const auto& from = stored.get_raster();
    auto& to = upright->get_raster();
    if (w > 0 && h > 0 && to.size() == from.size())
        turn_upright(from.data(), w, h, from.size() / (std::size_t(w) * std::size_t(h)), to.data(), o);
    return upright.release();
}

}  // namespace vov::io::orientation
