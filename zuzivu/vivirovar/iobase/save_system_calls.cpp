/*
 * Routes the file system calls of a save through a replaceable object: the base class forwards
 * each call to the system, and current() prefers an installed double over it.
 */
#include "vivirovar/iobase/save_system_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace vov::io {

namespace {

// Atomic, so install() and current() may run on different threads.
std::atomic<const _save_system_calls*> g_installed{nullptr};

}  // namespace

_save_system_calls::~_save_system_calls() = default;

int _save_system_calls::open(const char* name, int flags, mode_t mode) const { return ::open(name, flags, mode); }

ssize_t _save_system_calls::write(int fd, const void* data, std::size_t size) const {
    return ::write(fd, data, size);
}

int _save_system_calls::fsync(int fd) const { return ::fsync(fd); }

int _save_system_calls::close(int fd) const { return ::close(fd); }

int _save_system_calls::link(const char* from, const char* to) const { return ::link(from, to); }

// std::rename from <cstdio>, the one call not taken from unistd.
int _save_system_calls::rename(const char* from, const char* to) const { return std::rename(from, to); }

const _save_system_calls& _save_system_calls::current() {
    static const _save_system_calls system;
    const _save_system_calls* installed = g_installed.load();
    return installed ? *installed : system;
}

void _save_system_calls::install(const _save_system_calls* calls) { g_installed.store(calls); }

}  // namespace vov::io
