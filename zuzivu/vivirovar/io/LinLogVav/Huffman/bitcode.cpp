/*
 * Builds the encoder's symbol-to-code map once from the code lengths; the constructor fills m_map
 * through the canonical walk, and get_code only reads it.
 */
#include "vivirovar/io/LinLogVav/Huffman/bitcode.h"

namespace vov::iVav {

namespace {
constexpr const char* kSource = "zuzivu/vivirovar/io/LinLogVav/Huffman/bitcode";
}  // namespace

template <class T>
bitcode<T>::bitcode(const codelength<T>& lengths) {
    lengths.min();  // an empty set fails here
    const auto work = canonical_work_list(lengths, kSource);
    canonical_walk(
        work, kSource,
        [&](int length, std::uint64_t first, std::size_t index, std::size_t leaf) {
            // The leaf symbols of this length, from work[index] on, take the consecutive codes
            // first, first + 1, and so on.
            for (std::size_t j = 0; j < leaf; ++j)
                m_map[work[index + j].first] = {std::int32_t(first + j), length};
        },
        [](int) {});
}

template <class T>
code_t bitcode<T>::get_code(T symbol) const {
    const auto iter = m_map.find(symbol);
    VOV_ASSERT_AT(93, m_map.end() != iter);
    return iter->second;
}

template class bitcode<int>;
template class bitcode<short>;

}  // namespace vov::iVav
