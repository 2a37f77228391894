/*
 * Computes zlib's CRC-32 of a block. A block of up to 1 MiB is summed in one pass. A larger one is
 * cut into 1 MiB pieces, each piece is summed as a task on the thread pool, and the results are
 * joined in order with crc32_combine.
 */
#include "vivirovar/io/LinLogVav/block_crc.h"

#include <zlib.h>

#include <cstddef>
#include <vector>

#include "zuzivu/threads.h"

namespace vov::iVav {

namespace {

// Bytes summed by one task; smaller blocks are summed in one pass.
constexpr std::size_t kPieceBytes = std::size_t(1) << 20;

std::uint32_t crc_of(std::string_view bytes) {
    return std::uint32_t(crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

}  // namespace

std::uint32_t block_crc(std::string_view block) {
    // An empty block is also summed here, in one pass.
    if (block.size() <= kPieceBytes) return crc_of(block);
    // Rounds up: a 2.5 MiB block gives 3 pieces, the last one 0.5 MiB.
    const int pieces = int((block.size() + kPieceBytes - 1) / kPieceBytes);
    const auto piece = [&](int k) {
        // substr clips the last piece at the end of the block.
        return block.substr(std::size_t(k) * kPieceBytes, kPieceBytes);
    };
    std::vector<std::uint32_t> crcs(std::size_t(pieces), 0);
    threads::parallel_for_rows(g_task_controller_dummy, pieces,
                               [&](int k) { crcs[std::size_t(k)] = crc_of(piece(k)); });
    uLong crc = crcs.front();
    for (int k = 1; k < pieces; ++k)
        crc = crc32_combine(crc, crcs[std::size_t(k)], z_off_t(piece(k).size()));
    return std::uint32_t(crc);
}

}  // namespace vov::iVav
