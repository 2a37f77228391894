// Feeds arbitrary codec data to the legacy iVav decoder. It either refuses
// the data with one of the library's errors or fills an image whose values
// are all in range.
//
// From the input: width and height (uint16 each, little-endian; kept
// small), K, C and Blin (floats), a flags byte, then the two code-length
// blocks, the miniature and one bit stream per tile, each as a uint16
// length and its bytes. With flag 1 the stored sizes follow the
// decomposition (so decoding goes through the wavelet); otherwise every
// size is another uint16 of the input.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "vivirovar/color.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/io/LinLogVav/ivrx_decompressor.h"
#include "vivirovar/io/LinLogVav/llv64/wavelet2d.h"
#include "vivirovar/utils/byte_cursor.h"
#include "vivirovar/zorerror.h"

namespace {

struct out_of_input {};
[[noreturn]] void no_more_input() { throw out_of_input{}; }

std::string block(vov::utils::_byte_cursor& in) {
    const auto bytes = in.bytes(std::min<std::uint64_t>(in.u16(), in.remaining()));
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

bool build(vov::utils::_byte_cursor& in, vov::iVav::_compressed_data& codec) {
    try {
        const int width = in.u16() % 512 + 1, height = in.u16() % 512 + 1;
        codec.m_metalayer.width = width;
        codec.m_metalayer.height = height;
        codec.m_background.K = in.f32();
        codec.m_background.C = in.f32();
        codec.m_background.Blin = in.f32();
        const bool follow = in.u8() & 1;
        codec.m_background.codelengthsB = block(in);
        codec.m_background.codelengthsC = block(in);
        std::deque<vov::iVav::tile> scheme = vov::iVav::wavelet2d_scheme(width, height);
        codec.m_background.i32MiniatureWidth = follow ? scheme.back().width : in.u16();
        codec.m_background.i32MiniatureHeight = follow ? scheme.back().height : in.u16();
        codec.m_background.miniature = block(in);
        const int tiles = follow ? int(scheme.size()) - 1 : in.u8() % 24;
        for (int k = 0; k < tiles; ++k) {
            vov::iVav::iVav_tile t;
            if (follow) {
                const auto& s = scheme[scheme.size() - 2 - std::size_t(k)];
                t.width = s.width;
                t.height = s.height;
            } else {
                t.width = in.u16();
                t.height = in.u16();
            }
            t.data = block(in);
            codec.m_tiles.push_back(std::move(t));
        }
    } catch (const out_of_input&) {
        return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        vov::color::color_init();
        return true;
    }();
    (void)ready;
    vov::utils::_byte_cursor in(
        std::span<const std::byte>(reinterpret_cast<const std::byte*>(data), size),
        vov::utils::_byte_order::little, no_more_input);
    vov::iVav::_ivrx_decompressor codec;
    if (!build(in, codec)) return 0;
    auto image = std::make_unique<vov::image::_internal_image>(new vov::image::_internal_image_meta(
        codec.m_metalayer.width, codec.m_metalayer.height, -1.0f));
    try {
        codec.decompress(image.get(), vov::g_task_controller_dummy);
    } catch (const vov::_brxerror_logic&) {
        return 0;
    } catch (const vov::_brxerror_runtime&) {
        return 0;
    }
    if (!image->is_valid()) std::abort();
    return 0;
}
