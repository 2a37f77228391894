#pragma once
// The encoder's canonical Huffman code table.
//
// Within each length the codes follow the symbols in ascending order; the
// longest codes start at 0 and the shortest are the numerically largest.
// The lengths 5 -> 1, 7 -> 2, 9 -> 2 give 7 = 00, 9 = 01, 5 = 1; a single
// symbol of length 0 gets the empty code.
//
//   bitcode<short> codes(chroma_lengths);
//   const code_t c = codes.get_code(value);   // c.length low bits of c.code

#include <cstdint>
#include <map>

#include "vivirovar/io/LinLogVav/Huffman/codelength.h"

namespace vov::iVav {

struct code_t {
    std::int32_t code;
    std::int32_t length;
};

template <class T>
class bitcode {
public:
    // Codes every symbol of the set; an empty set is an assertion.
    explicit bitcode(const codelength<T>& lengths);

    // The symbol's code; a symbol without one is an assertion.
    code_t get_code(T symbol) const;

private:
    std::map<T, code_t> m_map;
};

extern template class bitcode<int>;
extern template class bitcode<short>;

}  // namespace vov::iVav
