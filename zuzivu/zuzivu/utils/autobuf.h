#pragma once
// Owning arrays behind every row buffer, raster and plane of the library.
//
// _autobuf<T> owns an uninitialised array of count elements and can page it
// out to an anonymous temporary file (vov::utils::_swap) and back:
//
//   _autobuf<float> plane(int64_t(width) * height);
//   plane[0] = 1.f;
//   plane.swap_out();          // memory freed, contents on disk
//   plane.swap_in();           // contents back in fresh memory
//
// Elements are reachable only while the buffer is loaded (is_loaded()).
// _autobuf moves but does not copy; _copyable_autobuf<T> also copies deeply
// (a paged-out buffer cannot be copied: _brxerror_logic).
//
// Counts are checked in 64 bits: a negative count, one above INT_MAX, or one
// whose byte size does not fit the address space throws
// std::bad_array_new_length (a std::bad_alloc). A buffer of 0 elements still
// owns a one-element array.
//
// Arrays of plain types of G_HUGE_PAGE_BYTES or more (image planes, row
// buffers of large images, filter temporaries) come from the block pool
// (vivirovar/utils/autobuf_pool.h): they start on a 2 MiB boundary (those
// of a buffer source on a cache line), sit on transparent huge pages where
// the kernel has them, and their memory is kept after release for the next
// buffer of that size, so that repeated operations on one image size neither
// map nor fault afresh. Other large arrays are only advised for huge pages.
// A buffer made with the _zeroed tag starts with every element T(). A
// buffer made with the _overwritten tag is one whose maker writes every
// element before any is read. A plain buffer made with either tag comes
// from the block pool from G_REUSED_BYTES on, where malloc would map and
// the kernel clear fresh pages at every turn: the _overwritten one may hold
// what an earlier buffer left there, the _zeroed one is cleared when its
// block is reused and not when it is a fresh mapping (zero already).
//
// Where a program has installed a buffer source
// (vivirovar/utils/buffer_source.h), the memory of the arrays of plain types
// comes from that source instead of malloc, and the block pool's blocks
// for them too; each goes back to the source it came from.

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "vivirovar/utils/autobuf_pool.h"
#include "vivirovar/utils/block_passes.h"
#include "vivirovar/utils/buffer_source.h"
#include "vivirovar/utils/swap.h"
#include "zuzivu/throwif.h"

namespace vov::utils {

// Byte size from which a buffer's memory comes from the block pool (plain
// types) or is advised for huge pages (the others).
constexpr std::size_t G_HUGE_PAGE_BYTES = G_POOL_ALIGNMENT;

// Advises the whole pages inside [data, data + bytes) for transparent huge
// pages; failures are ignored (the memory then stays on ordinary pages).
void advise_huge_pages(void* data, std::size_t bytes) noexcept;

// Byte size from which a plain _zeroed or _overwritten buffer's memory
// comes from the block pool (below G_HUGE_PAGE_BYTES on ordinary pages): a
// plane of a picture a few hundred pixels square.
constexpr std::size_t G_REUSED_BYTES = std::size_t(256) << 10;

// Tag of the constructors whose elements start as T().
struct _zeroed {};
// Tag of the constructors whose elements are not set, for a maker that
// writes every element before any is read: the memory may be reused.
struct _overwritten {};

template <class T>
class _autobuf {
    // Plain element types live in malloc'ed memory, so that zeroed buffers
    // come from calloc, or from the block pool when large, or from the
    // installed buffer source; the others are made with new[].
    static constexpr bool kPlain = std::is_trivial_v<T>;

    struct _release_array {
        // Bytes asked of the block pool; 0 for memory from elsewhere.
        std::size_t pooled = 0;
        // The buffer source of the memory (the pool's block's); null for
        // malloc, new[] and the system's mappings.
        const _buffer_source* source = nullptr;
        void operator()(T* p) const noexcept {
            if constexpr (kPlain) {
                if (pooled)
                    _block_pool::instance().release(p, pooled, source);
                else if (source)
                    source->release(p);
                else
                    std::free(p);
            } else {
                delete[] p;
            }
        }
    };

public:
    using _storage = std::unique_ptr<T[], _release_array>;

    _autobuf() : _autobuf(0) {}
    explicit _autobuf(std::int64_t count) : m_data(_allocate(count)), m_count(int(count)) {}
    _autobuf(std::int64_t count, _zeroed) : m_data(_allocate(count, true)), m_count(int(count)) {}
    _autobuf(std::int64_t count, _overwritten)
        : m_data(_allocate(count, false, true)), m_count(int(count)) {}
    ~_autobuf() = default;

