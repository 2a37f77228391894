#pragma once
// Huffman code lengths and their serialised form, the code-length block.
//
// A code-length set maps each coded symbol to the length of its code in
// bits; a symbol that is not in the set has no code. The encoder builds a
// set from a histogram and stores it as a block; the decoders read the
// block back and build their tables from it:
//
//   codelength<int> lengths;
//   lengths.init(brightness_histogram);
//   std::ostringstream block;
//   block << lengths;                       // "RLE\x04", payload size, payload
//
//   codelength<int> read;
//   read_codelength(utils::as_bytes(block.str()), read, sample_count);
//
// Block layout (little-endian; s = sizeof(T)): the signature 52 4C 45 s;
// the payload size N (uint32); the smallest and the largest symbol (T each);
// then items (T each) from the smallest symbol up: v >= 0 is the length of
// the current symbol, v < 0 starts a run whose next item L is the length of
// the next -v symbols (a negative L: no code).
//
// Instantiated for int (brightness) and short (chroma).

#include <algorithm>
#include <cstdint>
#include <map>
#include <ostream>
#include <span>
#include <utility>
#include <vector>

#include "vivirovar/io/LinLogVav/Huffman/histogram.h"
#include "vivirovar/utils/byte_cursor.h"
#include "zuzivu/throwif.h"

namespace vov::iVav {

// The longest code a bit stream can carry.
constexpr int G_MAX_CODE_LENGTH = 32;

template <class T>
class codelength {
public:
    using map_type = std::map<T, std::int32_t>;

    codelength() = default;
    // A set holding the given lengths (each 0 to G_MAX_CODE_LENGTH).
    explicit codelength(map_type lengths);

    // Fills an empty set with the Huffman code lengths of the histogram's
    // symbols that occur (at least one must). A single symbol gets length 0.
    void init(const histogram<T>& counts);

    // The smallest and the largest coded symbol; an empty set is an assertion.
    T min() const;
    T max() const;
    // The longest length read or built (-1 for a set read without lengths).
    int max_codelength() const { return m_max_codelength; }

    const map_type& lengths() const { return m_map; }

    template <class U>
    friend void read_codelength(std::span<const std::byte> block, codelength<U>& set,
                                std::uint64_t max_symbols);

private:
    map_type m_map;
    std::int32_t m_max_codelength = -1;
};

// Appends the set's code-length block; a failed write is a runtime error.
template <class T>
std::ostream& operator<<(std::ostream& out, const codelength<T>& set);

// Reads the code-length block at the start of `block` into an empty set
// (bytes after the block are not looked at). Lengths above
// G_MAX_CODE_LENGTH and more than max_symbols coded symbols are refused, as
// is every malformed block; all failures are assertions (_brxerror_logic),
// a block cut short "Assertion 'is.good()'".
template <class T>
void read_codelength(std::span<const std::byte> block, codelength<T>& set,
                     std::uint64_t max_symbols);

// True when the set's lengths form a complete prefix code (the Kraft sum
// of 2^-length is exactly 1, every length 1 to G_MAX_CODE_LENGTH), or the
// set holds a single symbol of a length 0 to G_MAX_CODE_LENGTH. Only such
// sets can be decoded.
template <class T>
bool is_decodable(const codelength<T>& set);

// The canonical assignment shared by the encoder's code table and the
// decoders' tables. work holds (symbol, length) pairs sorted by length,
// longest first (symbols of one length ascending). For every length from
// the longest down, on_length(length, first, index, leaf) gets the smallest
// code value of the leaves of that length (`first`, also the number of
// internal nodes at that depth) and the work-list positions [index,
// index + leaf) of those leaves, whose codes are first, first + 1, ...;
// on_full(length) is called instead when every node of that depth (and so
// of every shorter one) is internal. Failed checks are assertions thrown
// with `source` as their where text.
template <class T, class OnLength, class OnFull>
void canonical_walk(const std::vector<std::pair<T, int>>& work, const char* source,
                    OnLength on_length, OnFull on_full) {
    std::int64_t code_length = work.front().second;
    std::size_t index = 0;
    std::uint64_t non_leaf = 0;
    for (;;) {
        std::size_t leaf = 0;
        while (index + leaf < work.size() && work[index + leaf].second == code_length) ++leaf;
        if (!(( 0 == code_length ) || ( 0 == ( ( non_leaf + leaf ) & 0x01 ) )))
            brxthrowif_impl<_brxerror_logic>(
                source, __LINE__,
                "Assertion '( 0 == code_length ) || ( 0 == ( ( non_leaf + leaf ) & 0x01 ) )'");
        on_length(int(code_length), non_leaf, index, leaf);
        if (code_length == 0) return;
        index += leaf;
        non_leaf = (non_leaf + leaf) / 2;
        --code_length;
        if (non_leaf == (std::uint64_t(1) << code_length)) {
            if (!(index == work.size()))
                brxthrowif_impl<_brxerror_logic>(source, __LINE__,
                                                 "Assertion 'index == int( wrk_array.size() )'");
            on_full(int(code_length));
            return;
        }
    }
}

// The (symbol, length) work list of a set for canonical_walk; an empty
// list is an assertion thrown with `source`.
template <class T>
std::vector<std::pair<T, int>> canonical_work_list(const codelength<T>& set, const char* source) {
    std::vector<std::pair<T, int>> work;
    for (const auto& [symbol, length] : set.lengths())
        if (length >= 0) work.emplace_back(symbol, length);
    if (!(0 != work.size()))
        brxthrowif_impl<_brxerror_logic>(source, __LINE__, "Assertion '0 != wrk_array.size()'");
    std::stable_sort(work.begin(), work.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return work;
}

extern template class codelength<int>;
extern template class codelength<short>;

}  // namespace vov::iVav
