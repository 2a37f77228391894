#pragma once
// The writing side of the Vav level bit streams.
//
// Bits go into 32-bit words from the most significant bit down, and the
// stream is a whole number of words, each stored most significant byte
// first; bits never written are 0. A writer may start at any bit position
// of its first word, so that the pieces of one stream can be written
// side by side and joined afterwards:
//
//   _bitostream bits(start_bit % 32);
//   bits.put(code, length);                    // 0 <= length <= 32
//   bits.words();                              // host-order words
//
//   std::string stream = _bitostream::join(pieces, total_bits);

#include <cstdint>
#include <string>
#include <vector>

namespace vov::iVav {

class _bitostream {
public:
    // A writer whose first bit goes to bit `phase` (0 to 31, counted from
    // the most significant end) of its first word.
    explicit _bitostream(int phase = 0) : m_count(phase) {}

    // Appends the low `count` bits of code, most significant first.
    void put(std::uint32_t code, int count) {
        if (count == 0) return;
        code &= count == 32 ? ~0u : (1u << count) - 1u;
        const int free = 32 - m_count;
        if (count < free) {
            m_cache |= code << (free - count);
            m_count += count;
            return;
        }
        const int rest = count - free;
        m_cache |= rest == 32 ? 0u : code >> rest;
        m_words.push_back(m_cache);
        m_cache = rest == 0 ? 0u : code << (32 - rest);
        m_count = rest;
    }

    // Appends n zero bits.
    void skip(std::uint64_t n) {
        std::uint64_t total = std::uint64_t(m_count) + n;
        while (total >= 32) {
            m_words.push_back(m_cache);
            m_cache = 0;
            total -= 32;
        }
        m_count = int(total);
    }

    // The words written so far, the partial last one included.
    const std::vector<std::uint32_t>& finish() {
        if (m_count > 0) {
            m_words.push_back(m_cache);
            m_cache = 0;
            m_count = 0;
        }
        return m_words;
    }

    void reserve(std::size_t words) { m_words.reserve(words); }

    // Joins pieces written side by side (piece k starting at bit start[k]
    // of the whole stream, with phase start[k] % 32) into the stream's
    // bytes: total_bits bits rounded up to whole words.
    static std::string join(const std::vector<std::vector<std::uint32_t>>& pieces,
                            const std::vector<std::uint64_t>& start, std::uint64_t total_bits);

private:
    std::vector<std::uint32_t> m_words;
    std::uint32_t m_cache = 0;
    int m_count = 0;
};

}  // namespace vov::iVav
