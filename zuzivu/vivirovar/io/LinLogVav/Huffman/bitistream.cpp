#include "vivirovar/io/LinLogVav/Huffman/bitistream.h"

#include <algorithm>

#include "zuzivu/throwif.h"

namespace vov::iVav {

namespace {
constexpr const char* kSource = "zuzivu/vivirovar/io/LinLogVav/Huffman/bitistream";

// The reader never asks for more than it has (next_word checks first).
[[noreturn]] void never_past_the_end() {
    brxthrowif_impl<_brxerror_logic>(kSource, __LINE__, "Assertion 'm_is.eof() == false'");
}
}  // namespace

_bitistream::_bitistream(std::span<const std::byte> data)
    : m_is(data, utils::_byte_order::big, never_past_the_end),
      m_available(std::uint64_t(data.size()) * 8) {
    m_current = next_word();
    m_next = next_word();
}

void _bitistream::too_many_bits() {
    brxthrowif_impl<_brxerror_logic>(kSource, __LINE__, "Assertion 'bitcount <= CACHE_SIZE'");
}

void _bitistream::skip_bits(std::uint64_t count) {
    m_consumed += count;
    const std::uint64_t total = m_position + count;
    const std::uint64_t words = total / 32;
    m_position = std::uint32_t(total % 32);
    if (words == 0) return;
    if (words == 1) {
        m_current = m_next;
    } else {
        // The reader stands at the word after the next one.
        m_is.skip(std::min<std::uint64_t>(m_is.remaining(), (words - 2) * 4));
        m_current = next_word();
    }
    m_next = next_word();
}

std::uint32_t _bitistream::next_word() {
    if (m_is.remaining() >= 4) return m_is.u32();
    std::uint32_t word = 0;
    const auto rest = unsigned(m_is.remaining());
    for (unsigned k = 0; k < rest; ++k) word |= std::uint32_t(m_is.u8()) << (24 - 8 * k);
    return word;
}

}  // namespace vov::iVav
