#pragma once
// Reading a byte stream bit by bit, most significant bit of each byte first.
//
// A _bitreader takes its bytes from the stream of a _reader (whose byte order
// plays no part). With unstuffing on, it follows the rule of entropy-coded
// JPEG data: a byte 0xFF is followed by a stuffed zero byte, which is
// dropped, and a non-zero byte after 0xFF is a marker. A marker stops
// get_bits (0) and get_cbits (-(2^n - 1)) until reset(); get_bit goes on.
//
//   _reader_le r(strip);
//   _bitreader bits(r, false);
//   unsigned code = bits.get_bits(9);
//
// A byte is loaded only when a bit of it is needed, so a request that ends on
// a byte boundary leaves the stream just after its last byte. Reading past
// the end of the data raises "Can't read data"; call reset() before going on.

#include <cstddef>
#include <cstdint>

#include "vivirovar/iobase/basic_types.h"

namespace vov::io::basic_types {

class _bitreader {
public:
    _bitreader(_reader& reader, bool unstuff);

    // Forgets the buffered bits and the marker; reading resumes at the
    // stream's next byte.
    void reset();

    bool marker() const { return marker_; }

    // The next bit, 0 or 1.
    unsigned get_bit();
    // The next n bits (0 to 32), the first one read most significant.
    std::uint32_t get_bits(size_t n);
    // The next n bits (0 to 31) extended as JPEG coefficient magnitudes:
    // v when bit n-1 is set, v - (2^n - 1) otherwise.
    std::int32_t get_cbits(size_t n);

private:
    void _read_next();
    // Gathers n bits; false when a marker stopped the reading.
    bool _gather(size_t n, std::uint32_t& value);

    _reader& reader_;
    unsigned char current_ = 0;
    size_t left_ = 0;
    bool unstuff_;
    bool marker_ = false;
};

}  // namespace vov::io::basic_types
