#pragma once
// Bit input of the Vav level streams.
//
// A stream is a sequence of 32-bit words stored most significant byte
// first; each word is consumed from its most significant bit down, and a
// code may straddle two words. The reader keeps the current and the next
// word as a 64-bit window, so up to 32 bits can be looked at (and then
// consumed) in one call:
//
//   _bitistream bits(utils::as_bytes(tile.data));
//   const std::uint32_t prefix = bits.read_bits(16, false);   // a peek
//   bits.read_bits(5, true);                                  // consumed
//   if (bits.overrun()) ...                                   // past the data
//
// Bits beyond the data read as 0, so a look-ahead near the end is harmless;
// whether anything past the end was consumed is told by overrun(), which
// the decoders check to refuse a stream that ends too early. The bytes are
// not owned and must outlive the reader.

#include <cstddef>
#include <cstdint>
#include <span>

#include "vivirovar/utils/byte_cursor.h"

namespace vov::iVav {

class _bitistream {
public:
    // The largest bit count of one read.
    static constexpr std::uint32_t CACHE_SIZE = 32;

    explicit _bitistream(std::span<const std::byte> data);

    // The next bitcount bits (0 to 32) as a number, the first bit most
    // significant; consumed only when consume is set.
    std::uint32_t read_bits(std::uint32_t bitcount, bool consume) {
        if (bitcount == 0) return 0;
        if (bitcount > CACHE_SIZE) too_many_bits();
        const std::uint64_t window = (std::uint64_t(m_current) << 32) | m_next;
        const auto value = std::uint32_t((window << m_position) >> (64 - bitcount));
        if (consume) consume_bits(bitcount);
        return value;
    }

    // Consumes bitcount bits (0 to 32) without looking at them.
    void consume_bits(std::uint32_t bitcount) {
        m_consumed += bitcount;
        m_position += bitcount;
        if (m_position >= 32) {
            m_position -= 32;
            m_current = m_next;
            m_next = next_word();
        }
    }
    // Consumes count bits, any number of them.
    void skip_bits(std::uint64_t count);

    // Bits consumed so far.
    std::uint64_t consumed() const { return m_consumed; }
    // True once more bits were consumed than the data holds.
    bool overrun() const { return m_consumed > m_available; }

private:
    [[noreturn]] static void too_many_bits();
    // The next word of the data; missing bytes are 0.
    std::uint32_t next_word();

    utils::_byte_cursor m_is;
    std::uint32_t m_current = 0;
    std::uint32_t m_next = 0;
    std::uint32_t m_position = 0;
    std::uint64_t m_consumed = 0;
    std::uint64_t m_available;
};

}  // namespace vov::iVav
