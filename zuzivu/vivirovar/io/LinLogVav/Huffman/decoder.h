#pragma once
// Huffman decoding tables built from a code-length set.
//
// Codes of up to 16 bits are resolved with one look at the next bits and
// one table read; longer codes grow one bit at a time from there. Where the
// next bits begin two short codes, a run decodes both with one table read:
//
//   decoder<short> chroma(chroma_lengths);        // a decodable set only
//   short e = chroma.decode(bits, chroma_lengths.max_codelength(), fail);
//   chroma.decode_run(bits, row, width, chroma_lengths.max_codelength(), fail);
//
// `fail` is called with the kind of failure when the stream holds no valid
// code; it must throw (the decoders raise their own texts). A set of a
// single symbol has the empty code: its table is one entry holding 0 and
// decode() is never called for it.
//
// Instantiated for int (brightness) and short (chroma).

#include <cstdint>
#include <vector>

#include "vivirovar/io/LinLogVav/Huffman/bitistream.h"
#include "vivirovar/io/LinLogVav/Huffman/codelength.h"

namespace vov::iVav {

template <class T>
class decoder {
public:
    // The widest look-up (the table has 2^width entries).
    static constexpr int G_MAX_LOOKUP_WIDTH = 16;

    enum class failure {
        zero_code_length,  // no code begins with the next bits
        code_too_long,     // the code would be longer than the set allows
    };

    // Builds the tables; a set that does not form a complete prefix code
    // (is_decodable) is an assertion.
    explicit decoder(const codelength<T>& lengths);
    virtual ~decoder() = default;
    decoder(const decoder&) = delete;
    decoder& operator=(const decoder&) = delete;

    int lookup_width() const { return m_width; }
    // Per prefix of lookup_width() bits: the length of the code it begins,
    // lookup_width() + 1 for a longer code, 0 where no code begins.
    const std::vector<std::uint8_t>& lookup_table() const { return m_lookup; }

    // Consumes one code and returns its symbol.
    template <class Fail>
    T decode(_bitistream& in, int max_codelen, Fail&& fail) const {
        // The short codes, which are the frequent ones, in one step.
        const _direct& hit = m_direct[direct_index(in)];
        if (hit.length != 0) {
            in.consume_bits(hit.length);
            return hit.symbol[0];
        }
        return decode_long(in, max_codelen, fail);
    }

    // Consumes n codes into out[0 ... n - 1]; the same as n calls of decode().
    template <class Fail>
    void decode_run(_bitistream& in, T* out, std::int64_t n, int max_codelen, Fail&& fail) const {
        std::int64_t i = 0;
        while (i + 1 < n) {
            const _direct& hit = m_direct[direct_index(in)];
            out[i] = hit.symbol[0];
            out[i + 1] = hit.symbol[1];
            if (hit.pair_length != 0) {
                in.consume_bits(hit.pair_length);
                i += 2;
            } else if (hit.length != 0) {
                in.consume_bits(hit.length);
                i += 1;
            } else {
                out[i++] = decode_long(in, max_codelen, fail);
            }
        }
        if (i < n) out[i] = decode(in, max_codelen, fail);
    }

private:
    // The codes of one length: values first ... first + count - 1 stand for
    // symbols[0 ...]; first is also the number of internal nodes at that
    // depth.
    struct level {
        std::uint32_t first = 0;
        std::vector<T> symbols;
    };

    // What each prefix of 32 - m_direct_shift bits begins: the symbol and length
    // of its first code (length 0: a longer code) and, where a second code
    // follows within the prefix, that symbol and the length of both; a
    // small table that stays in the first-level cache.
    struct _direct {
        T symbol[2];
        std::uint8_t length;
        std::uint8_t pair_length;
    };
    static constexpr int kDirectWidth = 11;

    std::size_t direct_index(const _bitistream& in) const {
        return std::size_t(std::uint64_t(in.peek32()) >> m_direct_shift);
    }

    // A code longer than the direct table's prefixes (or none at all).
    template <class Fail>
    T decode_long(_bitistream& in, int max_codelen, Fail&& fail) const {
        std::uint32_t length = m_lookup[in.read_bits(std::uint32_t(m_width), false)];
        if (length == 0) fail(failure::zero_code_length);
        if (int(length) > m_width) {
            for (;;) {
                if (length >= m_levels.size() || int(length) > max_codelen)
                    fail(failure::code_too_long);
                if (in.read_bits(length, false) >= m_levels[length].first) break;
                ++length;
            }
        }
        const level& lv = m_levels[length];
        const std::uint32_t index = in.read_bits(length, true) - lv.first;
        if (index >= lv.symbols.size()) fail(failure::code_too_long);
        return lv.symbols[index];
    }

    int m_width = 0;
    std::vector<level> m_levels;
    std::vector<std::uint8_t> m_lookup;
    int m_direct_shift = 32;  // 32 - the direct table's prefix width
    std::vector<_direct> m_direct;
};

extern template class decoder<int>;
extern template class decoder<short>;

}  // namespace vov::iVav
