#pragma once
// The system calls through which a save makes, writes, flushes and renames
// its files (the temporary output file, the copy beside the target, the
// backup). The library makes them on the system; a test installs a double
// that refuses one call as a full disk, a read-only file system or an
// immutable folder would, on any machine, and sees what the save then does
// and says:
//
//   struct fullDisk : vov::io::_save_system_calls {
//       ssize_t write(int, const void*, std::size_t) const override {
//           errno = ENOSPC;
//           return -1;
//       }
//   } full;
//   vov::io::_save_system_calls::install(&full);   // until install(nullptr)

#include <sys/types.h>

#include <cstddef>

namespace vov::io {

class _save_system_calls {
public:
    virtual ~_save_system_calls();

    // Each does what the POSIX call of its name does: on failure -1, with
    // errno set.
    virtual int open(const char* name, int flags, mode_t mode) const;
    virtual ssize_t write(int fd, const void* data, std::size_t size) const;
    virtual int fsync(int fd) const;
    virtual int close(int fd) const;
    virtual int link(const char* from, const char* to) const;
    virtual int rename(const char* from, const char* to) const;

    // The calls saves make now: the installed double, else the system's.
    static const _save_system_calls& current();
    // Makes `calls` (not owned; null for the system's) the calls of every
    // save that starts from now on.
    static void install(const _save_system_calls* calls);
};

}  // namespace vov::io
