/*
 * Builds sVav codec data from an image for decoder tests. The image is shrunk by 3 in each
 * direction depth times, and create_quants turns that pyramid into depth+1 quantised levels.
 * levels[0] becomes the miniature, stored as little-endian B, e, f triples per pixel. The
 * remaining levels share one Huffman code for B and one for e and f together, built from merged
 * histograms. Each of those levels becomes one tile holding its own bit stream.
 */
#pragma once
// Test support: a small sVav encoder, to give the decoder codec data made
// the way the file format prescribes (the pyramid and quantisation of the
// codec, canonical Huffman codes over all residual levels, one bit stream
// per level).

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "support/bit_writer.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/io/LinLogVav/Huffman/bitcode.h"
#include "vivirovar/io/LinLogVav/Huffman/codelength.h"
#include "vivirovar/io/LinLogVav/Huffman/histogram.h"
#include "vivirovar/io/LinLogVav/compressed_data.h"
#include "vivirovar/io/LinLogVav/svrx_helper.h"

namespace vov_test {

namespace svrx_detail {

template <class T>
void put_le(std::string& out, T value) {
    // Going through the unsigned type keeps the shifts free of sign extension; bytes go lowest
    // first, so a short of -2 is written as 0xFE, 0xFF.
    const auto u = static_cast<std::make_unsigned_t<T>>(value);
    for (unsigned k = 0; k < sizeof(T); ++k) out += static_cast<char>((u >> (8 * k)) & 0xFF);
}

template <class T>
vov::iVav::histogram<T> count(const T* values, std::int64_t n) {
    // The histogram spans the smallest to the largest value present, so n must be at least one.
    const auto [lo, hi] = std::minmax_element(values, values + n);
    return vov::iVav::histogram<T>(values, values + n, *lo, *hi);
}

template <class T>
void emit(BitWriter& out, const T* values, std::int64_t n, const vov::iVav::bitcode<T>& codes,
          const vov::iVav::codelength<T>& lengths) {
    // When every code has the same length, each value is written with the code of values[0], using
    // at least one bit even when that length is 0.
    const bool single = lengths.min() == lengths.max();
    for (std::int64_t i = 0; i < n; ++i) {
        const auto code = codes.get_code(single ? values[0] : values[i]);
        out.put(std::uint32_t(code.code), single ? std::max(1, code.length) : code.length);
    }
}

}  // namespace svrx_detail

// Fills data with the sVav codec data of the image.
inline void svrx_encode(const vov::image::_internal_image& image, float precision,
                        vov::iVav::_compressed_data& data) {
    using namespace vov::iVav;
    using namespace svrx_detail;
    const int width = image.get_width(), height = image.get_height();
    // depth counts the 3x reductions, so the pyramid ends with depth+1 images, the first of them
    // full size.
    const int depth = get_depth(width, height);

    std::vector<_vav_image_t> pyramid;
    auto& planes = const_cast<vov::image::_internal_image&>(image);
    pyramid.emplace_back(width, height, planes.channelb().data(), planes.channele().data(),
                         planes.channelf().data());
    for (int k = 0; k < depth; ++k) {
        const _vav_image_t& fine = pyramid.back();
        // Sizes round up, so a width of 10 gives 4 coarse columns and a width of 1 stays 1.
        _vav_image_t coarse((fine.get_width() + 2) / 3, (fine.get_height() + 2) / 3);
        for (int c = 0; c < 3; ++c) fine.downsize_channel_3x(fine.component(c), coarse.component(c));
        pyramid.push_back(coarse);
    }
    std::vector<_quant_image_t> levels(std::size_t(depth) + 1);
    create_quants(pyramid, levels, precision, std::size_t(depth), vov::g_task_controller_dummy);

    data.m_metalayer.width = width;
    data.m_metalayer.height = height;
    data.m_metalayer.precision = precision;
    data.m_background.Blin = image.get_B0();
    data.m_background.K = 30.000002f;
    data.m_background.C = 100.0f;
    const _quant_image_t& mini = levels[0];
    data.m_background.i32MiniatureWidth = mini.get_width();
    data.m_background.i32MiniatureHeight = mini.get_height();
    data.m_background.miniature.clear();
    for (std::int64_t i = 0; i < mini.pixel_count(); ++i) {
        put_le(data.m_background.miniature, mini.B()[i]);
        put_le(data.m_background.miniature, mini.e()[i]);
        put_le(data.m_background.miniature, mini.f()[i]);
    }
    data.m_background.codelengthsB.clear();
    data.m_background.codelengthsC.clear();
    data.m_tiles.clear();
    // Without reductions there are no residual levels, so the code-length blocks and the tile list
    // stay empty.
    if (depth == 0) return;

    // One brightness and one chroma code over all residual levels.
    std::vector<_quant_image_t> residuals(levels.begin() + 1, levels.end());
    auto hist_B = count(residuals[0].B(), residuals[0].pixel_count());
    auto hist_C = count(residuals[0].e(), residuals[0].pixel_count());
    // The histograms start from level 0's B and e, so those channels are merged only from level 1
    // on, while f is merged for every level; each value is counted once.
    for (std::size_t i = 0; i < residuals.size(); ++i) {
        const std::int64_t n = residuals[i].pixel_count();
        if (i > 0) {
            hist_B.merge(count(residuals[i].B(), n));
            hist_C.merge(count(residuals[i].e(), n));
        }
        hist_C.merge(count(residuals[i].f(), n));
    }
    codelength<int> lengths_B;
    lengths_B.init(hist_B);
    codelength<short> lengths_C;
    lengths_C.init(hist_C);
    std::ostringstream block_B, block_C;
    // The code lengths are stored in their streamed form; the same lengths build the bit codes
    // used below.
    block_B << lengths_B;
    block_C << lengths_C;
    data.m_background.codelengthsB = block_B.str();
    data.m_background.codelengthsC = block_C.str();

    const bitcode<int> codes_B(lengths_B);
    const bitcode<short> codes_C(lengths_C);
    // Each residual level gets a fresh BitWriter, written B, then e, then f, and becomes one tile
    // with the level's width and height, in level order.
    for (const auto& level : residuals) {
        BitWriter bits;
        const std::int64_t n = level.pixel_count();
        emit(bits, level.B(), n, codes_B, lengths_B);
        emit(bits, level.e(), n, codes_C, lengths_C);
        emit(bits, level.f(), n, codes_C, lengths_C);
        data.m_tiles.push_back({level.get_width(), level.get_height(), bits.finish()});
    }
}

}  // namespace vov_test
