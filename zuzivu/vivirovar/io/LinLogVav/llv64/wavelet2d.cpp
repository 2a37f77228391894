/*
 * Implements the integer lifting wavelet of legacy iVav data and its inverse. wavelet2d_scheme
 * lists the splits of a plane, and shuffle2d_unpack and wavelet2d_unpack both replay that list
 * from its back (the miniature) to its front, so they depend on the same width and height the data
 * was split with. shuffle2d_unpack moves values from decoding order to their tile places;
 * wavelet2d_unpack then undoes each split with lift_line_inverse over rows (tiles with top 0) or
 * columns (the others). Sample arithmetic wraps in the sample type's width, so forward and inverse
 * lifting cancel exactly.
 */
#include "vivirovar/io/LinLogVav/llv64/wavelet2d.h"

#include <tbb/blocked_range.h>

#include <cstring>

#include "zuzivu/threads.h"
#include "zuzivu/throwif.h"

namespace vov::iVav {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/io/LinLogVav/llv64/wavelet2d";

// Samples mirrored beyond each end of a line.
constexpr int kExtension = 10;

// The wrapped sum 9 (a + b) - c - d and its quotient by 16 (truncated
// toward zero), in 32 bits.
inline std::int32_t cubic(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
    // Unsigned arithmetic wraps instead of overflowing; the signed division then truncates toward
    // zero, e.g. a = b = 10, c = d = 2 gives 176 / 16 = 11.
    const std::uint32_t s = 9u * (std::uint32_t(a) + std::uint32_t(b)) - std::uint32_t(c) -
                            std::uint32_t(d);
    return std::int32_t(s) / 16;
}

// The update step's term: the quotient (16 bits wide for short samples)
// halved.
template <class T>
inline std::int32_t half_update(std::int32_t q) {
    // For 16-bit samples the quotient is first cut to 16 bits, e.g. 40000 becomes -25536, which
    // halves to -12768.
    if constexpr (sizeof(T) == 2) q = std::int16_t(std::uint16_t(std::uint32_t(q)));
    return q / 2;
}

template <class T>
inline T wrap_add(T x, std::int32_t d) {
    // The sum is taken in unsigned 32 bits and cut to the sample's width, so for short 32767 + 1
    // gives -32768.
    if constexpr (sizeof(T) == 2)
        return T(std::int16_t(std::uint16_t(std::uint32_t(std::uint16_t(x)) + std::uint32_t(d))));
    else
        return T(std::uint32_t(x) + std::uint32_t(d));
}

template <class T>
inline T wrap_sub(T x, std::int32_t d) {
    // Subtracting the amount wrap_add added restores the sample exactly, overflow included.
    if constexpr (sizeof(T) == 2)
        return T(std::int16_t(std::uint16_t(std::uint32_t(std::uint16_t(x)) - std::uint32_t(d))));
    else
        return T(std::uint32_t(x) - std::uint32_t(d));
}

// Mirrors kExtension samples at each end of x[0 .. n-1] without repeating
// the end samples (parity is kept: even positions mirror to even ones).
template <class T>
void extend(T* x, int n) {
    // Needs n > kExtension and kExtension free slots before x[0] and after x[n - 1]; e.g. x[-1] =
    // x[1] and x[n] = x[n - 2].
    for (int i = 1; i <= kExtension; ++i) {
        x[-i] = x[i];
        x[n - 1 + i] = x[n - 1 - i];
    }
}

template <class T>
std::int32_t term(const T* x, int p) {
    // Interpolates position p from neighbours at distances 1 and 3, which have the other parity;
    // near the ends x[p - 3] and x[p + 3] come from the mirrored margin.
    return cubic(x[p - 1], x[p + 1], x[p - 3], x[p + 3]);
}

}  // namespace

// Each pass halves the width when it is 20 or more, then the height unless it is already at most
// 19; details start at (w + 1) / 2, so odd lengths keep the extra sample in the low-pass part.
// E.g. 100 x 30 gives (50,0,50,30), (0,15,50,15), (25,0,25,15), (13,0,12,15), then the 13 x 15
// miniature.
std::deque<tile> wavelet2d_scheme(int width, int height) {
    std::deque<tile> scheme;
    int w = width, h = height;
    for (;;) {
        if (w <= 19 && h <= 19) {
            scheme.push_back({0, 0, w, h});
            return scheme;
        }
        if (w >= 20) {
            scheme.push_back({(w + 1) / 2, 0, w / 2, h});
            w = (w + 1) / 2;
            if (h <= 19) continue;
        }
        scheme.push_back({0, (h + 1) / 2, w, h / 2});
        h = (h + 1) / 2;
    }
}

template <class T>
void lift_line_inverse(T* line, std::ptrdiff_t stride, int n, std::vector<T>& work) {
    // Scratch grows to n plus kExtension on each side and never shrinks, so one vector serves
    // every line a worker handles.
    if (work.size() < std::size_t(n + 2 * kExtension)) work.resize(std::size_t(n + 2 * kExtension));
    T* x = work.data() + kExtension;
    const int L = (n + 1) / 2;
    // De-interleaves: the first L = (n + 1) / 2 stored values go to even positions and the details
    // to odd ones; for n = 25 that is 13 and 12.
    for (int k = 0; k < L; ++k) x[2 * k] = line[k * stride];
    for (int k = 0; k < n - L; ++k) x[2 * k + 1] = line[(L + k) * stride];
    extend(x, n);
    // Steps run in reverse order of the forward lifting: even samples are un-updated from the
    // still-lifted odd ones, then odd samples get their predictions back; the margin is mirrored
    // again before each step because the previous step changed the mirrored values.
    for (int p = 0; p < n; p += 2) x[p] = wrap_sub(x[p], half_update<T>(term(x, p)));
    extend(x, n);
    for (int p = 1; p < n; p += 2) x[p] = wrap_add(x[p], term(x, p));
    for (int k = 0; k < n; ++k) line[k * stride] = x[k];
}

