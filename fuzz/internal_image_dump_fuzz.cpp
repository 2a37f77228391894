// Feeds arbitrary bytes to the internal-image dump readers: they either
// refuse them with one of the library's errors or give an image whose planes
// were all present in the input, which dumps back to the same plane bytes.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "vivirovar/internal_image.h"
#include "vivirovar/internal_image_dump.h"
#include "vivirovar/zorerror.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream in(bytes);
    try {
        const std::unique_ptr<vov::image::_internal_image> image(vov::image::restore_internal(in));
        const std::size_t plane = static_cast<std::size_t>(image->channelb().size()) * sizeof(float);
        if (3 * plane > size) std::abort();
        std::ostringstream out;
        vov::image::dump_internal(out, *image);
        const std::string again = out.str();
        if (again.size() < 3 * plane) std::abort();
        // The planes are the last bytes of both, whatever the metadata text.
        const std::size_t read_at = static_cast<std::size_t>(in.tellg()) - 3 * plane;
        if (std::memcmp(again.data() + again.size() - 3 * plane, bytes.data() + read_at, 3 * plane) != 0)
            std::abort();
    } catch (const vov::_brxerror&) {
        // Not a dump, a truncated one or one with bad metadata: refused.
    }
    return 0;
}
