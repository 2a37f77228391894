#include "heap_handles.h"

#include <cstdlib>
#include <cstring>

namespace vov::velmora::heap_handles {

namespace {

// What a handle points to. Blocks and their records come from the C heap,
// as a host handle would from the host's memory manager, and are returned
// only through dispose.
struct Block {
    char* data;
    int32 size;
    bool locked;
};

Block* block(Handle h) { return reinterpret_cast<Block*>(h); }

// A data block of size bytes (one byte for size 0, so that a handle always
// has an address).
char* allocate(int32 size) {
    return static_cast<char*>(std::calloc(std::size_t(size > 0 ? size : 1), 1));
}

}  // namespace

Handle new_handle(int32 size) {
    if (size < 0) return nullptr;
    auto* b = static_cast<Block*>(std::malloc(sizeof(Block)));
    if (!b) return nullptr;
    b->data = allocate(size);
    if (!b->data) {
        std::free(b);
        return nullptr;
    }
    b->size = size;
    b->locked = false;
    return reinterpret_cast<Handle>(b);
}

void dispose(Handle h) {
    if (!h) return;
    std::free(block(h)->data);
    std::free(block(h));
}

int32 size(Handle h) { return h ? block(h)->size : 0; }

OSErr set_size(Handle h, int32 size) {
    if (!h) return vav_host::kNilHandle;
    if (size < 0) return vav_host::kParamErr;
    Block& b = *block(h);
    if (size == b.size) return vav_host::kNoErr;
    if (b.locked) return vav_host::kMemLocked;
    auto* grown = static_cast<char*>(std::realloc(b.data, std::size_t(size > 0 ? size : 1)));
    if (!grown) return vav_host::kMemFull;
    if (size > b.size) std::memset(grown + b.size, 0, std::size_t(size - b.size));
    b.data = grown;
    b.size = size;
    return vav_host::kNoErr;
}

char* lock(Handle h, bool) {
    if (!h) return nullptr;
    block(h)->locked = true;
    return block(h)->data;
}

void unlock(Handle h) {
    if (h) block(h)->locked = false;
}

}  // namespace vov::velmora::heap_handles
