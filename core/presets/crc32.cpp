/*
 * Computes a table-driven CRC-32. The table is built from the reflected polynomial, and each byte,
 * XORed with the register's low byte, picks the entry folded into the shifted register.
 */
#include "core/presets/crc32.h"

namespace {

constexpr uint32_t G_REFLECTED_POLYNOMIAL = 0xEDB88320u;

constexpr std::array<uint32_t, 256> make_table() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1u) ? (c >> 1) ^ G_REFLECTED_POLYNOMIAL : c >> 1;
        table[i] = c;
    }
    return table;
}

}  // namespace

const std::array<uint32_t, 256> CRC32::m_nCRCTable = make_table();

uint32_t CRC32::computeCRC32(const unsigned char* data, int length) {
    // Zero or negative lengths return 0 without reading data.
    if (length <= 0) return 0;
    uint32_t crc = 0xFFFFFFFFu;
    for (int i = 0; i < length; ++i) crc = (crc >> 8) ^ m_nCRCTable[(crc ^ data[i]) & 0xFFu];
    return crc ^ 0xFFFFFFFFu;
}
