#pragma once
// Anonymous temporary storage for a block of memory.
//
// A _swap copies a block into a new temporary file and keeps the file open
// without a name, so nothing is left behind when the process ends. The
// owner may free its memory as soon as the constructor returns and read the
// block back, whole or a prefix, any number of times:
//
//   _swap stored(pixels, bytes);   // pixels may now be freed
//   ...
//   stored.restore(fresh, bytes);
//
// The folder is "TEMP", else "TMP", else "/var/tmp/"; files are named
// "{folder}/swap-{n}.tmp" with a process-wide counter, created exclusively
// (an existing file of that name is never touched) with mode 0600, and
// unlinked at once. Failures throw _brxerror_runtime. Swap files are made by
// one thread at a time (never inside a parallel loop).

#include <cstddef>
#include <memory>

namespace vov::utils {

class _swap {
public:
    // Storage behind a _swap: holds the block and reads it back.
    class _swap_impl {
    public:
        virtual ~_swap_impl() = default;
        // Reads size bytes from the start of the block into data; returns size.
        virtual std::size_t read_block(void* data, std::size_t size) = 0;
        // Stores the block in a new temporary file.
        static std::unique_ptr<_swap_impl> create(const void* data, std::size_t size);
    };

    _swap(const void* data, std::size_t size);
    ~_swap();
    _swap(const _swap&) = delete;
    _swap& operator=(const _swap&) = delete;

    // Reads the first size bytes of the block into data; more bytes than
    // were stored is an error.
    void restore(void* data, std::size_t size);

private:
    std::unique_ptr<_swap_impl> m_pimpl;
};

}  // namespace vov::utils
