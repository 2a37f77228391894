// Feeds arbitrary bytes to the internal-image dump reader: it either refuses
// them with the library's runtime error or reads a header whose metadata
// text fits in the input, and the planes it then accepts fit as well.

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "vivirovar/internal_image_dump.h"
#include "vivirovar/zorerror.h"

namespace dump = vov::image::dump_format;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        const dump::_header header = dump::read_header(in);
        if (header.meta_text.size() > size) std::abort();
        dump::check_planes(in, header.width, header.height);
        if (header.width > 0 && header.height > 0) {
            const std::size_t samples =
                static_cast<std::size_t>(header.width) * static_cast<std::size_t>(header.height);
            if (3 * samples * sizeof(float) > size) std::abort();
            std::vector<float> plane(samples);
            for (int k = 0; k < 3; ++k) dump::read_plane(in, plane.data(), samples);
        }
    } catch (const vov::_brxerror_runtime&) {
        // Not a dump, or a truncated one: refused as expected.
    }
    return 0;
}
