// Opens arbitrary bytes with the camera raw input: LibRaw's identification
// through the driver's stream, the thumbnail, the EXIF, CRW and maker-note
// metadata, and the development of pictures up to kFuzzMaxDecodedPixels.
//   ./build-fuzz/fuzz/raw_input_fuzz corpus/ build-fuzz/fuzz/seeds/raw_input_fuzz/ -max_total_time=240 -rss_limit_mb=2048
// The seeds are synthetic DNG files of a few shapes, CRW containers and a
// file on which LibRaw crashes.
//
// LibRaw runs in the raw input's decoder program (vov_raw_decoder, built
// beside the target): a crash there is the file's error, not a finding, and
// the program's code is not in the coverage the fuzzer sees. What the
// decoder hands back is read here, under the sanitizers. A sanitizer's
// report from inside the decoder program appears in the fuzzer's output as
// that program's standard error.

#include <cstddef>
#include <cstdint>

#include "input_driver_fuzz.h"
#include "vivirovar/io/RAW_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz_input_driver<vov::io::raw_input::_input_raw_factory>(data, size, kFuzzMaxDecodedPixels);
}
