#include "ps_new.h"

#include <cstring>
#include <limits>

namespace vov::velmora {

namespace {

constexpr std::size_t kHeapAlignment = alignof(std::max_align_t);

std::uintptr_t align_up(std::uintptr_t value, std::size_t alignment) {
    return (value + alignment - 1) & ~std::uintptr_t(alignment - 1);
}

// Writes the header in front of the aligned caller's bytes inside [start,
// start + obtained) and returns them.
void* place(void* start, std::size_t alignment, void* token, std::uint32_t tag) {
    const auto user = align_up(reinterpret_cast<std::uintptr_t>(start) + kBlockHeader, alignment);
    auto* bytes = reinterpret_cast<unsigned char*>(user);
    std::memcpy(bytes - kBlockHeader, &token, sizeof token);
    std::memcpy(bytes - sizeof tag, &tag, sizeof tag);
    return bytes;
}

void* header_token(const void* block) {
    void* token;
    std::memcpy(&token, static_cast<const unsigned char*>(block) - kBlockHeader, sizeof token);
    return token;
}

}  // namespace

std::uint32_t block_tag(const void* block) {
    std::uint32_t tag;
    std::memcpy(&tag, static_cast<const unsigned char*>(block) - sizeof tag, sizeof tag);
    return tag;
}

void* tagged_allocate(std::size_t size, std::size_t alignment, const _block_sources& sources) {
    if (size == 0) size = 1;
    if (alignment < kHeapAlignment) alignment = kHeapAlignment;
    // Room for the header, and for moving the bytes up to their alignment
    // when the source does not promise it.
    const std::size_t padding = alignment - 1;
    if (size > std::numeric_limits<std::size_t>::max() - kBlockHeader - padding) return nullptr;
    const std::size_t padded = size + kBlockHeader + padding;

    if (sources.heap_allocate) {
        const std::size_t heap_size = alignment > kHeapAlignment ? padded : size + kBlockHeader;
        if (void* start = sources.heap_allocate(heap_size))
            return place(start, alignment, start, kHeapTag);
    }
    if (sources.basic && sources.basic->AllocateBlock) {
        void* start = nullptr;
        if (sources.basic->AllocateBlock(padded, &start) == 0 && start)
            return place(start, alignment, start, kHostBlockTag);
    }
    if (sources.handles && padded <= std::size_t(std::numeric_limits<int32>::max())) {
        const HandleProcs& procs = *sources.handles;
        const auto bytes = int32(padded);
        if (Handle h = procs.newProc(bytes)) {
            if (procs.getSizeProc(h) == bytes) {
                if (char* start = procs.lockProc(h, false))
                    return place(start, alignment, static_cast<void*>(h), kHostHandleTag);
            }
            procs.disposeProc(h);
        }
    }
    return nullptr;
}

void tagged_release(void* block, const _block_sources& sources) {
    if (!block) return;
    void* token = header_token(block);
    switch (block_tag(block)) {
    // A host block outliving its host (released after the host's services
    // are gone) is left to the host, which frees its memory at its end.
    case kHostHandleTag:
        if (sources.handles) sources.handles->disposeProc(static_cast<Handle>(token));
        return;
    case kHostBlockTag:
        if (sources.basic) sources.basic->FreeBlock(token);
        return;
    case kHeapTag:
        sources.heap_release(token);
        return;
    default:
        // Every block released here comes from tagged_allocate: the plug-in
        // carries its own C++ runtime, so no other allocator's block reaches
        // its release operators.
        sources.heap_release(block);
        return;
    }
}

}  // namespace vov::velmora
