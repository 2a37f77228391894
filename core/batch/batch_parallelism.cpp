#include "core/batch/batch_parallelism.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <tbb/global_control.h>

#include "vivirovar/utils/system_memory.h"

namespace {

constexpr qint64 kMost = std::numeric_limits<qint64>::max();

// bytes for `count` things of `each` bytes, or the largest figure where that
// would not fit.
qint64 saturated(double count, qint64 each) {
    if (count <= 0 || each <= 0) return 0;
    const double bytes = count * double(each);
    return bytes >= double(kMost) ? kMost : qint64(bytes);
}

}  // namespace

qint64 _batch_parallelism::bytesPerFile(const _batch_image_need& image) {
    if (image.pixels <= 0) return 0;
    const qint64 perPixel = kBytesPerPixel + (image.freeRotation ? kFreeRotationBytesPerPixel : 0) +
                            (image.deepSource ? kDeepSourceBytesPerPixel : 0) +
                            (image.vavResult ? kVavResultBytesPerPixel : 0);
    const qint64 own = saturated(double(image.pixels) * std::max(image.growth, 1.0), perPixel);
    return std::max(own, saturated(double(image.sensorPixels), kDecoderBytesPerPixel));
}

bool _batch_parallelism::fits(qint64 need, const std::vector<qint64>& inFlight, int threads, qint64 budget) {
    if (inFlight.empty()) return true;
    if (int(inFlight.size()) >= std::max(threads, 1)) return false;
    if (need <= 0 || need > budget) return false;
    qint64 used = need;
    for (const qint64 other : inFlight) {
        // One of unknown size, or larger than the budget, runs alone.
        if (other <= 0 || other > budget - used) return false;
        used += other;
    }
    return true;
}

qint64 _batch_parallelism::memoryBudget() {
    const std::size_t available = vov::utils::available_memory();
    // Unknown: the budget itself, as on a machine with memory to spare.
    if (available == SIZE_MAX) return kMaxBudget;
    return qint64(std::min<std::size_t>(available / 2, std::size_t(kMaxBudget)));
}

int _batch_parallelism::poolThreads() {
    return int(tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism));
}
