#include "vivirovar/iobase/orientation.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <tbb/blocked_range.h>

#include "zuzivu/threads.h"
#include "zuzivu/throwif.h"

namespace vov::io::orientation {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/iobase/orientation";

// A quarter turn copies tiles of this many stored rows by stored columns, so
// that neither side jumps a row of memory at every pixel for long.
constexpr int kTileRows = 32;
constexpr int kTileColumns = 64;
// Stored rows a worker takes at least where a row stays a row.
constexpr int kRowGrain = 8;

// `count` pixels of N bytes (n where N is 0), from `from` on in steps of
// `from_step` bytes to `to` on in steps of `to_step` bytes. A fixed N lets
// each pixel's copy be a move.
template <std::size_t N>
void copy_run(const unsigned char* from, std::ptrdiff_t from_step, unsigned char* to, std::ptrdiff_t to_step,
              int count, std::size_t n) {
    const std::size_t size = N != 0 ? N : n;
    for (int k = 0; k < count; ++k, from += from_step, to += to_step) std::memcpy(to, from, size);
}

using _copy_run = void (*)(const unsigned char*, std::ptrdiff_t, unsigned char*, std::ptrdiff_t, int, std::size_t);

_copy_run copier(std::size_t pixel_bytes) {
    switch (pixel_bytes) {
        case 1:
            return copy_run<1>;
        case 3:
            return copy_run<3>;
        case 4:
            return copy_run<4>;
        case 6:
            return copy_run<6>;
        case 12:
            return copy_run<12>;
        default:
            return copy_run<0>;
    }
}

}  // namespace

void place_rows(const void* rows, int first, int count, int width, int height, std::size_t pixel_bytes,
                void* upright, unsigned o) {
    if (width <= 0 || height <= 0 || count <= 0 || pixel_bytes == 0) return;
    // The rows must lie in the picture: they are written where they stand.
    VOV_ASSERT(first >= 0 && count <= height - first);
    if (!is_valid(o)) o = UPRIGHT;
    // Whether the stored columns, and the stored rows, run backwards upright.
    const bool columns_back = o == 2 || o == 3 || o == 7 || o == 8;
    const bool rows_back = o == 3 || o == 4 || o == 6 || o == 7;
    const auto pixel = std::ptrdiff_t(pixel_bytes);
    const std::ptrdiff_t in_row = std::ptrdiff_t(width) * pixel;
    const std::ptrdiff_t out_row = std::ptrdiff_t(upright_size(width, height, o).width) * pixel;
    const auto* in = static_cast<const unsigned char*>(rows);
    auto* out = static_cast<unsigned char*>(upright);
    const _copy_run copy = copier(pixel_bytes);
    // Where stored column x and stored row y stand along their upright axis.
    const auto column_at = [=](int x) { return std::ptrdiff_t(columns_back ? width - 1 - x : x); };
    const auto row_at = [=](int y) { return std::ptrdiff_t(rows_back ? height - 1 - y : y); };

    if (!swaps_sides(o)) {
        // Each stored row is an upright row.
        threads::parallel_for_limits(tbb::blocked_range<int>(0, count, kRowGrain),
                                     [=](const tbb::blocked_range<int>& r) {
            for (int k = r.begin(); k != r.end(); ++k)
                copy(in + k * in_row, pixel, out + row_at(first + k) * out_row + column_at(0) * pixel,
                     columns_back ? -pixel : pixel, width, pixel_bytes);
        });
        return;
    }
    // Each stored column is an upright row: workers take columns, so no two
    // write the same row.
    threads::parallel_for_limits(tbb::blocked_range<int>(0, width, kTileColumns),
                                 [=](const tbb::blocked_range<int>& r) {
        for (int x0 = r.begin(); x0 < r.end(); x0 += kTileColumns) {
            const int x1 = std::min(r.end(), x0 + kTileColumns);
            for (int k0 = 0; k0 < count; k0 += kTileRows) {
                const int n = std::min(kTileRows, count - k0);
                for (int x = x0; x < x1; ++x)
                    copy(in + k0 * in_row + x * pixel, in_row, out + column_at(x) * out_row + row_at(first + k0) * pixel,
                         rows_back ? -pixel : pixel, n, pixel_bytes);
            }
        }
    });
}

void turn_upright(const void* stored, int width, int height, std::size_t pixel_bytes, void* upright,
                  unsigned o) {
    place_rows(stored, 0, height, width, height, pixel_bytes, upright, o);
}

image::_bitmap_image_uint8* turned_upright(const image::_bitmap_image_uint8& stored, unsigned o) {
    const image::_generic_image_meta& meta = stored.get_meta();
    const int w = meta.get_width(), h = meta.get_height();
    const _size size = upright_size(w, h, o);
    std::unique_ptr<image::_bitmap_image_uint8> upright(new image::_bitmap_image_uint8(
        new image::_bitmap_image_meta(size.width, size.height, meta.get_colorspace().clone())));
    const auto& from = stored.get_raster();
    auto& to = upright->get_raster();
    if (w > 0 && h > 0 && to.size() == from.size())
        turn_upright(from.data(), w, h, from.size() / (std::size_t(w) * std::size_t(h)), to.data(), o);
    return upright.release();
}

}  // namespace vov::io::orientation
