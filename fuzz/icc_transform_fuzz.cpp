// Fuzzes the ICC chain builders: any profile either yields chains that run
// over a line of pixels (any values, no crash) or fails with the library's
// error. Every input is built in both directions, so that each real profile
// reaches its table, matrix/TRC, grey, Lab and CMY(K) builders.
//
// The intent and which part of the chain is built come from the low bytes of
// the minutes and seconds of the profile's creation date (header bytes 33
// and 35), which no builder reads and which real profiles vary: zero (as in
// many real profiles) builds the whole chain with the perceptual intent, and
// a mutation of those bytes alone reaches every other combination.
//
// The real profiles on the machine serve as seeds, read in place:
//
//   mkdir -p corpus/icc_transform
//   ./build-fuzz/fuzz/icc_transform_fuzz corpus/icc_transform /usr/share/color/icc -max_total_time=300 -malloc_limit_mb=256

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

// Intents 0 to 3 and one beyond them, which must be refused or mapped.
constexpr int kIntents = 5;
constexpr std::size_t kPartByte = 33;
constexpr std::size_t kIntentByte = 35;

// States of each part: device (0), linear device (1), DEF (2).
struct Part {
    int device, def;
};
constexpr Part kParts[] = {{0, 2}, {0, 1}, {1, 2}};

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
    const int intent = size > kIntentByte ? data[kIntentByte] % kIntents : 0;
    const int choice = size > kPartByte ? data[kPartByte] : 0;
    const Part part = kParts[choice % 3];
    // Highlight rendering on the way to the device; only reached with part
    // 0 or 1, which end at the device values.
    const bool rgb = (choice / 3) % 2 == 0;
    const _rendering_intent ri = _rendering_intent(intent);
    try {
        run(build_icc_DEV2DEF(ri, bytes, part.device, part.def, rgb), data, size);
    } catch (const vov::_brxerror&) {
        // A damaged or unusable profile is refused.
    }
    try {
        run(build_icc_DEF2DEV(ri, bytes, part.def, part.device, rgb), data, size);
    } catch (const vov::_brxerror&) {
    }
    return 0;
}
