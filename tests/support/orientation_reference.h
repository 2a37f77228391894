#pragma once
// Test support: which stored pixel each Orientation shows where, straight
// from the tag's definition (row 0 and column 0 of the stored pixels shown
// at the top and left for 1, at the top and right for 2, and so on), to
// check the library's turns against.
//
//   const auto at = vov_test::stored_pixel(u, v, w, h, o);  // the stored (x, y) shown at (u, v)
//   const auto upright = vov_test::turned(samples, w, h, channels, o);

#include <cstddef>
#include <utility>
#include <vector>

namespace vov_test {

// The stored pixel (x, y) of a w x h picture that orientation o shows at
// column u and row v of the upright picture.
inline std::pair<int, int> stored_pixel(int u, int v, int w, int h, unsigned o) {
    switch (o) {
        case 2:
            return {w - 1 - u, v};
        case 3:
            return {w - 1 - u, h - 1 - v};
        case 4:
            return {u, h - 1 - v};
        case 5:
            return {v, u};
        case 6:
            return {v, h - 1 - u};
        case 7:
            return {w - 1 - v, h - 1 - u};
        case 8:
            return {w - 1 - v, u};
        default:
            return {u, v};
    }
}

// The upright picture of stored samples, `channels` a pixel, rows packed.
template <class T>
std::vector<T> turned(const std::vector<T>& stored, int w, int h, int channels, unsigned o) {
    const bool swapped = o >= 5 && o <= 8;
    const int uw = swapped ? h : w, uh = swapped ? w : h;
    std::vector<T> out;
    out.reserve(stored.size());
    for (int v = 0; v < uh; ++v)
        for (int u = 0; u < uw; ++u) {
            const auto [x, y] = stored_pixel(u, v, w, h, o);
            const std::size_t at = (std::size_t(y) * std::size_t(w) + std::size_t(x)) * std::size_t(channels);
            out.insert(out.end(), stored.begin() + std::ptrdiff_t(at), stored.begin() + std::ptrdiff_t(at + channels));
        }
    return out;
}

}  // namespace vov_test
