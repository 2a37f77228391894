#pragma once
// Handles for host plug-ins: through the host's handle procedures when they
// pass HostHandleProcsAvailable, otherwise through the plug-in's own handles
// over the C heap (heap_handles.h). A caller keeps to one table for the life
// of a handle.
//
//   Handle h = nullptr;
//   HostPString2Handle(procs, title, &h);
//   HostHandle2CString(procs, h, text, sizeof text);
//   HostDisposeHandle(procs, h);

#include <cstddef>

#include "host_interface.h"

namespace vov::velmora {

Handle HostNewHandle(const HandleProcs* procs, int32 size);
void HostDisposeHandle(const HandleProcs* procs, Handle h);
int32 HostGetHandleSize(const HandleProcs* procs, Handle h);
OSErr HostSetHandleSize(const HandleProcs* procs, Handle h, int32 size);
char* HostLockHandle(const HandleProcs* procs, Handle h, bool moveHigh);
void HostUnlockHandle(const HandleProcs* procs, Handle h);

// Appends the bytes of source to *target, creating *target when it is null;
// -50 without a target.
OSErr HostHandleCat(const HandleProcs* procs, Handle* target, Handle source);
// A new handle in *target with the bytes of source; *target must be null
// (-50 otherwise).
OSErr HostHandleCopy(const HandleProcs* procs, Handle* target, Handle source);

// A new handle in *out holding the string's characters, without length byte
// or terminator.
OSErr HostPString2Handle(const HandleProcs* procs, const unsigned char* s, Handle* out);
OSErr HostCString2Handle(const HandleProcs* procs, const char* s, Handle* out);
// The handle's bytes as a zero-terminated string of at most outLength bytes
// with its terminator; outLength 0 writes nothing.
void HostHandle2CString(const HandleProcs* procs, Handle h, char* out, std::size_t outLength);
// The handle's bytes as a length-prefixed string, at most 254 of them.
void HostHandle2PString(const HandleProcs* procs, Handle h, unsigned char* out);

// Three 32-bit numbers in native order: major, minor and fix; -50 (and
// zeros) for a handle shorter than that.
OSErr HostHandle2Version(const HandleProcs* procs, Handle h, int32* major, int32* minor,
                         int32* fix);
// "major.minor.fix", or an empty string for a handle shorter than three
// numbers.
void HostHandle2VersionString(const HandleProcs* procs, Handle h, unsigned char* out);

// The plug-in's globals, kept in a handle in the host's data slot: the
// handle there is locked, or a new one of `size` bytes (at least two
// pointers) is made, locked, initialised by initGlobals and stored there.
// Either way the globals' first two pointers become result and paramBlock.
// Null, with *result -108 (no memory) or -50 (a handle in the slot too
// small for the two pointers), when there are no globals.
void* AllocateGlobals(int16* result, void* paramBlock, const HandleProcs* procs,
                      std::size_t size, intptr_t* data, void (*initGlobals)(void* globals));

// Puts an object into a descriptor and, when that succeeds, disposes of the
// object's handle.
OSErr HostPutObj(const HandleProcs* procs, const WriteDescriptorProcs* writeProcs,
                 PIWriteDescriptor writer, DescriptorKeyID key, DescriptorClassID type,
                 Handle object);
// Closes the writer, putting the new descriptor into params in place of
// the old one, which is disposed of; *writer is cleared.
OSErr HostCloseWriter(PIDescriptorParameters* params, const HandleProcs* procs,
                      PIWriteDescriptor* writer);
// Closes the reader and disposes of the descriptor it read; *reader is
// cleared.
OSErr HostCloseReader(PIDescriptorParameters* params, const HandleProcs* procs,
                      PIReadDescriptor* reader);

}  // namespace vov::velmora
