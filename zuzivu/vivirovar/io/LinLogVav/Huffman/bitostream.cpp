#include "vivirovar/io/LinLogVav/Huffman/bitostream.h"

#include "vivirovar/utils/block_passes.h"
#include "zuzivu/utils/autobuf.h"

namespace vov::iVav {

std::string _bitostream::zeroed_stream(std::uint64_t total_bits) {
    const std::size_t bytes = std::size_t((total_bits + 31) / 32 * 4);
    std::string stream;
    stream.reserve(bytes);
    // A large stream is new memory for every image: on huge pages it is
    // mapped and cleared in a few faults rather than one per page, and the
    // faults are taken on the pool before the zeros are written here.
    if (bytes >= utils::G_HUGE_PAGE_BYTES) {
        utils::advise_huge_pages(stream.data(), bytes);
        utils::fault_in_block(stream.data(), bytes);
    }
    stream.resize(bytes);
    return stream;
}

void _bitostream::merge_first(std::string& stream, const std::vector<std::uint64_t>& start,
                              const std::vector<std::uint32_t>& first) {
    auto* bytes = reinterpret_cast<unsigned char*>(stream.data());
    const std::uint64_t word_count = stream.size() / 4;
    for (std::size_t k = 0; k < first.size(); ++k) {
        const std::uint64_t index = start[k] / 32;
        // A piece of no bits at the very end has no word.
        if (index >= word_count) continue;
        unsigned char* p = bytes + index * 4;
        p[0] |= static_cast<unsigned char>(first[k] >> 24);
        p[1] |= static_cast<unsigned char>(first[k] >> 16);
        p[2] |= static_cast<unsigned char>(first[k] >> 8);
        p[3] |= static_cast<unsigned char>(first[k]);
    }
}

}  // namespace vov::iVav
