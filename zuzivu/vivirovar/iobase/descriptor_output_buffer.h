#pragma once
// An output stream buffer over an open file descriptor that keeps the
// system's reason when a write is refused. A stream over a std::filebuf
// that meets a full disk only sets badbit, and the error number is lost by
// the time anyone asks; this buffer keeps the first one:
//
//   _descriptor_output_buffer buffer(fd);    // owns the descriptor from now on
//   std::ostream out(&buffer);
//   out << ...;                               // a format writes, seeks, tells
//   if (const int error = buffer.close()) ... // errno of the first refusal
//
// Writes and closing go through the save's system calls
// (save_system_calls.h). Positioning works as on a file opened for binary
// output: a seek flushes what is buffered and moves the descriptor.

#include <sys/types.h>

#include <streambuf>
#include <vector>

namespace vov::io {

class _descriptor_output_buffer : public std::streambuf {
public:
    explicit _descriptor_output_buffer(int fd);
    // Closes the descriptor when still open; the result is not checked.
    ~_descriptor_output_buffer() override;
    _descriptor_output_buffer(const _descriptor_output_buffer&) = delete;
    _descriptor_output_buffer& operator=(const _descriptor_output_buffer&) = delete;

    // The descriptor, -1 once closed.
    int fd() const { return m_fd; }
    // The error number of the first refused call, 0 while none was refused.
    int refusal() const { return m_refusal; }
    // Writes out what is buffered; the refusal (0 when none).
    int flush_buffered();
    // Writes out what is buffered and closes the descriptor; the refusal,
    // that of closing included (0 when none).
    int close();

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize size) override;
    int sync() override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
    // Writes the bytes at the descriptor's position; false (and the refusal
    // noted) when the system refused.
    bool write_out(const char* data, std::size_t size);
    // Keeps the first refusal; a call that failed without saying why counts
    // as an input/output error.
    void refused(int error);
    pos_type seek(off_t offset, int whence);

    int m_fd;
    int m_refusal = 0;
    // The file position of the first buffered byte.
    off_t m_position = 0;
    std::vector<char> m_buffer;
};

}  // namespace vov::io
