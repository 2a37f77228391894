/*
 * Serves bytes in memory as a read-only get area and moves the read position on seeks, so an
 * istream can read and seek them without a copy.
 */
#include "vivirovar/io/memory_streambuf.h"

namespace vov::io {

_memory_streambuf::_memory_streambuf(const char* bytes, std::size_t size) {
    // The get area is only read from.
    char* first = const_cast<char*>(bytes);
    setg(first, first, first + size);
}

std::streambuf::pos_type _memory_streambuf::seekoff(off_type offset, std::ios_base::seekdir dir,
                                                    std::ios_base::openmode which) {
    const off_type size = egptr() - eback();
    const off_type base = dir == std::ios_base::cur ? gptr() - eback() : dir == std::ios_base::end ? size : 0;
    // Only input seeks are served. Example: with size 10 and read position 4, seekoff(-5, cur)
    // fails because -5 < -4, while seekoff(6, cur) goes to 10, one past the last byte.
    if (!(which & std::ios_base::in) || offset < -base || offset > size - base) return pos_type(off_type(-1));
    setg(eback(), eback() + (base + offset), egptr());
    return pos_type(base + offset);
}

std::streambuf::pos_type _memory_streambuf::seekpos(pos_type position, std::ios_base::openmode which) {
    return seekoff(off_type(position), std::ios_base::beg, which);
}

}  // namespace vov::io
