// Reads arbitrary bytes as a CIFF container and as a CRW file's metadata.
//   ./build-fuzz/fuzz/ciff_read_fuzz corpus/ build-fuzz/fuzz/seeds/ciff_read_fuzz/

#include <cstddef>
#include <cstdint>
#include <exception>
#include <sstream>
#include <string>

#include "vivirovar/io/common_ciff.h"
#include "vivirovar/io/crw_meta.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        std::istringstream in(bytes);
        vov::io::ciff::_cifffile file(in, 0);
    } catch (const std::exception&) {
    }
    try {
        std::istringstream in(bytes);
        vov::io::crw::read_meta(in);
    } catch (const std::exception&) {
    }
    return 0;
}