    _autobuf(const _autobuf&) = delete;
    _autobuf& operator=(const _autobuf&) = delete;
    _autobuf(_autobuf&& other) noexcept
        : m_data(std::move(other.m_data)), m_swap(std::move(other.m_swap)),
          m_count(std::exchange(other.m_count, 0)) {}
    _autobuf& operator=(_autobuf&& other) noexcept {
        m_data = std::move(other.m_data);
        m_swap = std::move(other.m_swap);
        m_count = std::exchange(other.m_count, 0);
        return *this;
    }

    // Number of elements; kept while paged out.
    int size() const { return m_count; }
    // The contents; null while paged out.
    T* data() { return m_data.get(); }
    const T* data() const { return m_data.get(); }
    T& operator[](std::ptrdiff_t i) { return m_data[i]; }
    const T& operator[](std::ptrdiff_t i) const { return m_data[i]; }
    T* begin() { return data(); }
    T* end() { return data() + m_count; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + m_count; }

    bool is_loaded() const { return !m_swap; }

    // Moves the contents to a temporary file and frees the memory. Does
    // nothing when already paged out.
    void swap_out() {
        if (!is_loaded()) return;
        m_swap = std::make_unique<_swap>(m_data.get(), _bytes());
        m_data.reset();
    }

    // Reads the contents back into fresh memory. Does nothing when loaded; on
    // failure the buffer stays paged out and keeps its file.
    void swap_in() {
        if (is_loaded()) return;
        auto fresh = _allocate(m_count);
        m_swap->restore(fresh.get(), _bytes());
        m_data = std::move(fresh);
        m_swap.reset();
    }

    // Frees memory and file; the buffer is then empty and loaded.
    void _release() {
        m_data.reset();
        m_swap.reset();
        m_count = 0;
    }

protected:
    static _storage _allocate(std::int64_t count, bool zeroed = false, bool overwritten = false) {
        if (count < 0 || count > INT_MAX ||
            std::uint64_t(count) > std::uint64_t(PTRDIFF_MAX) / sizeof(T))
            throw std::bad_array_new_length();
        const std::size_t n = std::size_t(std::max<std::int64_t>(count, 1));
        const std::size_t bytes = n * sizeof(T);
        if constexpr (kPlain) {
            const _buffer_source* source = buffer_source();
            const std::size_t pooled_from =
                zeroed || overwritten ? G_REUSED_BYTES : G_HUGE_PAGE_BYTES;
            if (bytes >= pooled_from)
                return _storage(
                    static_cast<T*>(_block_pool::instance().allocate(bytes, zeroed, source)),
                    _release_array{bytes, source});
            if (source) {
                void* p = source->allocate(bytes, alignof(std::max_align_t));
                if (!p) throw std::bad_alloc();
                if (zeroed) std::memset(p, 0, bytes);
                return _storage(static_cast<T*>(p), _release_array{0, source});
            }
            void* p = zeroed ? std::calloc(n, sizeof(T)) : std::malloc(bytes);
            if (!p) throw std::bad_alloc();
            return _storage(static_cast<T*>(p));
        } else {
            _storage data(zeroed ? new T[n]() : new T[n]);
            if (bytes >= G_HUGE_PAGE_BYTES) advise_huge_pages(data.get(), bytes);
            return data;
        }
    }

    std::size_t _bytes() const { return std::size_t(m_count) * sizeof(T); }

    _storage m_data;
    std::unique_ptr<_swap> m_swap;
    int m_count = 0;
};

template <class T>
class _copyable_autobuf : public _autobuf<T> {
public:
    using _autobuf<T>::_autobuf;
    _copyable_autobuf() = default;
    _copyable_autobuf(_copyable_autobuf&&) noexcept = default;
    _copyable_autobuf& operator=(_copyable_autobuf&&) noexcept = default;

    // A loaded, independent copy of a loaded buffer.
    _copyable_autobuf(const _copyable_autobuf& cab) : _autobuf<T>() {
        if (!cab.is_loaded())
            brxthrowif_impl<_brxerror_logic>("zuzivu/zuzivu/utils/autobuf", 73,
                                             "Assertion 'cab.is_loaded()'");
        this->m_data = _checked_alloc(cab.m_count);
        this->m_count = cab.m_count;
        // Large planes are copied on the pool: one thread would copy at one
        // core's memory speed while the others wait.
        if constexpr (std::is_trivially_copyable_v<T>)
            copy_block(this->m_data.get(), cab.m_data.get(), cab._bytes());
        else
            std::copy_n(cab.m_data.get(), cab.m_count, this->m_data.get());
    }

    _copyable_autobuf& operator=(const _copyable_autobuf& cab) {
        if (this != &cab) *this = _copyable_autobuf(cab);
        return *this;
    }

    // A new uninitialised array of count elements (at least one).
    typename _autobuf<T>::_storage _checked_alloc(std::int64_t count) const {
        return _autobuf<T>::_allocate(count);
    }
};

}  // namespace vov::utils
