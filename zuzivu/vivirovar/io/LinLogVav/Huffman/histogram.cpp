/*
 * Counts symbols in a vector indexed by value minus min, so a range [min, max] takes max - min + 1
 * entries however many values are counted. merge keeps that indexing: it moves the existing counts
 * up when the other histogram reaches lower, then adds the other's counts at their own offset.
 */
#include "vivirovar/io/LinLogVav/Huffman/histogram.h"

#include <algorithm>

#include "zuzivu/throwif.h"

namespace vov::iVav {

namespace {
constexpr const char* kSource = "zuzivu/vivirovar/io/LinLogVav/Huffman/histogram";
}  // namespace

template <class T>
histogram<T>::histogram(const T* first, const T* last, T min, T max) : m_min(min), m_max(max) {
    VOV_ASSERT_AT(99, m_max >= m_min);
    // Computed in 64 bits so that max - min + 1 cannot overflow for int bounds. The range [-5, 3]
    // gives 9 entries, and -5 counts into entry 0.
    m_map.assign(std::size_t(std::int64_t(m_max) - m_min + 1), 0);
    for (; first != last; ++first) ++m_map[std::size_t(std::int64_t(*first) - m_min)];
}

template <class T>
histogram<T>::histogram(T min, std::vector<std::int32_t> counts)
    : m_map(std::move(counts)), m_min(min), m_max(T(std::int64_t(min) + std::int64_t(m_map.size()) - 1)) {
    VOV_ASSERT(0 != m_map.size());
}

template <class T>
T histogram<T>::min() const {
    VOV_ASSERT(0 != m_map.size());
    return m_min;
}

template <class T>
T histogram<T>::max() const {
    VOV_ASSERT(0 != m_map.size());
    return m_max;
}

template <class T>
std::int32_t histogram<T>::operator[](int i) const {
    // An index outside the range is a runtime error, not an assertion.
    if (i < 0 || i >= size())
        brxthrowif_impl<_brxerror_runtime>(kSource, __LINE__, "Histogram index out of range");
    return m_map[std::size_t(i)];
}

template <class T>
void histogram<T>::merge(const histogram& other) {
    VOV_ASSERT(0 != other.m_map.size());
    const std::int64_t new_min = std::min<std::int64_t>(m_min, other.m_min);
    const std::int64_t new_max = std::max<std::int64_t>(m_max, other.m_max);
    const std::int64_t combined_size = new_max - new_min + 1;
    VOV_ASSERT(combined_size >= static_cast< int >( m_map.size() ));
    const std::size_t old_size = m_map.size();
    m_map.resize(std::size_t(combined_size), 0);
    // For this [2, 4] and other [0, 3]: the new range is [0, 4], diff is 2, the old counts move to
    // entries 2 to 4, entries 0 and 1 become 0, and other's counts are added from offset 0.
    const std::int64_t diff = std::int64_t(m_min) - new_min;
    if (diff > 0) {
        VOV_ASSERT(( m_max - m_min + diff ) < static_cast<int>( m_map.size() ));
        // Moving backward is needed because the source and destination ranges overlap.
        std::move_backward(m_map.begin(), m_map.begin() + std::ptrdiff_t(old_size),
                           m_map.begin() + std::ptrdiff_t(old_size + std::size_t(diff)));
        std::fill(m_map.begin(), m_map.begin() + std::ptrdiff_t(diff), 0);
    }
    const std::int64_t offset = std::int64_t(other.m_min) - new_min;
    for (std::size_t i = 0; i < other.m_map.size(); ++i)
        m_map[std::size_t(offset) + i] += other.m_map[i];
    m_min = T(new_min);
    m_max = T(new_max);
}

template class histogram<int>;
template class histogram<short>;

}  // namespace vov::iVav
