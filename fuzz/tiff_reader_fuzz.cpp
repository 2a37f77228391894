// Parses arbitrary bytes as a TIFF structure and walks everything a user of
// the reader would: every tag's values, strip data and sub-IFD lists, and the
// EXIF directory at the offset of the ExifIFD tag.
//
// Multi-page files with EXIF directories are far longer than libFuzzer's
// default limit of 4,096 bytes, so the target raises it to 1 MiB unless
// -max_len is given. Seeds come from the seed writer:
//
//   ninja -C build-fuzz fuzz_seeds
//   ./build-fuzz/fuzz/tiff_reader_fuzz corpus/tiff_reader build-fuzz/fuzz/seeds/tiff_reader_fuzz -max_total_time=300 -malloc_limit_mb=512

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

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

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static char max_len[] = "-max_len=1048576";
    static std::vector<char*> args;
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-max_len=", 9) == 0) return 0;
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + 1, max_len);
    args.push_back(nullptr);
    *argc = int(args.size()) - 1;
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        _tifffile file(in);
        for (_ifd* ifd : file.get()) walk(*ifd, file.get_reader(), 0);
    } catch (const std::exception&) {
    }
    return 0;
}
