#pragma once
// Test support: a double of the system calls through which a save writes
// its files. It refuses the calls named, on files in a folder, with the
// error number a full disk, a read-only file system or an immutable folder
// would give, on any machine, and passes every other call to the system; it
// can also watch each write and rename as it happens. It is installed for
// its life:
//
//   vov_test::SaveSystemCallsDouble full({{Call::write, ENOSPC, tmp.path()}});
//   ... save: every write into a file in tmp.path() fails with ENOSPC

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "vivirovar/iobase/save_system_calls.h"

namespace vov_test {

class SaveSystemCallsDouble : public vov::io::_save_system_calls {
public:
    enum class Call { open, write, fsync, close, link, rename };
    // The calls of one kind on files in `folder` (for link and rename: the
    // new name) fail with `error`.
    struct Refusal {
        Call call;
        int error;
        std::string folder;
    };

    explicit SaveSystemCallsDouble(std::vector<Refusal> refusals = {}) : refusals_(std::move(refusals)) {
        for (Refusal& r : refusals_) r.folder = resolved(r.folder);
        install(this);
    }
    ~SaveSystemCallsDouble() override { install(nullptr); }
    SaveSystemCallsDouble(const SaveSystemCallsDouble&) = delete;
    SaveSystemCallsDouble& operator=(const SaveSystemCallsDouble&) = delete;

    // Called with the descriptor before each write, and with both names
    // before each rename, refused or not.
    std::function<void(int fd)> on_write;
    std::function<void(const std::string& from, const std::string& to)> on_rename;

    // How many calls were refused.
    int refused() const { return refused_; }

    int open(const char* name, int flags, mode_t mode) const override {
        if (refuses(Call::open, name)) return -1;
        return _save_system_calls::open(name, flags, mode);
    }
    ssize_t write(int fd, const void* data, std::size_t size) const override {
        if (on_write) on_write(fd);
        if (refuses(Call::write, name_of(fd))) return -1;
        return _save_system_calls::write(fd, data, size);
    }
    int fsync(int fd) const override {
        if (refuses(Call::fsync, name_of(fd))) return -1;
        return _save_system_calls::fsync(fd);
    }
    // A refused close closes the descriptor all the same, as Linux does.
    int close(int fd) const override {
        const bool refused = refuses(Call::close, name_of(fd));
        const int result = _save_system_calls::close(fd);
        if (!refused) return result;
        errno = last_error_;
        return -1;
    }
    int link(const char* from, const char* to) const override {
        if (refuses(Call::link, to)) return -1;
        return _save_system_calls::link(from, to);
    }
    int rename(const char* from, const char* to) const override {
        if (on_rename) on_rename(from, to);
        if (refuses(Call::rename, to)) return -1;
        return _save_system_calls::rename(from, to);
    }

private:
    // The path with every symbolic link resolved, as /proc names open files.
    static std::string resolved(const std::string& path) {
        char real[PATH_MAX];
        return ::realpath(path.c_str(), real) ? std::string(real) : path;
    }
    static std::string name_of(int fd) {
        char name[PATH_MAX];
        const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), name, sizeof name);
        return n > 0 ? std::string(name, std::size_t(n)) : std::string();
    }
    bool refuses(Call call, const std::string& name) const {
        const std::string file = name.empty() || name[0] == '/' ? name : resolved(name);
        for (const Refusal& r : refusals_) {
            if (r.call != call) continue;
            const std::string folder = resolved(file.substr(0, file.rfind('/')));
            if (folder != r.folder) continue;
            ++refused_;
            last_error_ = r.error;
            errno = r.error;
            return true;
        }
        return false;
    }

    std::vector<Refusal> refusals_;
    mutable int refused_ = 0;
    mutable int last_error_ = 0;
};

}  // namespace vov_test
