/*
 * Serves bits from a _reader's stream one byte at a time: _read_next loads a byte and, with
 * unstuffing, consumes the byte after any 0xFF, setting the marker when it is non-zero. get_bit
 * shifts the top bit out of current_, while _gather assembles multi-bit requests across byte
 * boundaries and stops on a marker.
 */
#include "vivirovar/iobase/bitreader.h"

#include "zuzivu/throwif.h"

namespace vov::io::basic_types {

namespace {
constexpr const char* kSource = "zuzivu/vivirovar/iobase/bitreader";
}  // namespace

_bitreader::_bitreader(_reader& reader, bool unstuff) : reader_(reader), unstuff_(unstuff) {}

void _bitreader::reset() {
    current_ = 0;
    left_ = 0;
    marker_ = false;
}

// One byte through get_data is never swapped. A marker leaves its 0xFF loaded with 8 bits left,
// which get_bit still returns.
void _bitreader::_read_next() {
    unsigned char byte;
    impl::get_data(*reader_, reader_.get_endianness(), &byte, 1);
    current_ = byte;
    if (unstuff_ && byte == 0xFF) {
        unsigned char next;
        impl::get_data(*reader_, reader_.get_endianness(), &next, 1);
        if (next != 0) marker_ = true;
    }
    left_ = 8;
}

unsigned _bitreader::get_bit() {
    if (left_ == 0) _read_next();
    const unsigned bit = current_ >> 7;
    current_ = (unsigned char)(current_ << 1);
    --left_;
    return bit;
}

bool _bitreader::_gather(size_t n, std::uint32_t& value) {
    std::uint64_t acc = 0;
    while (n > 0) {
        if (left_ == 0) {
            _read_next();
            if (marker_) return false;
        }
        // Takes what the request needs or what the byte has left: n = 5 with 3 bits left takes 3,
        // then loads a byte and takes 2.
        const size_t take = n < left_ ? n : left_;
        acc = (acc << take) | (std::uint64_t(current_) >> (8 - take));
        current_ = (unsigned char)(unsigned(current_) << take);
        left_ -= take;
        n -= take;
    }
    value = std::uint32_t(acc);
    return true;
}

std::uint32_t _bitreader::get_bits(size_t n) {
    VOV_ASSERT(n <= 32);
    if (n == 0 || marker_) return 0;
    std::uint32_t value = 0;
    return _gather(n, value) ? value : 0;
}

std::int32_t _bitreader::get_cbits(size_t n) {
    VOV_ASSERT(n <= 31);
    // For n = 3 the span is 7: value 2 (top bit clear) gives 2 - 7 = -5, value 6 gives 6. With n =
    // 0 the span is 0, so the result is 0.
    const std::int64_t span = (std::int64_t(1) << n) - 1;
    if (n == 0 || marker_) return std::int32_t(-span);
    std::uint32_t value = 0;
    if (!_gather(n, value)) return std::int32_t(-span);
    if ((value >> (n - 1)) & 1u) return std::int32_t(value);
    return std::int32_t(std::int64_t(value) - span);
}

}  // namespace vov::io::basic_types
