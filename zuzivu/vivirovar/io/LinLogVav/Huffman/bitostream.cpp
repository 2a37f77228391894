#include "vivirovar/io/LinLogVav/Huffman/bitostream.h"

#include <tbb/parallel_for.h>

namespace vov::iVav {

std::string _bitostream::join(const std::vector<std::vector<std::uint32_t>>& pieces,
                              const std::vector<std::uint64_t>& start, std::uint64_t total_bits) {
    const std::uint64_t word_count = (total_bits + 31) / 32;
    std::string out(std::size_t(word_count * 4), '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    const auto store = [bytes, word_count](std::uint64_t index, std::uint32_t word) {
        // A piece of no bits still has its (empty) first word.
        if (index >= word_count) return;
        unsigned char* p = bytes + index * 4;
        p[0] = static_cast<unsigned char>(word >> 24);
        p[1] = static_cast<unsigned char>(word >> 16);
        p[2] = static_cast<unsigned char>(word >> 8);
        p[3] = static_cast<unsigned char>(word);
    };
    // The first word of a piece may share its bits with the piece before, so
    // first words are merged in order afterwards; all other words belong to
    // one piece only.
    tbb::parallel_for(std::size_t(0), pieces.size(), [&](std::size_t k) {
        const std::uint64_t first = start[k] / 32;
        const auto& words = pieces[k];
        for (std::size_t i = 1; i < words.size(); ++i) store(first + i, words[i]);
    });
    std::uint64_t last_index = ~std::uint64_t(0);
    std::uint32_t last_word = 0;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        if (pieces[k].empty()) continue;
        const std::uint64_t index = start[k] / 32;
        std::uint32_t word = pieces[k].front();
        if (index == last_index) word |= last_word;
        if (pieces[k].size() == 1) {
            last_index = index;
            last_word = word;
        } else {
            last_index = index + pieces[k].size() - 1;
            last_word = pieces[k].back();
            // The piece's last word may be completed by the next piece.
        }
        store(index, word);
    }
    return out;
}

}  // namespace vov::iVav
