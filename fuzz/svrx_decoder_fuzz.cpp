// Feeds arbitrary codec data to the sVav decoder. It either refuses the data
// with one of the library's errors or fills an image whose values are all
// in range.
//
// The first byte chooses the input. Odd: the remaining bytes are a Vav file,
// read through the layout reader (structure, CRC-checked blocks) and then
// decoded. Even: the codec data is built from the remaining bytes: width
// and height (uint16 each, little-endian; kept small), precision (float), a
// flags byte, then the two code-length blocks, the miniature and one bit
// stream per level, each as a uint16 length and its bytes. With flag 1 the
// stored sizes follow the image size (so decoding goes deep); otherwise
// every size is another uint16 of the input. With flag 2 the data first
// makes a round through a written Vav file and the layout reader.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <sstream>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/color.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/io/Vav_input.h"
#include "vivirovar/io/Vav_output.h"
#include "vivirovar/iobase/basic_types.h"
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

// Builds codec data from the input (see the header comment); false when the
// input ends first.
bool build(vov::utils::_byte_cursor& in, vov::iVav::_compressed_data& codec, bool& through_file) {
    using namespace vov::iVav;
    try {
        const int width = in.u16() % 1024 + 1, height = in.u16() % 1024 + 1;
        codec.m_metalayer.width = width;
        codec.m_metalayer.height = height;
        codec.m_metalayer.precision = in.f32();
        const unsigned flags = in.u8();
        const bool follow = flags & 1;
        through_file = flags & 2;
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
        return false;
    }
    return true;
}

// The bytes of a Vav file holding the codec data.
std::string written(const vov::iVav::_compressed_data& codec) {
    vov::image::_bitmap_image_uint8 thumbnail(
        new vov::image::_bitmap_image_meta(2, 2, vov::color::_colorspace_sRGB::create(true)));
    std::memset(thumbnail.get_raster().data(), 0x40, 12);
    const vov::image::_internal_image_meta meta(codec.m_metalayer.width, codec.m_metalayer.height,
                                                codec.m_background.Blin);
    vov::io::vav_output::_ovrxfile file(codec, thumbnail, meta);
    std::stringstream out;
    vov::io::basic_types::_writer_be writer(out);
    file.save(writer);
    return out.str();
}

// The codec data of a Vav file, blocks included.
void read(const std::string& bytes, vov::iVav::_compressed_data& codec) {
    std::istringstream in(bytes);
    vov::io::vav_input::_vav_tifffile file(in);
    file.read_blocks(codec, vov::g_task_controller_dummy);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vov::color::color_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    vov::iVav::_svrx_decompressor codec;
    try {
        if (data[0] & 1) {
            read(std::string(reinterpret_cast<const char*>(data + 1), size - 1), codec);
            // The size is the file's; keep the image small.
            if (std::int64_t(codec.m_metalayer.width) * codec.m_metalayer.height > (1 << 20)) return 0;
        } else {
            vov::utils::_byte_cursor in(vov::utils::as_bytes(data + 1, size - 1),
                                        vov::utils::_byte_order::little, no_more_input);
            bool through_file = false;
            if (!build(in, codec, through_file)) return 0;
            if (through_file) {
                vov::iVav::_compressed_data back;
                read(written(codec), back);
                static_cast<vov::iVav::_compressed_data&>(codec) = back;
            }
        }
        if (codec.m_metalayer.width <= 0 || codec.m_metalayer.height <= 0) return 0;
        auto image = std::make_unique<vov::image::_internal_image>(new vov::image::_internal_image_meta(
            codec.m_metalayer.width, codec.m_metalayer.height, 1.0f));
        codec.decompress(image.get(), vov::g_task_controller_dummy);
        if (!image->is_valid()) std::abort();
    } catch (const vov::_brxerror&) {
        return 0;  // refused
    }
    return 0;
}
