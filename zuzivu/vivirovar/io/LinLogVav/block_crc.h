#pragma once
// The CRC-32 that a Vav file stores beside each of its blocks: zlib's
// crc32 from 0 over the block's bytes (0 for an empty block).
//
//   const std::uint32_t crc = iVav::block_crc(tile.data);
//
// A large block is summed in pieces on the library's pool and the pieces'
// sums are combined in order, which gives the same value as one pass.

#include <cstdint>
#include <string_view>

namespace vov::iVav {

std::uint32_t block_crc(std::string_view block);

}  // namespace vov::iVav
