// The host's files on this platform: the file reference is the UTF-8 path
// and the open file is a descriptor.

#include <unistd.h>

#include <cerrno>

#include "platform_stream.h"

namespace vov::velmora {

std::string host_file_path(const FormatRecord& record) {
    return record.fileSpec2 ? std::string(record.fileSpec2) : std::string();
}

std::size_t write_host_file(const FormatRecord& record, const void* bytes, std::size_t size) {
    const auto* next = static_cast<const unsigned char*>(bytes);
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = ::pwrite(record.dataFork, next + written, size - written, off_t(written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += std::size_t(n);
    }
    return written;
}

}  // namespace vov::velmora
