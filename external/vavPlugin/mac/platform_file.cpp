// The host's files on this platform: the file reference is the UTF-8 path
// and the open file is a descriptor.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform_stream.h"

namespace vov::velmora {

namespace {

constexpr std::size_t kCopyChunk = std::size_t(1) << 20;

// Closes the descriptor it holds when it goes.
class _read_file {
public:
    explicit _read_file(const std::string& name) : m_fd(::open(name.c_str(), O_RDONLY)) {}
    _read_file(const _read_file&) = delete;
    _read_file& operator=(const _read_file&) = delete;
    ~_read_file() {
        if (m_fd >= 0) ::close(m_fd);
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

// The rest of the copy through a buffer, for file systems that cannot copy
// between the two files themselves.
std::size_t copy_through_buffer(int from, int to, std::size_t done, std::size_t size) {
    std::vector<unsigned char> buffer(std::min(kCopyChunk, size - done));
    while (done < size) {
        const std::size_t want = std::min(buffer.size(), size - done);
        const ssize_t got = ::pread(from, buffer.data(), want, off_t(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        std::size_t put = 0;
        while (put < std::size_t(got)) {
            const ssize_t n = ::pwrite(to, buffer.data() + put, std::size_t(got) - put,
                                       off_t(done + put));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return done + put;
            put += std::size_t(n);
        }
        done += put;
    }
    return done;
}

}  // namespace

std::string host_file_path(const FormatRecord& record) {
    return record.fileSpec2 ? std::string(record.fileSpec2) : std::string();
}

bool copy_to_host_file(const FormatRecord& record, const std::string& name) {
    const _read_file from(name);
    struct stat info {};
    if (from.get() < 0 || ::fstat(from.get(), &info) != 0 || info.st_size < 0) return false;
    const std::size_t size = std::size_t(info.st_size);
    // The kernel copies between the files without the bytes passing
    // through the plug-in's memory.
    std::size_t done = 0;
    while (done < size) {
        off_t in = off_t(done), out = off_t(done);
        const ssize_t n = ::copy_file_range(from.get(), &in, record.dataFork, &out, size - done, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += std::size_t(n);
    }
    if (done < size) done = copy_through_buffer(from.get(), record.dataFork, done, size);
    return done == size;
}

}  // namespace vov::velmora
