#pragma once
// The host's large buffers, for pixel strips. Only the host's buffer
// procedures serve them: without procedures that pass
// HostBufferProcsAvailable the space is 0, allocation answers -108 and the
// other routines do nothing.
//
//   int16 rows = 0;
//   BufferID strip = nullptr;
//   if (!HostAllocateStripBuffer(procs, rowBytes, 1, height, 2, &rows, &strip)) ...

#include "host_interface.h"

namespace vov::velmora {

int32 HostBufferSpace(const BufferProcs* procs);
OSErr HostAllocateBuffer(const BufferProcs* procs, int32 size, BufferID* buffer);
char* HostLockBuffer(const BufferProcs* procs, BufferID buffer, bool moveHigh);
void HostUnlockBuffer(const BufferProcs* procs, BufferID buffer);
void HostFreeBuffer(const BufferProcs* procs, BufferID buffer);

// A buffer of *rows rows of rowBytes: the most rows the host's free space
// divided by divisor holds, at most maxRows, trying one row fewer after each
// failed allocation down to minRows (tried even when the space seems too
// small). The last allocation's result; -50 for sizes that make no strip.
OSErr HostAllocateStripBuffer(const BufferProcs* procs, int32 rowBytes, int16 minRows,
                              int16 maxRows, int32 divisor, int16* rows, BufferID* buffer);

}  // namespace vov::velmora
