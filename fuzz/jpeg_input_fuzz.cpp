// Opens arbitrary bytes with the JPEG input driver and decodes the image:
// the header, the saved markers (ICC chunks, EXIF in APP1 with the JPEG
// thumbnail of its IFD1), every scan and row.
//   ninja -C build-fuzz fuzz_seeds
//   ./build-fuzz/fuzz/jpeg_input_fuzz corpus/ build-fuzz/fuzz/seeds/jpeg_input_fuzz/ -rss_limit_mb=2048
// Add a few small files of cjpeg (baseline, progressive, grey, arithmetic)
// to the corpus folder.

#include <cstddef>
#include <cstdint>

#include "input_driver_fuzz.h"
#include "vivirovar/io/Jpeg_input.h"

using namespace vov::io::jpeg_input;

namespace {

// Pictures whose frame headers declare more than this many pixels are
// skipped, so that the run measures the decoder and not the allocator. Frame
// headers inside APPn and COM segments (an EXIF thumbnail's) do not count:
// the driver must bound what it spends on them itself.
constexpr std::uint64_t kMaxPixels = std::uint64_t(1) << 22;

bool declares_huge_frame(const uint8_t* data, size_t size) {
    for (size_t k = 0; k + 9 < size; ++k) {
        if (data[k] != 0xFF) continue;
        const uint8_t m = data[k + 1];
        if ((m >= 0xE0 && m <= 0xEF) || m == 0xFE) {
            // The segment's length counts its own two bytes.
            k += 1 + ((size_t(data[k + 2]) << 8) | data[k + 3]);
            continue;
        }
        if (m < 0xC0 || m > 0xCF || m == 0xC4 || m == 0xC8 || m == 0xCC) continue;
        const std::uint64_t h = (std::uint64_t(data[k + 5]) << 8) | data[k + 6];
        const std::uint64_t w = (std::uint64_t(data[k + 7]) << 8) | data[k + 8];
        if (w * h > kMaxPixels) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (declares_huge_frame(data, size)) return 0;
    return fuzz_input_driver<_input_jpeg_factory>(data, size);
}
