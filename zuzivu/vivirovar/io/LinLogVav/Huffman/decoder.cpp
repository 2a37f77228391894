/*
 * Turns a decodable code-length set into the decoder's tables. The canonical walk fills the levels
 * first, because both tables are built from them. The look-up table maps each prefix of m_width
 * bits to the length of the code it begins. The direct table maps each shorter prefix to one or
 * two whole codes. The last step marks the prefixes that begin codes longer than m_width.
 */
#include "vivirovar/io/LinLogVav/Huffman/decoder.h"

#include <algorithm>

namespace vov::iVav {

namespace {
constexpr const char* kSource = "zuzivu/vivirovar/io/LinLogVav/Huffman/decoder";
}  // namespace

template <class T>
decoder<T>::decoder(const codelength<T>& lengths) {
    VOV_ASSERT(is_decodable( lengths ));
    const int max_codelen = lengths.max_codelength();
    VOV_ASSERT(max_codelen >= 0);
    // A longest length of 0 comes only from a single symbol; the cap of 16 keeps the look-up table
    // at no more than 65536 entries.
    m_width = std::min(max_codelen, G_MAX_LOOKUP_WIDTH);
    m_levels.resize(std::size_t(max_codelen) + 1);
    const std::uint64_t hashsize = std::uint64_t(1) << m_width;
    m_lookup.assign(std::size_t(hashsize), 0);
    // The direct table's prefixes are as wide as the look-up's, up to
    // kDirectWidth.
    const int direct_bits = std::min(m_width, kDirectWidth);
    m_direct_shift = 32 - direct_bits;
    m_direct.assign(std::size_t(1) << direct_bits, _direct{{T(), T()}, 0, 0});
    // The tables stay as sized above, all zero.
    if (lengths.lengths().size() == 1) return;  // the empty code: nothing to look up

    const auto work = canonical_work_list(lengths, kSource);
    canonical_walk(
        work, kSource,
        [&](int length, std::uint64_t first, std::size_t index, std::size_t leaf) {
            level& lv = m_levels[std::size_t(length)];
            lv.first = std::uint32_t(first);
            lv.symbols.reserve(leaf);
            for (std::size_t j = 0; j < leaf; ++j) lv.symbols.push_back(work[index + j].first);
        },
        [&](int full_length) {
            // From full_length down, every node of the tree is internal, so level l has 2^l
            // internal nodes and no leaves.
            for (int l = full_length; l >= 0; --l)
                m_levels[std::size_t(l)].first = std::uint32_t(std::uint64_t(1) << l);
        });

    for (int l = 1; l <= m_width; ++l) {
        const level& lv = m_levels[std::size_t(l)];
        if (lv.symbols.empty()) continue;
        const int shift = m_width - l;
        // Each code of length l covers 2^(m_width - l) prefixes. With m_width 4, l 2, first 1 and
        // two symbols, entries 4 to 11 are set to 2.
        const std::uint64_t start_index = std::uint64_t(lv.first) << shift;
        const std::uint64_t end_index = ((std::uint64_t(lv.first) + lv.symbols.size()) << shift) - 1;
        VOV_ASSERT(start_index < hashsize);
        VOV_ASSERT(end_index < hashsize);
        std::fill(m_lookup.begin() + std::ptrdiff_t(start_index),
                  m_lookup.begin() + std::ptrdiff_t(end_index) + 1, std::uint8_t(l));
    }
    for (int l = 1; l <= direct_bits; ++l) {
        const level& lv = m_levels[std::size_t(l)];
        const int shift = direct_bits - l;
        for (std::size_t j = 0; j < lv.symbols.size(); ++j) {
            const std::uint64_t start = (std::uint64_t(lv.first) + j) << shift;
            std::fill_n(m_direct.begin() + std::ptrdiff_t(start), std::size_t(1) << shift,
                        _direct{{lv.symbols[j], T()}, std::uint8_t(l), 0});
        }
    }
    // A second code that ends within the prefix is known from the prefix
    // alone: the bits after the first code, padded with 0s, begin it too.
    const std::size_t mask = m_direct.size() - 1;
    // Second codes are looked up in a copy taken before any pair is written.
    const std::vector<_direct> single = m_direct;
    for (std::size_t prefix = 0; prefix < m_direct.size(); ++prefix) {
        _direct& entry = m_direct[prefix];
        if (entry.length == 0) continue;
        // Shifting out the first code's bits and masking keeps the bits that follow it, padded
        // with 0s. With 11-bit prefixes and a 3-bit first code, a 5-bit second code gives a pair
        // length of 8.
        const _direct& next = single[(prefix << entry.length) & mask];
        if (next.length == 0 || entry.length + next.length > direct_bits) continue;
        entry.symbol[1] = next.symbol[0];
        entry.pair_length = std::uint8_t(entry.length + next.length);
    }
    // The prefixes below levels[m_width].first are the internal nodes at depth m_width, which
    // begin longer codes; m_width + 1 sends decode_long into its bit-by-bit growth.
    const std::uint64_t longer = std::min<std::uint64_t>(m_levels[std::size_t(m_width)].first, hashsize);
    std::fill(m_lookup.begin(), m_lookup.begin() + std::ptrdiff_t(longer), std::uint8_t(m_width + 1));
}

template class decoder<int>;
template class decoder<short>;

}  // namespace vov::iVav
