/*
 * Tests histogram: one count per symbol of an inclusive range, indexed from 0 at its minimum with
 * checked access, and merging, which widens the range and adds counts.
 */
#include "vivirovar/io/LinLogVav/Huffman/histogram.h"

#include <vector>

#include <gtest/gtest.h>

#include "vivirovar/zorerror.h"

namespace {

using vov::iVav::histogram;

TEST(VavHistogram, CountsEverySymbolOfItsRange) {
    const std::vector<short> values = {-1, 2, 2, 0, 2};
    // The range -1 to 3 gives five bins, and 3 gets one with count 0.
    const histogram<short> h(values.data(), values.data() + values.size(), -1, 3);
    EXPECT_EQ(h.min(), -1);
    EXPECT_EQ(h.max(), 3);
    const std::vector<int> expected = {1, 1, 0, 3, 0};
    ASSERT_EQ(h.size(), 5);
    for (int i = 0; i < h.size(); ++i) EXPECT_EQ(h[i], expected[std::size_t(i)]) << i;
    EXPECT_THROW(h[-1], vov::_brxerror_runtime);
    EXPECT_THROW(h[5], vov::_brxerror_runtime);
    // A maximum below the minimum is a logic error even when there is nothing to count.
    EXPECT_THROW(histogram<short>(values.data(), values.data(), 3, 2), vov::_brxerror_logic);
}

TEST(VavHistogram, MergeWidensTheRangeAndAddsCounts) {
    std::vector<int> a;
    for (int v = -3; v <= 3; ++v) a.insert(a.end(), std::size_t(v + 4), v);  // -3 once ... 3 seven times
    std::vector<int> b;
    for (int v = -20; v <= 5; ++v) b.insert(b.end(), std::size_t(v + 21) % 3 + 1, v);
    histogram<int> merged(a.data(), a.data() + a.size(), -3, 3);
    // The merged range is the union, -20 to 5, and counts add where both ranges cover a symbol.
    merged.merge(histogram<int>(b.data(), b.data() + b.size(), -20, 5));
    ASSERT_EQ(merged.min(), -20);
    ASSERT_EQ(merged.max(), 5);
    for (int v = -20; v <= 5; ++v) {
        const int from_b = (v + 21) % 3 + 1;
        const int from_a = (v >= -3 && v <= 3) ? v + 4 : 0;
        // The bin index is the symbol minus the new minimum, -20.
        EXPECT_EQ(merged[v + 20], from_a + from_b) << v;
    }
}

}  // namespace
