// Reads arbitrary bytes as a Vav file layout: the open (thumbnail, IFD list,
// metalayer, background) and then every block with its CRC check. Only the
// library's own errors may come out.
//
// The first byte chooses the input: odd, the remaining bytes are the file;
// even, a well-formed layout (with as many levels as the second byte says,
// modulo 5) is written and then changed by the remaining bytes, taken as
// (position high, position low, exclusive-or mask) triples, so that the
// fuzzer starts deep inside the structure without a corpus.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/color.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/io/Vav_input.h"
#include "vivirovar/io/Vav_output.h"
#include "vivirovar/iobase/basic_types.h"
#include "vivirovar/zorerror.h"

namespace {

std::string block(std::size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (std::size_t k = 0; k < n; ++k) s[k] = char((k * 37 + seed * 11) & 0xFF);
    return s;
}

std::string well_formed(int levels) {
    vov::iVav::_compressed_data d;
    d.m_metalayer.width = 40;
    d.m_metalayer.height = 30;
    d.m_metalayer.precision = 1.0f;
    d.m_background.Blin = 0.25f;
    d.m_background.K = 30.000002f;
    d.m_background.C = 100.0f;
    if (levels > 0) {
        d.m_background.codelengthsB = block(12, 1);
        d.m_background.codelengthsC = block(9, 2);
    }
    d.m_background.i32MiniatureWidth = 2;
    d.m_background.i32MiniatureHeight = 2;
    d.m_background.miniature = block(32, 3);
    for (int k = 0; k < levels; ++k)
        d.m_tiles.push_back({3 * (k + 1), 3 * (k + 1), block(8, 4 + k)});

    vov::image::_bitmap_image_uint8 thumbnail(
        new vov::image::_bitmap_image_meta(3, 2, vov::color::_colorspace_sRGB::create(true)));
    std::memset(thumbnail.get_raster().data(), 0x40, 18);
    vov::image::_internal_image_meta meta(40, 30, 0.25f);

    vov::io::vav_output::_ovrxfile file(d, thumbnail, meta);
    std::stringstream out;
    vov::io::basic_types::_writer_be writer(out);
    file.save(writer);
    return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vov::color::color_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string bytes;
    if (data[0] & 1) {
        bytes.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    } else {
        static const std::string kFiles[5] = {well_formed(0), well_formed(1), well_formed(2),
                                              well_formed(3), well_formed(4)};
        bytes = kFiles[size > 1 ? data[1] % 5 : 0];
        for (std::size_t k = 2; k + 2 < size; k += 3) {
            const std::size_t at = (std::size_t(data[k]) << 8 | data[k + 1]) % bytes.size();
            bytes[at] = char(bytes[at] ^ data[k + 2]);
        }
    }
    std::istringstream in(bytes);
    try {
        vov::io::vav_input::_vav_tifffile file(in);
        vov::iVav::_compressed_data back;
        file.read_blocks(back, vov::g_task_controller_dummy);
    } catch (const vov::_brxerror&) {
        // Refused with the library's error: what a broken file must give.
    }
    return 0;
}
