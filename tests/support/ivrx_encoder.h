/*
 * Encodes integer planes the way the legacy iVav decoder reads them. ivrx_encode takes its own
 * copy of the planes, transforms each in place with wavelet2d_pack, then reorders it with
 * shuffle2d_pack into decoding order. The miniature at the head of that order goes out raw,
 * big-endian. The rest is Huffman-coded one tile at a time, with one code for B and one shared by
 * e and f. The wavelet scheme is recomputed at each step from the same width and height, so all
 * steps agree on the tiles.
 */
#pragma once
// Test support: an encoder of legacy iVav data, which the system itself
// never writes: the integer wavelet of each plane, the miniature as a
// big-endian block and one Huffman-coded tile per split (a single-symbol
// code takes no bits).

#include <cstdint>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "support/bit_writer.h"
#include "vivirovar/io/LinLogVav/Huffman/bitcode.h"
#include "vivirovar/io/LinLogVav/Huffman/codelength.h"
#include "vivirovar/io/LinLogVav/Huffman/histogram.h"
#include "vivirovar/io/LinLogVav/compressed_data.h"
#include "vivirovar/io/LinLogVav/llv64/wavelet2d.h"

namespace vov_test {

// Integer planes of one legacy image, row-major.
struct IvrxPlanes {
    int width = 0, height = 0;
    // One B value per pixel; e and f are the same size but 16-bit, and they share one code table.
    std::vector<int> B;
    std::vector<short> e, f;
};

namespace ivrx_detail {

// The forward decomposition of a plane, in place (finest split first).
template <class T>
void wavelet2d_pack(T* plane, int width, int height) {
    std::deque<vov::iVav::tile> scheme = vov::iVav::wavelet2d_scheme(width, height);
    std::vector<T> work;
    int w = width, h = height;
    for (std::size_t k = 0; k + 1 < scheme.size(); ++k) {
        const vov::iVav::tile& t = scheme[k];
        // A tile at top 0 is a horizontal split: each row of the current region is lifted, and the
        // region then narrows to that tile's left edge.
        if (t.top == 0) {
            for (int y = 0; y < h; ++y) vov::iVav::lift_line_forward(plane + std::ptrdiff_t(y) * width, 1, w, work);
            w = t.left;
        } else {
            for (int x = 0; x < w; ++x) vov::iVav::lift_line_forward(plane + x, width, h, work);
            h = t.top;
        }
    }
}

// The plane's values in decoding order: the miniature, then the tiles
// from the coarsest to the finest, each row by row.
template <class T>
std::vector<T> shuffle2d_pack(const T* plane, int width, int height) {
    std::deque<vov::iVav::tile> scheme = vov::iVav::wavelet2d_scheme(width, height);
    std::vector<T> out;
    // The scheme ends with the miniature, so walking it backwards puts the miniature first and the
    // finest tile last.
    for (auto t = scheme.rbegin(); t != scheme.rend(); ++t)
        for (int row = 0; row < t->height; ++row)
            for (int col = 0; col < t->width; ++col)
                out.push_back(plane[std::ptrdiff_t(t->top + row) * width + t->left + col]);
    return out;
}

template <class T>
void put_be(std::string& out, T value) {
    // Casting to unsigned keeps negative values' bit pattern, so a short -2 is written as bytes FF
    // FE.
    const auto u = static_cast<std::make_unsigned_t<T>>(value);
    for (int k = int(sizeof(T)) - 1; k >= 0; --k) out += static_cast<char>((u >> (8 * k)) & 0xFF);
}

template <class T>
void emit(BitWriter& out, const T* values, std::int64_t n, const vov::iVav::codelength<T>& lengths) {
    // Writes nothing when the shortest and longest code lengths are equal, which covers the
    // single-symbol code the header mentions.
    if (lengths.min() == lengths.max()) return;
    const vov::iVav::bitcode<T> codes(lengths);
    for (std::int64_t i = 0; i < n; ++i) {
        const auto c = codes.get_code(values[i]);
        out.put(std::uint32_t(c.code), c.length);
    }
}

template <class T>
vov::iVav::histogram<T> count(const std::vector<const std::vector<T>*>& planes, std::int64_t from) {
    // Counting starts at `from`, after the miniature, so planes[0] must hold an element there. A
    // range from -2 to 3 gives 6 counts, with value 0 at index 2.
    T lo = (*planes[0])[std::size_t(from)], hi = lo;
    for (const auto* p : planes)
        for (std::size_t i = std::size_t(from); i < p->size(); ++i) lo = std::min(lo, (*p)[i]), hi = std::max(hi, (*p)[i]);
    std::vector<std::int32_t> counts(std::size_t(std::int64_t(hi) - lo + 1), 0);
    for (const auto* p : planes)
        for (std::size_t i = std::size_t(from); i < p->size(); ++i) ++counts[std::size_t(std::int64_t((*p)[i]) - lo)];
    return vov::iVav::histogram<T>(lo, std::move(counts));
}

}  // namespace ivrx_detail

// The legacy codec data of the planes, with the given scale factors.
inline vov::iVav::_compressed_data ivrx_encode(IvrxPlanes planes, float K, float C, float Blin) {
    using namespace ivrx_detail;
    const int w = planes.width, h = planes.height;
    wavelet2d_pack(planes.B.data(), w, h);
    wavelet2d_pack<short>(planes.e.data(), w, h);
    wavelet2d_pack<short>(planes.f.data(), w, h);
    const auto B = shuffle2d_pack(planes.B.data(), w, h);
    const auto e = shuffle2d_pack<short>(planes.e.data(), w, h);
    const auto f = shuffle2d_pack<short>(planes.f.data(), w, h);

    vov::iVav::_compressed_data data;
    data.m_metalayer.width = w;
    data.m_metalayer.height = h;
    data.m_metalayer.format_version() = "0004";
    data.m_metalayer.vav_version() = "0204";
    data.m_background.K = K;
    data.m_background.C = C;
    data.m_background.Blin = Blin;
    std::deque<vov::iVav::tile> scheme = vov::iVav::wavelet2d_scheme(w, h);
    const vov::iVav::tile mini = scheme.back();
    data.m_background.i32MiniatureWidth = mini.width;
    data.m_background.i32MiniatureHeight = mini.height;
    const std::int64_t m = std::int64_t(mini.width) * mini.height;
    // Each miniature pixel is 8 bytes: B (4), then e and f (2 each).
    for (std::int64_t i = 0; i < m; ++i) {
        put_be(data.m_background.miniature, B[std::size_t(i)]);
        put_be(data.m_background.miniature, e[std::size_t(i)]);
        put_be(data.m_background.miniature, f[std::size_t(i)]);
    }
    // A scheme of one entry is only the miniature, so no code lengths or tiles follow.
    if (scheme.size() == 1) return data;

    vov::iVav::codelength<int> lengthsB;
    lengthsB.init(count<int>({&B}, m));
    vov::iVav::codelength<short> lengthsC;
    // e and f are counted together because one code table serves both.
    lengthsC.init(count<short>({&e, &f}, m));
    std::ostringstream blockB, blockC;
    blockB << lengthsB;
    blockC << lengthsC;
    data.m_background.codelengthsB = blockB.str();
    data.m_background.codelengthsC = blockC.str();

    std::int64_t at = m;
    // Skips the miniature and takes the tiles from coarsest to finest, the order shuffle2d_pack
    // laid them out in. `at` therefore advances through B, e and f in step.
    for (auto t = scheme.rbegin() + 1; t != scheme.rend(); ++t) {
        const std::int64_t n = std::int64_t(t->width) * t->height;
        BitWriter bits;
        emit(bits, B.data() + at, n, lengthsB);
        // One bit stream per tile holds all its B codes, then all its e codes, then all its f
        // codes.
        emit<short>(bits, e.data() + at, n, lengthsC);
        emit<short>(bits, f.data() + at, n, lengthsC);
        data.m_tiles.push_back({t->width, t->height, bits.finish()});
        at += n;
    }
    return data;
}

}  // namespace vov_test
