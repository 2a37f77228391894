// Opens arbitrary bytes with the BMP input driver and decodes the bitmap:
// header checks and 24-bit and 32-bit rows.
//
//   ./build-fuzz/fuzz/bmp_input_fuzz corpus/ build-fuzz/fuzz/seeds/bmp_input_fuzz/ -rss_limit_mb=2048

#include <cstddef>
#include <cstdint>

#include "input_driver_fuzz.h"
#include "vivirovar/io/Bmp_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz_input_driver<vov::io::bmp_input::_input_bmp_factory>(data, size, kFuzzMaxDecodedPixels);
}
