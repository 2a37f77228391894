// Fuzzes the ICC chain builders: any profile either yields chains that run
// over a line of pixels (any values, no crash) or fails with the library's
// error.
//
//   mkdir -p corpus && cp /usr/share/color/icc/*.icc /usr/share/color/icc/*/*.icc corpus/
//   ./build-fuzz/fuzz/icc_transform_fuzz corpus -max_total_time=300 -malloc_limit_mb=256

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vivirovar/cmss/cmss_line.h"
#include "vivirovar/cmss/create_transform_icc.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov::cmss;

void run(const _transop_vect& ops, const std::uint8_t* seed, std::size_t n) {
    std::vector<std::unique_ptr<_transformation_op_itf>> owned(ops.begin(), ops.end());
    _cmss_line line(4);
    for (std::uint64_t i = 0; i < line.size(); ++i)
        for (std::size_t k = 0; k < _cmss_line::CHANNELS; ++k)
            line.pixel(i)[k] = n ? float(seed[(i * 16 + k) % n]) / 255.0f : 0.5f;
    for (const auto& op : owned) op->run(line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The intent and the states come from the profile's reserved header
    // bytes, so that the corpus reaches every combination.
    const int intent = size > 100 ? data[100] % 5 : 0;
    const int a = size > 101 ? data[101] % 3 : 0;
    const int b = size > 102 ? data[102] % 3 : 2;
    for (bool rgb : {false, true}) {
        try {
            if (a < b)
                run(build_icc_DEV2DEF(_rendering_intent(intent), bytes, a, b, rgb), data, size);
            else
                run(build_icc_DEF2DEV(_rendering_intent(intent), bytes, a, b, rgb), data, size);
        } catch (const vov::_brxerror&) {
        }
    }
    return 0;
}
