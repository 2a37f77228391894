/*
 * Out-of-line parts of the bit reader: the error for an oversized read, skips that go past the
 * window, and the byte-by-byte refill used near the end of the data.
 */
#include "vivirovar/io/LinLogVav/Huffman/bitistream.h"

#include "zuzivu/throwif.h"

namespace vov::iVav {

namespace {
constexpr const char* kSource = "zuzivu/vivirovar/io/LinLogVav/Huffman/bitistream";
}  // namespace

_bitistream::_bitistream(std::span<const std::byte> data) : m_data(data) { refill(); }

void _bitistream::too_many_bits() {
    brxthrowif_impl<_brxerror_logic>(kSource, __LINE__, "Assertion 'bitcount <= CACHE_SIZE'");
}

void _bitistream::skip_bits(std::uint64_t count) {
    if (count < m_bits) {
        consume_bits(std::uint32_t(count));
        return;
    }
    // Start afresh at the byte that holds the target bit.
    const std::uint64_t target = consumed() + count;
    // Restarts at the byte holding the target bit and shifts out that byte's earlier bits: target
    // 19 reloads from byte 2 and drops 3 bits.
    m_next = target / 8;
    m_window = 0;
    m_bits = 0;
    refill();
    const auto rest = std::uint32_t(target % 8);
    m_window <<= rest;
    m_bits -= rest;
}

void _bitistream::refill_bytewise() {
    while (m_bits <= 56) {
        const std::uint64_t byte = m_next < m_data.size() ? std::uint64_t(m_data[m_next]) : 0;
        m_window |= byte << (56 - m_bits);
        ++m_next;
        m_bits += 8;
    }
}

}  // namespace vov::iVav
