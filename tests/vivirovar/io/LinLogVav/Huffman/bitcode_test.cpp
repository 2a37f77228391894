/*
 * Checks that bitcode assigns canonical codes from a codelength map, and that it fails assertions
 * on an empty map or an unknown symbol.
 */
#include "vivirovar/io/LinLogVav/Huffman/bitcode.h"

#include <gtest/gtest.h>

#include "support/error_text.h"

namespace {

using vov::iVav::bitcode;
using vov::iVav::codelength;

TEST(VavBitCode, CodesAreCanonical) {
    struct Case {
        const char* name;
        codelength<int>::map_type lengths;
        std::vector<std::tuple<int, int, int>> codes;  // symbol, code, length
    };
    // The expected codes start at 0 on the longest length and count up in symbol order, halving
    // the next value when the length drops by one. For lengths 1, 2, 3, 3, symbols 0 and 1 get 000
    // and 001, the next value 2 halves to 01 for symbol 2, and the next value 2 halves to 1 for
    // symbol 3.
    const Case kCases[] = {
        {"three symbols", {{5, 1}, {7, 2}, {9, 2}}, {{7, 0, 2}, {9, 1, 2}, {5, 1, 1}}},
        {"two symbols", {{-4, 1}, {9, 1}}, {{-4, 0, 1}, {9, 1, 1}}},
        {"single symbol", {{3, 0}}, {{3, 0, 0}}},
        {"lengths 1, 2, 3, 3", {{0, 3}, {1, 3}, {2, 2}, {3, 1}}, {{0, 0, 3}, {1, 1, 3}, {2, 1, 2}, {3, 1, 1}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const bitcode<int> codes{codelength<int>(c.lengths)};
        for (const auto& [symbol, code, length] : c.codes) {
            EXPECT_EQ(codes.get_code(symbol).code, code) << symbol;
            EXPECT_EQ(codes.get_code(symbol).length, length) << symbol;
        }
    }
    const bitcode<short> codes{codelength<short>({{1, 1}, {2, 1}})};
    EXPECT_EQ(vov_test::what_of([&] { codes.get_code(3); }), "Assertion 'm_map.end() != iter'");
    EXPECT_EQ(vov_test::what_of([] { bitcode<short>{codelength<short>()}; }),
              "Assertion '0 != m_map.size()'");
}

}  // namespace
