// Parses arbitrary bytes as a TIFF structure and walks everything a user of
// the reader would: every tag's values, strip data and sub-IFD lists, and the
// EXIF directory at the offset of the ExifIFD tag.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <sstream>
#include <string>

#include "vivirovar/iobase/tifffile.h"

using namespace vov::io::tiff;

namespace {

void walk(_ifd& ifd, _reader& reader, int depth) {
    for (auto& [id, tag] : *ifd) {
        (void)tag->get_size();
        if (depth < 2 && (id == tags::SubIFDs || id == tags::IFDOffset || id == tags::ExifIFD)) {
            try {
                tag->read_ifdlists(reader);
                for (_ifdlist* list : tag->get_ifdlists())
                    for (_ifd* sub : *list) walk(*sub, reader, depth + 1);
            } catch (const std::exception&) {
            }
        }
    }
    try {
        _tag_striped_data strips(reader, ifd);
        (void)strips.get_size();
    } catch (const std::exception&) {
    }
    try {
        reader->clear();
        reader->seekg(ifd.find_uint(tags::ExifIFD));
        _ifd exif(reader);
        (void)exif->size();
    } catch (const std::exception&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        _tifffile file(in);
        for (_ifd* ifd : file.get()) walk(*ifd, file.get_reader(), 0);
    } catch (const std::exception&) {
    }
    return 0;
}
