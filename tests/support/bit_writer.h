#pragma once
// Test support: the writing side of the Vav level bit streams.
//
// Bits go into 32-bit words from the most significant bit down; each full
// word is stored most significant byte first, and finish() pads the last
// word with zero bits.

#include <cstdint>
#include <string>

namespace vov_test {

class BitWriter {
public:
    // Appends the low `count` bits of value (0 to 32), highest first.
    void put(std::uint32_t value, int count) {
        for (int k = count - 1; k >= 0; --k) {
            m_word = (m_word << 1) | ((value >> k) & 1u);
            if (++m_bits == 32) flush_word();
        }
    }

    // The stream, its last word completed with zero bits.
    std::string finish() {
        if (m_bits > 0) {
            m_word <<= (32 - m_bits);
            flush_word();
        }
        return m_out;
    }

private:
    void flush_word() {
        for (int shift = 24; shift >= 0; shift -= 8) m_out += static_cast<char>((m_word >> shift) & 0xFF);
        m_word = 0;
        m_bits = 0;
    }

    std::string m_out;
    std::uint32_t m_word = 0;
    int m_bits = 0;
};

}  // namespace vov_test
