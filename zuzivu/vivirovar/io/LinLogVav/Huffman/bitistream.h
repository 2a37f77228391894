#pragma once
// Bit input of the Vav level streams.
//
// A stream is a sequence of 32-bit words stored most significant byte
// first; each word is consumed from its most significant bit down, and a
// code may straddle two words. The words are read as the byte sequence they
// form, eight bytes at a time into a 64-bit window that always holds at
// least 32 bits, so up to 32 bits can be looked at (and then consumed) in
// one call:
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
        const auto value = std::uint32_t(m_window >> (64 - bitcount));
        if (consume) consume_bits(bitcount);
        return value;
    }

    // The next 32 bits, the first most significant, not consumed.
    std::uint32_t peek32() const { return std::uint32_t(m_window >> 32); }

    // Consumes bitcount bits (0 to 32) without looking at them.
    void consume_bits(std::uint32_t bitcount) {
        m_window <<= bitcount;
        m_bits -= bitcount;
        if (m_bits < CACHE_SIZE) refill();
    }
    // Consumes count bits, any number of them.
    void skip_bits(std::uint64_t count);

    // Bits consumed so far.
    std::uint64_t consumed() const { return m_next * 8 - m_bits; }
    // True once more bits were consumed than the data holds.
    bool overrun() const { return consumed() > std::uint64_t(m_data.size()) * 8; }

private:
    [[noreturn]] static void too_many_bits();
    // Tops the window up to at least 57 bits: whole bytes of the data, 0
    // past its end.
    void refill() {
        if (m_next + 8 <= m_data.size()) {
            m_window |= utils::load_u64(m_data.data() + m_next, utils::_byte_order::big) >> m_bits;
            const std::uint32_t bytes = (63 - m_bits) >> 3;
            m_next += bytes;
            m_bits += 8 * bytes;
            return;
        }
        refill_bytewise();
    }
    void refill_bytewise();

    std::span<const std::byte> m_data;
    // The window: its first m_bits bits (from the top) are the next bits of
    // the stream; below them lie 0s or the stream's bits that follow.
    std::uint64_t m_window = 0;
    std::uint32_t m_bits = 0;
    // The byte after the window's last whole byte (past the end of the data
    // once the stream's trailing 0s are being read).
    std::uint64_t m_next = 0;
};

}  // namespace vov::iVav
