/*
 * Routes each handle operation to the host's handle procedures when HostHandleProcsAvailable
 * accepts the table, otherwise to heap_handles. Copying, concatenation, string and version
 * conversions are built on those primitives through two helpers that lock, copy and unlock.
 * Globals live in a handle left locked, whose address is returned. The descriptor helpers dispose
 * of the host's descriptor handles through the same routing. The choice is made per call, so a
 * handle must always be passed with the table it was made with.
 */
#include "host_handles.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "heap_handles.h"
#include "host_checks.h"
#include "host_strings.h"

namespace vov::velmora {

namespace {

// The table is checked again on each call; nothing is cached.
bool host_handles(const HandleProcs* procs) { return HostHandleProcsAvailable(procs, nullptr); }

// A new handle holding count bytes.
OSErr new_handle_with(const HandleProcs* procs, const void* bytes, std::size_t count,
                      Handle* out) {
    if (!out) return vav_host::kParamErr;
    *out = nullptr;
    // A size above int32's maximum cannot be passed to the handle routines and is reported as no
    // memory.
    if (count > std::size_t(std::numeric_limits<int32>::max())) return vav_host::kMemFull;
    Handle h = HostNewHandle(procs, static_cast<int32>(count));
    if (!h) return vav_host::kMemFull;
    // A zero-byte handle is returned without locking, and bytes is not read.
    if (count) {
        char* address = HostLockHandle(procs, h, false);
        if (!address) {
            HostDisposeHandle(procs, h);
            return vav_host::kMemFull;
        }
        std::memcpy(address, bytes, count);
        HostUnlockHandle(procs, h);
    }
    *out = h;
    return vav_host::kNoErr;
}

// Copies at most count of the handle's first bytes to out; the number copied.
std::size_t read_handle(const HandleProcs* procs, Handle h, void* out, std::size_t count) {
    if (!h) return 0;
    // A negative size counts as 0, so nothing is copied; the count copied is the smaller of the
    // request and the handle's size.
    const std::size_t taken = std::min(count, std::size_t(std::max(HostGetHandleSize(procs, h), 0)));
    if (taken == 0) return 0;
    const char* address = HostLockHandle(procs, h, false);
    if (!address) return 0;
    std::memcpy(out, address, taken);
    HostUnlockHandle(procs, h);
    return taken;
}

}  // namespace

Handle HostNewHandle(const HandleProcs* procs, int32 size) {
    return host_handles(procs) ? procs->newProc(size) : heap_handles::new_handle(size);
}

void HostDisposeHandle(const HandleProcs* procs, Handle h) {
    if (!h) return;
    if (host_handles(procs))
        procs->disposeProc(h);
    else
        heap_handles::dispose(h);
}

int32 HostGetHandleSize(const HandleProcs* procs, Handle h) {
    if (!h) return 0;
    return host_handles(procs) ? procs->getSizeProc(h) : heap_handles::size(h);
}

OSErr HostSetHandleSize(const HandleProcs* procs, Handle h, int32 size) {
    if (!h) return vav_host::kNilHandle;
    return host_handles(procs) ? procs->setSizeProc(h, size) : heap_handles::set_size(h, size);
}

char* HostLockHandle(const HandleProcs* procs, Handle h, bool moveHigh) {
    if (!h) return nullptr;
    return host_handles(procs) ? procs->lockProc(h, moveHigh) : heap_handles::lock(h, moveHigh);
}

void HostUnlockHandle(const HandleProcs* procs, Handle h) {
    if (!h) return;
    if (host_handles(procs))
        procs->unlockProc(h);
    else
        heap_handles::unlock(h);
}

OSErr HostHandleCat(const HandleProcs* procs, Handle* target, Handle source) {
    if (!target) return vav_host::kParamErr;
    if (!*target) return HostHandleCopy(procs, target, source);
    const int32 old_size = HostGetHandleSize(procs, *target);
    const int32 added = HostGetHandleSize(procs, source);
    // There is nothing to append for an empty or null source, and the target stays as it is.
    if (added <= 0) return vav_host::kNoErr;
    // For example, old_size 2,147,483,000 plus 1,000 exceeds 2,147,483,647, so -108 is answered
    // before any resize.
    if (std::int64_t(old_size) + added > std::numeric_limits<int32>::max())
        return vav_host::kMemFull;
    // The target is resized before it is locked, because a locked heap handle refuses resizing
    // with -117.
    if (OSErr err = HostSetHandleSize(procs, *target, old_size + added)) return err;
    char* to = HostLockHandle(procs, *target, false);
    if (!to) return vav_host::kMemFull;
    const std::size_t copied = read_handle(procs, source, to + old_size, std::size_t(added));
    HostUnlockHandle(procs, *target);
    return copied == std::size_t(added) ? vav_host::kNoErr : vav_host::kMemFull;
}

OSErr HostHandleCopy(const HandleProcs* procs, Handle* target, Handle source) {
    // A non-null *target is refused, so an existing handle is never overwritten.
    if (!target || *target) return vav_host::kParamErr;
    // A null source or one with a negative size gives an empty handle.
    const int32 size = std::max(HostGetHandleSize(procs, source), 0);
    Handle h = HostNewHandle(procs, size);
    if (!h) return vav_host::kMemFull;
    if (size > 0) {
        char* to = HostLockHandle(procs, h, false);
        if (!to || read_handle(procs, source, to, std::size_t(size)) != std::size_t(size)) {
            if (to) HostUnlockHandle(procs, h);
            HostDisposeHandle(procs, h);
            return vav_host::kMemFull;
        }
        HostUnlockHandle(procs, h);
    }
    *target = h;
    return vav_host::kNoErr;
}

OSErr HostPString2Handle(const HandleProcs* procs, const unsigned char* s, Handle* out) {
    // s[0] is the length byte and the characters follow it; a length byte of 3 copies the 3 bytes
    // at s+1.
    return new_handle_with(procs, s + 1, s[0], out);
}

OSErr HostCString2Handle(const HandleProcs* procs, const char* s, Handle* out) {
    return new_handle_with(procs, s, PIstrlen(s), out);
}

void HostHandle2CString(const HandleProcs* procs, Handle h, char* out, std::size_t outLength) {
    if (outLength == 0) return;
    // One byte is kept for the terminator. For example, outLength 8 copies at most 7 bytes and
    // writes 0 right after the last copied byte, which is out[0] for an empty or null handle.
    out[read_handle(procs, h, out, outLength - 1)] = 0;
}

void HostHandle2PString(const HandleProcs* procs, Handle h, unsigned char* out) {
    // At most kPStringCapacity bytes are read after the length byte, and a zero is written after
    // the last one. out must therefore hold the length byte, the characters and that extra byte.
    out[0] = static_cast<unsigned char>(read_handle(procs, h, out + 1, kPStringCapacity));
    out[out[0] + 1] = 0;
}

OSErr HostHandle2Version(const HandleProcs* procs, Handle h, int32* major, int32* minor,
                         int32* fix) {
    int32 numbers[3] = {0, 0, 0};
    // All three int32 values must be present; a handle shorter than that is not read at all.
    const bool whole = h && HostGetHandleSize(procs, h) >= int32(sizeof numbers) &&
                       read_handle(procs, h, numbers, sizeof numbers) == sizeof numbers;
    // Any failure reports zeros, never partly read values.
    if (!whole) numbers[0] = numbers[1] = numbers[2] = 0;
    if (major) *major = numbers[0];
    if (minor) *minor = numbers[1];
    if (fix) *fix = numbers[2];
    return whole ? vav_host::kNoErr : vav_host::kParamErr;
}

void HostHandle2VersionString(const HandleProcs* procs, Handle h, unsigned char* out) {
    PIResetString(out);
    int32 numbers[3];
    // A nonzero result means no whole version, and out stays the empty string PIResetString made.
    if (HostHandle2Version(procs, h, &numbers[0], &numbers[1], &numbers[2])) return;
    for (int i = 0; i < 3; ++i) {
        if (i) AppendCharToString(out, '.');
        char digits[16];
        // For example, the numbers 2, 0 and 13 give "2.0.13"; 16 bytes hold any int32 in decimal
        // with its sign and terminator.
        std::snprintf(digits, sizeof digits, "%d", int(numbers[i]));
        HostStringCat(out, digits);
    }
}

void* AllocateGlobals(int16* result, void* paramBlock, const HandleProcs* procs,
                      std::size_t size, intptr_t* data, void (*initGlobals)(void* globals)) {
    // The size of two pointers, the words written at the start of the globals; 16 bytes with
    // 8-byte pointers.
    constexpr std::size_t kWords = 2 * sizeof(void*);
    auto fail = [result](int16 code) -> void* {
        if (result) *result = code;
        return nullptr;
    };
    if (!data) return fail(vav_host::kParamErr);
    void* globals = nullptr;
    // A nonzero slot is taken as the handle made on an earlier call. It is locked again without
    // calling initGlobals, so its contents carry over.
    if (*data) {
        Handle h = reinterpret_cast<Handle>(*data);
        if (HostGetHandleSize(procs, h) < int32(kWords)) return fail(vav_host::kParamErr);
        globals = HostLockHandle(procs, h, false);
        if (!globals) return fail(vav_host::kMemFull);
    } else {
        // For example, size 4 with 8-byte pointers is raised to 16 so that the two words fit.
        const std::size_t bytes = std::max(size, kWords);
        if (bytes > std::size_t(std::numeric_limits<int32>::max())) return fail(vav_host::kMemFull);
        Handle h = HostNewHandle(procs, static_cast<int32>(bytes));
        if (!h) return fail(vav_host::kMemFull);
        globals = HostLockHandle(procs, h, false);
        if (!globals) {
            HostDisposeHandle(procs, h);
            return fail(vav_host::kMemFull);
        }
        // initGlobals runs before the two words are written, so anything it puts in the first two
        // pointers is overwritten.
        if (initGlobals) initGlobals(globals);
        *data = reinterpret_cast<intptr_t>(h);
    }
    void* words[2] = {result, paramBlock};
    // These words are written on every call, for a new handle or a reused one, so the globals
    // always start with this call's result pointer and parameter block.
    std::memcpy(globals, words, kWords);
    return globals;
}

OSErr HostPutObj(const HandleProcs* procs, const WriteDescriptorProcs* writeProcs,
                 PIWriteDescriptor writer, DescriptorKeyID key, DescriptorClassID type,
                 Handle object) {
    if (!writeProcs || !writeProcs->putObjectProc) return vav_host::kHostInsufficient;
    const OSErr err = writeProcs->putObjectProc(writer, key, type, object);
    // On failure the handle is not disposed of and stays with the caller.
    if (err == vav_host::kNoErr) HostDisposeHandle(procs, object);
    return err;
}

OSErr HostCloseWriter(PIDescriptorParameters* params, const HandleProcs* procs,
                      PIWriteDescriptor* writer) {
    if (!params || !writer) return vav_host::kParamErr;
    const WriteDescriptorProcs* w = params->writeDescriptorProcs;
    if (!w || !w->closeWriteDescriptorProc) return vav_host::kHostInsufficient;
    Handle descriptor = nullptr;
    const OSErr err = w->closeWriteDescriptorProc(*writer, &descriptor);
    *writer = nullptr;
    // The old descriptor is disposed of and replaced even when the close fails. The new one is
    // whatever the procedure stored, or null if it stored nothing.
    HostDisposeHandle(procs, params->descriptor);
    params->descriptor = descriptor;
    return err;
}

OSErr HostCloseReader(PIDescriptorParameters* params, const HandleProcs* procs,
                      PIReadDescriptor* reader) {
    if (!params || !reader) return vav_host::kParamErr;
    const ReadDescriptorProcs* r = params->readDescriptorProcs;
    if (!r || !r->closeReadDescriptorProc) return vav_host::kHostInsufficient;
    const OSErr err = r->closeReadDescriptorProc(*reader);
    *reader = nullptr;
    HostDisposeHandle(procs, params->descriptor);
    // The slot is cleared so the disposed handle is not reached through params again.
    params->descriptor = nullptr;
    return err;
}

}  // namespace vov::velmora
