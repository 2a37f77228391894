// Opens arbitrary bytes with the OpenEXR input driver and decodes the image:
// headers, previews, scanline and tiled files of every compression.
//
//   ./build-fuzz/fuzz/openexr_input_fuzz corpus/ build-fuzz/fuzz/seeds/openexr_input_fuzz/ -rss_limit_mb=2048

#include <cstddef>
#include <cstdint>

#include "input_driver_fuzz.h"
#include "vivirovar/io/OpenEXR_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz_input_driver<vov::io::openexr_input::_input_openexr_factory>(data, size, kFuzzMaxDecodedPixels);
}
