#pragma once
// A read-only stream buffer over bytes in memory (not owned), which seeks
// like std::stringbuf: anywhere from the first byte to one past the last.
//
//   _memory_streambuf buffer(bytes, size);
//   std::istream in(&buffer);

#include <cstddef>
#include <ios>
#include <streambuf>

namespace vov::io {

class _memory_streambuf : public std::streambuf {
public:
    _memory_streambuf(const char* bytes, std::size_t size);

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
};

}  // namespace vov::io
