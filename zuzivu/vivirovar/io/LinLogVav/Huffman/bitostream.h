#pragma once
// The writing side of the Vav level bit streams.
//
// Bits go into 32-bit words from the most significant bit down, and the
// stream is a whole number of words, each stored most significant byte
// first; bits never written are 0. A stream is written in pieces side by
// side, straight into its bytes: a piece's writer starts at the bit where
// the pieces before it end, stores every word after its first, its partial
// last word too (with zeros where the next piece's bits go), and hands back
// its first word instead of storing it, as that word may hold the end of
// the piece before; the first words are merged in (or-ed) once every piece
// is written, so no two writers ever store the same word.
//
//   std::string stream = _bitostream::zeroed_stream(total_bits);
//   // on any thread, one writer per piece:
//   _bitostream bits(stream.data(), start[k]);
//   bits.put(code, length);                    // 0 <= length <= 32
//   first[k] = bits.finish();
//   // afterwards:
//   _bitostream::merge_first(stream, start, first);

#include <cstdint>
#include <string>
#include <vector>

namespace vov::iVav {

class _bitostream {
public:
    // The zero bytes of a stream of total_bits bits (rounded up to whole
    // words), for the writers of its pieces.
    static std::string zeroed_stream(std::uint64_t total_bits);

    // A writer of the piece whose first bit is bit `start` of the stream at
    // `stream` (zero where the piece goes).
    _bitostream(char* stream, std::uint64_t start)
        : m_next(reinterpret_cast<unsigned char*>(stream) + start / 32 * 4),
          m_count(int(start % 32)) {}

    // Appends the low `count` bits of code, most significant first.
    void put(std::uint32_t code, int count) {
        const std::uint64_t bits = std::uint64_t(code) & ((std::uint64_t(1) << count) - 1);
        // Both shifts stay below 64 for count 0 to 32 and m_count 0 to 31.
        m_cache |= (bits << (32 - count)) << (32 - m_count);
        m_count += count;
        if (m_count >= 32) {
            emit_word(std::uint32_t(m_cache >> 32));
            m_cache <<= 32;
            m_count -= 32;
        }
    }

    // Appends n zero bits (the stream's bytes are zero already).
    void skip(std::uint64_t n) {
        const std::uint64_t total = std::uint64_t(m_count) + n;
        if (total < 32) {
            m_count = int(total);
            return;
        }
        emit_word(std::uint32_t(m_cache >> 32));
        m_cache = 0;
        m_next += (total / 32 - 1) * 4;
        m_count = int(total % 32);
    }

    // Stores the partial last word and returns the piece's first word (0
    // for a piece of no bits).
    std::uint32_t finish() {
        if (m_count > 0) {
            emit_word(std::uint32_t(m_cache >> 32));
            m_cache = 0;
            m_count = 0;
        }
        return m_first;
    }

    // Merges the first words of the pieces (piece k started at bit
    // start[k]) into the stream.
    static void merge_first(std::string& stream, const std::vector<std::uint64_t>& start,
                            const std::vector<std::uint32_t>& first);

private:
    void emit_word(std::uint32_t word) {
        if (m_first_pending) {
            m_first = word;
            m_first_pending = false;
        } else {
            m_next[0] = static_cast<unsigned char>(word >> 24);
            m_next[1] = static_cast<unsigned char>(word >> 16);
            m_next[2] = static_cast<unsigned char>(word >> 8);
            m_next[3] = static_cast<unsigned char>(word);
        }
        m_next += 4;
    }

    // The word that the next full word goes to.
    unsigned char* m_next;
    // The m_count bits not yet stored, at the top.
    std::uint64_t m_cache = 0;
    int m_count;
    bool m_first_pending = true;
    std::uint32_t m_first = 0;
};

}  // namespace vov::iVav
