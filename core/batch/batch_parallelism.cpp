#include "core/batch/batch_parallelism.h"

#include <QFile>

#include <algorithm>

#include <tbb/global_control.h>

namespace {

// "MemAvailable" of /proc/meminfo in bytes; -1 when it cannot be read.
qint64 availableMemory() {
    QFile info(QStringLiteral("/proc/meminfo"));
    if (!info.open(QIODevice::ReadOnly | QIODevice::Text)) return -1;
    for (QByteArray line = info.readLine(); !line.isEmpty(); line = info.readLine()) {
        if (!line.startsWith("MemAvailable:")) continue;
        const QList<QByteArray> fields = line.simplified().split(' ');
        bool ok = false;
        const qint64 kib = fields.size() >= 2 ? fields[1].toLongLong(&ok) : 0;
        return ok && kib >= 0 ? kib * 1024 : -1;
    }
    return -1;
}

}  // namespace

int _batch_parallelism::filesInFlight(qint64 largestPixels, int threads, qint64 budget) {
    const int most = std::max(threads, 1);
    if (largestPixels <= 0) return 1;
    const qint64 fit = budget / std::max<qint64>(bytesPerFile(largestPixels), 1);
    return int(std::clamp<qint64>(fit, 1, most));
}

qint64 _batch_parallelism::bytesPerFile(qint64 pixels) { return std::max<qint64>(pixels, 0) * kBytesPerPixel; }

qint64 _batch_parallelism::memoryBudget() {
    const qint64 available = availableMemory();
    // Unknown: the budget itself, as on a machine with memory to spare.
    if (available < 0) return kMaxBudget;
    return std::min(available / 2, kMaxBudget);
}

int _batch_parallelism::poolThreads() {
    return int(tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism));
}
