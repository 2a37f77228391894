// The plug-in's replaceable allocation operators: every form goes to the
// tagged blocks of ps_new.h, so that all of the plug-in's memory, the
// library's and the C++ runtime's linked into the plug-in included, comes
// from the heap or, when it is exhausted, from the host. The plug-in exports
// nothing but its entry, so these operators never replace the host's.
//
// The library's own buffers (image planes, rows, the codec's work planes)
// and the blocks its pool keeps for them, which it would take from malloc
// and the system's mappings, come from the same tagged blocks: the plug-in
// installs them as the library's buffer source when it is loaded.

#include <cstdlib>
#include <new>

#include "host_globals.h"
#include "ps_new.h"
#include "vivirovar/utils/buffer_source.h"

namespace {

using vov::velmora::_block_sources;

_block_sources sources() {
    return {&std::malloc, &std::free, vov::velmora::sSPBasic, vov::velmora::g_handleProcs};
}

void* allocate(std::size_t size, std::size_t alignment) {
    if (void* p = vov::velmora::tagged_allocate(size, alignment, sources())) return p;
    throw std::bad_alloc();
}

void* allocate_nothrow(std::size_t size, std::size_t alignment) noexcept {
    return vov::velmora::tagged_allocate(size, alignment, sources());
}

void release(void* p) noexcept { vov::velmora::tagged_release(p, sources()); }

constexpr std::size_t kDefault = alignof(std::max_align_t);

constinit const vov::utils::_buffer_source kLibraryBuffers{&allocate_nothrow, &release};

// Before any other initialisation of the plug-in, so that every buffer of
// the library comes from the tagged blocks.
__attribute__((constructor(101))) void take_library_buffers() {
    vov::utils::set_buffer_source(&kLibraryBuffers);
}

}  // namespace


void* operator new(std::size_t size) { return allocate(size, kDefault); }
void* operator new[](std::size_t size) { return allocate(size, kDefault); }
void* operator new(std::size_t size, std::align_val_t a) { return allocate(size, std::size_t(a)); }
void* operator new[](std::size_t size, std::align_val_t a) {
    return allocate(size, std::size_t(a));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate_nothrow(size, kDefault);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate_nothrow(size, kDefault);
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate_nothrow(size, std::size_t(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate_nothrow(size, std::size_t(a));
}

void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
