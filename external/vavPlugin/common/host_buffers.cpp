/*
 * Thin wrappers over the host's buffer procedures, each checking the table with
 * HostBufferProcsAvailable first. A strip allocator sizes a buffer to whole rows and shrinks by
 * one row after each failed allocation until one succeeds or minRows is passed.
 */
#include "host_buffers.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "host_checks.h"

namespace vov::velmora {

namespace {

bool host_buffers(const BufferProcs* procs) { return HostBufferProcsAvailable(procs, nullptr); }

}  // namespace

int32 HostBufferSpace(const BufferProcs* procs) {
    return host_buffers(procs) ? procs->spaceProc() : 0;
}

OSErr HostAllocateBuffer(const BufferProcs* procs, int32 size, BufferID* buffer) {
    // Clears the out parameter before any check, so the caller sees null on every failure.
    if (buffer) *buffer = nullptr;
    if (!host_buffers(procs)) return vav_host::kMemFull;
    if (!buffer) return vav_host::kParamErr;
    return procs->allocateProc(size, buffer);
}

char* HostLockBuffer(const BufferProcs* procs, BufferID buffer, bool moveHigh) {
    return host_buffers(procs) && buffer ? procs->lockProc(buffer, moveHigh) : nullptr;
}

void HostUnlockBuffer(const BufferProcs* procs, BufferID buffer) {
    if (host_buffers(procs) && buffer) procs->unlockProc(buffer);
}

void HostFreeBuffer(const BufferProcs* procs, BufferID buffer) {
    if (host_buffers(procs) && buffer) procs->freeProc(buffer);
}

OSErr HostAllocateStripBuffer(const BufferProcs* procs, int32 rowBytes, int16 minRows,
                              int16 maxRows, int32 divisor, int16* rows, BufferID* buffer) {
    if (rows) *rows = 0;
    if (buffer) *buffer = nullptr;
    if (!rows || !buffer || rowBytes <= 0 || divisor <= 0 || minRows < 1 || maxRows < minRows)
        return vav_host::kParamErr;
    // No strip larger than a buffer size can say.
    const std::int64_t addressable = std::numeric_limits<int32>::max() / rowBytes;
    if (minRows > addressable) return vav_host::kParamErr;
    // For example, space 10,000,000 with divisor 2 and rowBytes 1000 fits 5000 rows; with maxRows
    // 300 the first try is 300 rows.
    const std::int64_t fits = HostBufferSpace(procs) / divisor / rowBytes;
    std::int64_t count = std::min({fits, addressable, std::int64_t(maxRows)});
    // When the space fits fewer than minRows (even 0), the count is raised to minRows so that at
    // least one allocation is tried.
    count = std::max(count, std::int64_t(minRows));
    OSErr err = vav_host::kMemFull;
    for (; count >= minRows; --count) {
        err = HostAllocateBuffer(procs, static_cast<int32>(count * rowBytes), buffer);
        if (err == vav_host::kNoErr) {
            *rows = static_cast<int16>(count);
            return err;
        }
    }
    *buffer = nullptr;
    return err;
}

}  // namespace vov::velmora
