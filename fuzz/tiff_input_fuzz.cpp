// Opens arbitrary bytes with the TIFF input driver and decodes the image:
// metadata, strips of every codec, differencing and extra samples.

#include <cstddef>
#include <cstdint>

#include "input_driver_fuzz.h"
#include "vivirovar/io/TIFF32_input.h"

using namespace vov::io::tiff32_input;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz_input_driver<_input_tiff32_factory>(data, size);
}
