// Reads arbitrary bytes as a TIFF structure holding EXIF data and builds the
// "EXIF" block, once as a TIFF file's and once as a JPEG's (compressed), then
// writes the block back.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <sstream>
#include <string>

#include "vivirovar/io/exif_read.h"
#include "vivirovar/io/exif_write.h"
#include "vivirovar/iobase/tifffile.h"
#include "vivirovar/iobase/wtifffile.h"

namespace {

// Metadata that carries only format blocks.
class _blocks_meta : public vov::image::_generic_image_meta {
public:
    _blocks_meta() : _generic_image_meta(1, 1) {}
    const vov::color::_colorspace& get_colorspace() const override { throw std::logic_error("no colour space"); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        vov::io::tiff::_tifffile file(in);
        if (file.get().empty()) return 0;
        for (bool compressed : {false, true}) {
            _blocks_meta meta;
            meta.get_format_blocks()["EXIF"] =
                vov::io::exif::_reader::get_meta(*file.get().front(), file.get_reader(), compressed);
            vov::io::tiff::_wtifffile out;
            auto* ifd0 = new vov::io::tiff::_ifd;
            out.get().push_back(ifd0);
            try {
                vov::io::exif::write(*ifd0, meta, file.get_reader().get_endianness());
                std::stringstream bytes;
                vov::io::basic_types::_writer w(bytes, file.get_reader().get_endianness());
                out.save(w);
            } catch (const std::exception&) {
            }
        }
    } catch (const std::exception&) {
    }
    return 0;
}
