#pragma once
// Handles over the C heap, for the handle routines when the host offers no
// usable handle procedures: a handle is a block that can be resized while
// it is unlocked, and that keeps its address while it is locked. The result
// codes are the host's: -109 for a null handle, -50 for a negative size,
// -117 for resizing a locked handle, -108 when the heap is exhausted.

#include "host_interface.h"

namespace vov::velmora::heap_handles {

// A new handle of size zeroed bytes; null for a negative size or when the
// heap is exhausted.
Handle new_handle(int32 size);
// Null does nothing.
void dispose(Handle h);
// 0 for null.
int32 size(Handle h);
OSErr set_size(Handle h, int32 size);
// The block's address, kept until unlock; null for null. Every block stays
// where it is while locked, so moveHigh changes nothing.
char* lock(Handle h, bool moveHigh);
void unlock(Handle h);

}  // namespace vov::velmora::heap_handles