template <class T>
void lift_line_forward(T* line, std::ptrdiff_t stride, int n, std::vector<T>& work) {
    if (work.size() < std::size_t(n + 2 * kExtension)) work.resize(std::size_t(n + 2 * kExtension));
    T* x = work.data() + kExtension;
    for (int k = 0; k < n; ++k) x[k] = line[k * stride];
    extend(x, n);
    // Odd samples become prediction residuals, then even samples are updated from those residuals,
    // the exact reverse of lift_line_inverse.
    for (int p = 1; p < n; p += 2) x[p] = wrap_sub(x[p], term(x, p));
    extend(x, n);
    for (int p = 0; p < n; p += 2) x[p] = wrap_add(x[p], half_update<T>(term(x, p)));
    const int L = (n + 1) / 2;
    // Low-pass samples go first and details after, the layout lift_line_inverse reads.
    for (int k = 0; k < L; ++k) line[k * stride] = x[2 * k];
    for (int k = 0; k < n - L; ++k) line[(L + k) * stride] = x[2 * k + 1];
}

template <class T>
void shuffle2d_unpack(T* plane, int width, int height) {
    const std::int64_t length = std::int64_t(width) * height;
    // Values are read from a full copy while plane is overwritten, since tile places overlap the
    // decoding order.
    std::vector<T> work(plane, plane + length);
    std::deque<tile> scheme = wavelet2d_scheme(width, height);
    VOV_ASSERT(! scheme.empty());
    std::int64_t tail_offset = 0;
    // Tiles are taken coarsest first, from the back, the order the decoder filled the plane; each
    // tile's rows come contiguously from the copy.
    while (!scheme.empty()) {
        const tile next_tile = scheme.back();
        scheme.pop_back();
        for (int row = 0; row < next_tile.height; ++row) {
            VOV_ASSERT(tail_offset + next_tile.width <= length);
            std::memcpy(plane + std::int64_t(next_tile.top + row) * width + next_tile.left,
                        work.data() + tail_offset, std::size_t(next_tile.width) * sizeof(T));
            tail_offset += next_tile.width;
        }
    }
    // The tiles' areas must add up to the whole plane.
    VOV_ASSERT(tail_offset == length);
}

template <class T>
void wavelet2d_unpack(T* plane, int width, int height) {
    std::deque<tile> scheme = wavelet2d_scheme(width, height);
    VOV_ASSERT(! scheme.empty());
    // The miniature needs no lifting; each later split widens or heightens the region already
    // unpacked.
    int unpacked_width = scheme.back().width, unpacked_height = scheme.back().height;
    scheme.pop_back();
    while (!scheme.empty()) {
        const tile t = scheme.back();
        scheme.pop_back();
        // A tile with top 0 is a width split: it lies right of the unpacked region with its
        // height, so each of those rows is lifted over unpacked_width + t.width samples.
        if (t.top == 0) {
            VOV_ASSERT(unpacked_width == t.left && unpacked_height == t.height);
            const int n = unpacked_width + t.width;
            VOV_ASSERT(n <= width);
            // Rows are independent and each 16-row grain has its own scratch, so results do not
            // depend on the split.
            threads::parallel_for_limits(tbb::blocked_range<int>(0, unpacked_height, 16),
                                         [&](const tbb::blocked_range<int>& rows) {
                                             std::vector<T> work;
                                             for (int y = rows.begin(); y < rows.end(); ++y)
                                                 lift_line_inverse(plane + std::int64_t(y) * width,
                                                                   1, n, work);
                                         });
            unpacked_width = n;
        } else {
            // Otherwise it is a height split: the tile lies below with the same width, and each
            // column is lifted with stride width.
            VOV_ASSERT(t.left == 0 && unpacked_height == t.top && unpacked_width == t.width);
            const int n = unpacked_height + t.height;
            VOV_ASSERT(n <= height);
            threads::parallel_for_limits(tbb::blocked_range<int>(0, unpacked_width, 16),
                                         [&](const tbb::blocked_range<int>& cols) {
                                             std::vector<T> work;
                                             for (int x = cols.begin(); x < cols.end(); ++x)
                                                 lift_line_inverse(plane + x, width, n, work);
                                         });
            unpacked_height = n;
        }
    }
    VOV_ASSERT(width == unpacked_width && height == unpacked_height);
}

// Explicit instantiations for the sample types the header declares extern.
template void lift_line_inverse<int>(int*, std::ptrdiff_t, int, std::vector<int>&);
template void lift_line_inverse<short>(short*, std::ptrdiff_t, int, std::vector<short>&);
template void lift_line_forward<int>(int*, std::ptrdiff_t, int, std::vector<int>&);
template void lift_line_forward<short>(short*, std::ptrdiff_t, int, std::vector<short>&);
template void shuffle2d_unpack<int>(int*, int, int);
template void shuffle2d_unpack<short>(short*, int, int);
template void wavelet2d_unpack<int>(int*, int, int);
template void wavelet2d_unpack<short>(short*, int, int);

}  // namespace vov::iVav
