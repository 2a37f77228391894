/*
 * Implements a streambuf that writes to a file descriptor through a 64 KiB buffer. Writes and
 * close go through _save_system_calls::current(). The first failure is kept in m_refusal and
 * refuses every later write, so the owning stream sees it through overflow, xsputn or sync.
 * m_position follows the descriptor's offset, so asking for the current position needs no flush,
 * while every real seek flushes first.
 */
#include "vivirovar/iobase/descriptor_output_buffer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "vivirovar/iobase/save_system_calls.h"

namespace vov::io {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

}  // namespace

_descriptor_output_buffer::_descriptor_output_buffer(int fd) : m_fd(fd), m_buffer(kBufferSize) {
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
}

_descriptor_output_buffer::~_descriptor_output_buffer() {
    // Only a buffer whose content is given up is closed here.
    if (m_fd >= 0) ::close(m_fd);
}

void _descriptor_output_buffer::refused(int error) {
    // The first error wins; a zero is recorded as EIO, so a refusal is never 0.
    if (m_refusal == 0) m_refusal = error != 0 ? error : EIO;
}

bool _descriptor_output_buffer::write_out(const char* data, std::size_t size) {
    if (m_refusal != 0 || m_fd < 0) return false;
    const _save_system_calls& calls = _save_system_calls::current();
    while (size > 0) {
        const ssize_t n = calls.write(m_fd, data, size);
        // An interrupted write is retried with the same data.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that takes nothing without an error would never end.
            refused(n < 0 ? errno : EIO);
            return false;
        }
        data += n;
        size -= std::size_t(n);
        m_position += n;
    }
    return true;
}

int _descriptor_output_buffer::flush_buffered() {
    const std::size_t buffered = std::size_t(pptr() - pbase());
    // The buffer is emptied only when everything went out; on failure its bytes stay and the
    // refusal is returned.
    if (buffered > 0 && write_out(pbase(), buffered)) setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
    return m_refusal;
}

int _descriptor_output_buffer::close() {
    flush_buffered();
    if (m_fd >= 0) {
        const int fd = m_fd;
        // m_fd is cleared before closing, so neither a failed close nor the destructor closes the
        // descriptor twice.
        m_fd = -1;
        if (_save_system_calls::current().close(fd) != 0) refused(errno);
    }
    return m_refusal;
}

_descriptor_output_buffer::int_type _descriptor_output_buffer::overflow(int_type c) {
    // Called when the buffer is full: the flush makes room for c, and a refusal or a closed buffer
    // fails the put.
    if (flush_buffered() != 0 || m_fd < 0) return traits_type::eof();
    // An end-of-file argument asks only for the flush, reported as success.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize _descriptor_output_buffer::xsputn(const char* data, std::streamsize size) {
    if (size <= 0) return 0;
    const std::size_t n = std::size_t(size);
    if (n > std::size_t(epptr() - pptr())) {
        if (flush_buffered() != 0 || m_fd < 0) return 0;
        // What would fill the whole buffer goes out at once.
        if (n >= m_buffer.size()) return write_out(data, n) ? size : 0;
    }
    // After a flush the whole buffer is free, and n is smaller than it here, so the copy fits.
    std::memcpy(pptr(), data, n);
    pbump(int(n));
    return size;
}

int _descriptor_output_buffer::sync() { return flush_buffered() == 0 && m_fd >= 0 ? 0 : -1; }

_descriptor_output_buffer::pos_type _descriptor_output_buffer::seek(off_t offset, int whence) {
    if (flush_buffered() != 0 || m_fd < 0) return pos_type(off_type(-1));
    // A position the system refuses fails the stream; the format that asked
    // for it reports that.
    const off_t position = ::lseek(m_fd, offset, whence);
    if (position < 0) return pos_type(off_type(-1));
    m_position = position;
    return pos_type(off_type(position));
}

_descriptor_output_buffer::pos_type _descriptor_output_buffer::seekoff(off_type offset, std::ios_base::seekdir dir,
                                                                       std::ios_base::openmode which) {
    if (!(which & std::ios_base::out)) return pos_type(off_type(-1));
    // The position the caller has reached is what went out plus what is still buffered, answered
    // without writing anything.
    if (dir == std::ios_base::cur && offset == 0 && m_fd >= 0)
        return pos_type(off_type(m_position + (pptr() - pbase())));
    const int whence = dir == std::ios_base::beg ? SEEK_SET : dir == std::ios_base::cur ? SEEK_CUR : SEEK_END;
    return seek(off_t(offset), whence);
}

_descriptor_output_buffer::pos_type _descriptor_output_buffer::seekpos(pos_type position,
                                                                       std::ios_base::openmode which) {
    if (!(which & std::ios_base::out)) return pos_type(off_type(-1));
    return seek(off_t(off_type(position)), SEEK_SET);
}

}  // namespace vov::io
