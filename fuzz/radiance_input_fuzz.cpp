// Opens arbitrary bytes with the Radiance input driver and decodes the picture:
// header variables, resolution lines, flat and both run-length encodings.
//
//   ./build-fuzz/fuzz/radiance_input_fuzz corpus/ build-fuzz/fuzz/seeds/radiance_input_fuzz/ -rss_limit_mb=2048

#include <cstddef>
#include <cstdint>

#include "input_driver_fuzz.h"
#include "vivirovar/io/Radiance_pic_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz_input_driver<vov::io::radpic_input::_input_radpic_factory>(data, size, kFuzzMaxDecodedPixels);
}
