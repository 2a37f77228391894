#pragma once
// The standard CRC-32 (ISO-HDLC, IEEE 802.3, zlib's crc32): polynomial
// 0x04C11DB7 processed bit-reflected, initial register and final XOR
// 0xFFFFFFFF. The check value over "123456789" is 0xCBF43926. The presets
// file stores one per preset.

#include <array>
#include <cstdint>

class CRC32 {
public:
    // The checksum of `length` bytes; 0 for a length of 0 or less.
    static uint32_t computeCRC32(const unsigned char* data, int length);

private:
    // One entry per byte value, made by the compiler, so that no thread ever
    // sees it half built.
    static const std::array<uint32_t, 256> m_nCRCTable;
};
