#pragma once
// Symbol counts over a dense range, the input of a Huffman code.
//
// Entry i of a histogram counts the symbol min() + i. Histograms of several
// planes are combined with merge(), which widens the range as needed:
//
//   histogram<short> e(le.data(), le.data() + n, stats.e().first, stats.e().second);
//   e.merge(histogram<short>(lf.data(), lf.data() + n, lo, hi));
//
// Instantiated for int (brightness symbols) and short (chroma symbols).

#include <cstdint>
#include <vector>

namespace vov::iVav {

template <class T>
class histogram {
public:
    // Counts every value of [first, last) into the range [min, max]. Every
    // value must lie inside the range (the caller takes min and max from the
    // very values counted); max < min is an assertion.
    histogram(const T* first, const T* last, T min, T max);
    // Counts made elsewhere: counts[i] is the count of min + i (at least one
    // entry).
    histogram(T min, std::vector<std::int32_t> counts);

    T min() const;
    T max() const;
    int size() const { return static_cast<int>(m_map.size()); }

    // The count of symbol min() + i; "Histogram index out of range" outside.
    std::int32_t operator[](int i) const;

    // Adds the other histogram's counts; the range becomes the union of both.
    void merge(const histogram& other);

private:
    std::vector<std::int32_t> m_map;
    T m_min;
    T m_max;
};

extern template class histogram<int>;
extern template class histogram<short>;

}  // namespace vov::iVav
