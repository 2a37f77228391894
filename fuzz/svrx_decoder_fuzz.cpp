// Feeds arbitrary codec data to the sVav decoder: the code-length blocks,
// the miniature and the level bit streams come from the input, the image
// size too (kept small). The decoder either refuses the data with one of
// the library's errors or fills an image whose values are all in range.
//
// Input: width and height (uint16 each, little-endian), precision (float),
// a flags byte, then the two code-length blocks, the miniature and one bit
// stream per level, each as a uint16 length and its bytes. With flag 1 the
// stored sizes follow the image size (so decoding goes deep); otherwise
// every size is another uint16 of the input.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "vivirovar/internal_image.h"
#include "vivirovar/io/LinLogVav/svrx_decompressor.h"
#include "vivirovar/io/LinLogVav/svrx_helper.h"
#include "vivirovar/utils/byte_cursor.h"
#include "vivirovar/zorerror.h"

namespace {

struct out_of_input {};
[[noreturn]] void no_more_input() { throw out_of_input{}; }

std::string block(vov::utils::_byte_cursor& in) {
    const auto bytes = in.bytes(std::min<std::uint64_t>(in.u16(), in.remaining()));
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vov::iVav;
    vov::utils::_byte_cursor in(vov::utils::as_bytes(data, size), vov::utils::_byte_order::little,
                                no_more_input);
    _svrx_decompressor codec;
    try {
        const int width = in.u16() % 1024 + 1, height = in.u16() % 1024 + 1;
        codec.m_metalayer.width = width;
        codec.m_metalayer.height = height;
        codec.m_metalayer.precision = in.f32();
        const bool follow = in.u8() & 1;
        codec.m_background.Blin = 1.0f;
        codec.m_background.codelengthsB = block(in);
        codec.m_background.codelengthsC = block(in);
        const int depth = get_depth(width, height);
        int w = width, h = height;
        for (int k = 0; k < depth; ++k) {
            w = (w + 2) / 3;
            h = (h + 2) / 3;
        }
        codec.m_background.i32MiniatureWidth = follow ? w : in.u16();
        codec.m_background.i32MiniatureHeight = follow ? h : in.u16();
        codec.m_background.miniature = block(in);
        if (follow) codec.m_background.miniature.resize(std::size_t(8) * std::size_t(w * h), '\0');
        const int tiles = follow ? depth : in.u8() % 8;
        codec.m_tiles.resize(std::size_t(tiles));
        w = width;
        h = height;
        for (int k = tiles; k-- > 0;) {
            codec.m_tiles[std::size_t(k)].width = follow ? w : in.u16();
            codec.m_tiles[std::size_t(k)].height = follow ? h : in.u16();
            w = (w + 2) / 3;
            h = (h + 2) / 3;
        }
        for (auto& tile : codec.m_tiles) tile.data = block(in);
    } catch (const out_of_input&) {
        return 0;
    }

    auto image = std::make_unique<vov::image::_internal_image>(new vov::image::_internal_image_meta(
        codec.m_metalayer.width, codec.m_metalayer.height, 1.0f));
    try {
        codec.decompress(image.get(), vov::g_task_controller_dummy);
    } catch (const vov::_brxerror&) {
        return 0;  // refused
    }
    if (!image->is_valid()) std::abort();
    return 0;
}
