#include "core/batch/batch_parallelism.h"

#include <algorithm>
#include <cstdint>

#include <tbb/global_control.h>

#include "vivirovar/utils/system_memory.h"

int _batch_parallelism::filesInFlight(qint64 largestPixels, int threads, qint64 budget) {
    const int most = std::max(threads, 1);
    if (largestPixels <= 0) return 1;
    const qint64 fit = budget / std::max<qint64>(bytesPerFile(largestPixels), 1);
    return int(std::clamp<qint64>(fit, 1, most));
}

qint64 _batch_parallelism::bytesPerFile(qint64 pixels) { return std::max<qint64>(pixels, 0) * kBytesPerPixel; }

qint64 _batch_parallelism::memoryBudget() {
    const std::size_t available = vov::utils::available_memory();
    // Unknown: the budget itself, as on a machine with memory to spare.
    if (available == SIZE_MAX) return kMaxBudget;
    return qint64(std::min<std::size_t>(available / 2, std::size_t(kMaxBudget)));
}

int _batch_parallelism::poolThreads() {
    return int(tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism));
}
