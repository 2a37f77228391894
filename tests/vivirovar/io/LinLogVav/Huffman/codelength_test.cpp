/*
 * Tests the Huffman code-length set from three sides. lengths_of builds a set from a histogram of
 * sample values through init, block_of writes a set as its byte block with operator<<, and
 * read_block parses a block back with read_codelength under a cap on coded symbols. The tests
 * compare the resulting symbol-to-length maps, pin exact bytes for edge cases, and check
 * is_decodable on complete, incomplete and over-subscribed codes. A refused block is identified by
 * the assertion text that what_of captures from the thrown error.
 */
#include "vivirovar/io/LinLogVav/Huffman/codelength.h"

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/error_text.h"
#include "support/files.h"
#include "vivirovar/zorerror.h"

namespace {

using vov::iVav::codelength;
using vov::iVav::histogram;
using vov::iVav::is_decodable;
using vov::iVav::read_codelength;
using vov::utils::as_bytes;
using vov_test::bytes;
using vov_test::what_of;

// Default cap on coded symbols for read_block, 2^20, well above every set here; only the cap test
// passes smaller ones (1000 and 2).
constexpr std::uint64_t kManySymbols = 1u << 20;

template <class T>
std::string block_of(const codelength<T>& set) {
    std::ostringstream out;
    // The block is exactly what operator<< writes, so the byte tests compare raw bytes rather than
    // a reparsed set.
    out << set;
    return out.str();
}

template <class T>
codelength<T> read_block(const std::string& block, std::uint64_t max_symbols = kManySymbols) {
    codelength<T> set;
    // Parses into a fresh set; a malformed block, or one declaring more coded symbols than
    // max_symbols, throws, and the tests read the assertion text of that error.
    read_codelength(as_bytes(block), set, max_symbols);
    return set;
}

template <class T>
codelength<T> lengths_of(const std::vector<T>& values) {
    // The histogram range runs from the smallest to the largest sample, so every sample falls
    // inside it; the vector must not be empty.
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    codelength<T> set;
    // The histogram takes a pointer range and inclusive bounds; init turns its counts into a
    // length for each symbol that occurs, so symbols with count 0 are absent from the map.
    set.init(histogram<T>(values.data(), values.data() + values.size(), *lo, *hi));
    return set;
}

TEST(VavCodeLength, HuffmanLengthsFollowTheCounts) {
    // A lone symbol needs no bits, so its length and the set's max_codelength are both 0.
    EXPECT_EQ(lengths_of<short>({7, 7, 7}).lengths(), (codelength<short>::map_type{{7, 0}}));
    EXPECT_EQ(lengths_of<short>({7, 7, 7}).max_codelength(), 0);
    // With two symbols each gets one bit, whatever their counts (1 and 2).
    EXPECT_EQ(lengths_of<int>({-4, 9, 9}).lengths(), (codelength<int>::map_type{{-4, 1}, {9, 1}}));
    // Counts 1, 1, 2, 4: lengths 3, 3, 2, 1.
    const auto skewed = lengths_of<int>({0, 1, 2, 2, 3, 3, 3, 3});
    EXPECT_EQ(skewed.lengths(), (codelength<int>::map_type{{0, 3}, {1, 3}, {2, 2}, {3, 1}}));
    EXPECT_EQ(skewed.max_codelength(), 3);
}

TEST(VavCodeLength, LengthsOfAnyHistogramFormACompleteCode) {
    std::vector<int> values;
    // A fixed linear congruential seed makes the data the same on every run.
    unsigned seed = 12345;
    for (int i = 0; i < 5000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int magnitude = int((seed >> 16) % 200);
        // About one value in seven is a multiple of 37 up to 7363, and the rest lie in -4..4: a
        // wide, sparse range with long gaps between coded symbols.
        values.push_back((seed >> 8) % 7 == 0 ? magnitude * 37 : magnitude % 9 - 4);
    }
    const auto set = lengths_of(values);
    // Lengths from init must form a complete prefix code and survive a write and read of the block
    // unchanged.
    EXPECT_TRUE(is_decodable(set));
    EXPECT_EQ(read_block<int>(block_of(set)).lengths(), set.lengths());
}

TEST(VavCodeLength, BlocksHaveTheirExactBytes) {
    struct Case {
        const char* name;
        std::string block;
        std::string expected;
    };
    // Each case pins a block to hand-written bytes: sets of short and of int symbols, a single
    // symbol of length 0, a set ending at its largest symbol, and a gap too long for one run.
    const Case kCases[] = {
        {"chroma set", block_of(codelength<short>({{-1, 2}, {0, 1}, {2, 2}})),
         bytes({0x52, 0x4C, 0x45, 0x02, 0x0E, 0, 0, 0, 0xFF, 0xFF, 0x02, 0x00, 0x02, 0x00, 0x01,
                0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00})},
        {"single short symbol", block_of(codelength<short>(codelength<short>::map_type{{-3, 0}})),
         bytes({0x52, 0x4C, 0x45, 0x02, 6, 0, 0, 0, 0xFD, 0xFF, 0xFD, 0xFF, 0, 0})},
        {"single int symbol", block_of(codelength<int>(codelength<int>::map_type{{5, 0}})),
         bytes({0x52, 0x4C, 0x45, 0x04, 12, 0, 0, 0, 5, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0})},
        {"a run up to the largest symbol", block_of(codelength<int>({{0, 1}, {1, 1}})),
         bytes({0x52, 0x4C, 0x45, 0x04, 16, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF,
                0xFF, 1, 0, 0, 0})},
        // 39999 symbols without a code: runs of 32767 and 7232.
        {"a long gap", block_of(codelength<short>({{-20000, 1}, {20000, 1}})),
         bytes({0x52, 0x4C, 0x45, 0x02, 16, 0, 0, 0, 0xE0, 0xB1, 0x20, 0x4E, 1, 0, 0x01, 0x80,
                0xFF, 0xFF, 0xC0, 0xE3, 0xFF, 0xFF, 1, 0})},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.block, c.expected);
    }
}

TEST(VavCodeLength, BlocksReadBackToTheirSet) {
    // Symbols at -20000 and 20000 put long gaps on both sides of the coded middle; max_codelength
    // is derived again on reading and must be 2.
    const codelength<short> chroma({{-20000, 2}, {-5, 2}, {0, 1}, {20000, 2}});
    const auto read = read_block<short>(block_of(chroma));
    EXPECT_EQ(read.lengths(), chroma.lengths());
    EXPECT_EQ(read.max_codelength(), 2);
    // The two ends of the int range, with every value between them uncoded.
    const codelength<int> brightness({{INT_MIN, 1}, {INT_MAX, 1}});
    EXPECT_EQ(read_block<int>(block_of(brightness)).lengths(), brightness.lengths());
}

TEST(VavCodeLength, MalformedBlocksAreRefused) {
    const std::string good = block_of(codelength<short>({{-1, 2}, {0, 1}, {2, 2}}));
    auto with_length = [&](int n) {
        std::string b = good;
        // Overwrites the byte the cases treat as the length field: 16 declares more payload than
        // the items hold, 8 ends inside an inner item and 12 inside the last one, and each trips a
        // different check.
        b[4] = char(n);
        return b;
    };
    struct Case {
        const char* name;
        std::string block;
        const char* what;
    };
    const Case kCases[] = {
        {"brightness signature", bytes({0x52, 0x4C, 0x45, 0x04}) + good.substr(4),
         "Assertion 'signature_correct == signature'"},
        {"payload of two symbols only", bytes({0x52, 0x4C, 0x45, 0x02, 4, 0, 0, 0, 0, 0, 0, 0}),
         "Assertion 'byte_length > 2 * sizeof( symbol_t )'"},
        {"largest below smallest", bytes({0x52, 0x4C, 0x45, 0x02, 6, 0, 0, 0, 2, 0, 1, 0, 1, 0}),
         "Assertion 'symb_max >= symb_min'"},
        {"length field too long", with_length(16), "Assertion 'byte_read == byte_length'"},
        {"length field short of an inner item", with_length(8), "Assertion 'byte_read <= byte_length'"},
        {"length field short of the last item", with_length(12), "Assertion 'byte_read == byte_length'"},
        {"cut short", good.substr(0, good.size() - 2), "Assertion 'is.good()'"},
        {"cut in the header", good.substr(0, 6), "Assertion 'is.good()'"},
        {"empty", "", "Assertion 'is.good()'"},
        {"length above 32 bits",
         bytes({0x52, 0x4C, 0x45, 0x02, 8, 0, 0, 0, 0, 0, 1, 0, 33, 0, 1, 0}),
         "Assertion 'length <= G_MAX_CODE_LENGTH'"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(what_of([&] { read_block<short>(c.block); }), c.what);
    }
}

TEST(VavCodeLength, HugeRunsAreBoundedByTheSymbolCap) {
    // min INT_MIN, max INT_MAX; one run of 2^31 symbols of length 1 (marker
    // INT_MIN), then a run of INT_MAX symbols of length 32: far more symbols
    // than any image codes.
    const std::string block = bytes({0x52, 0x4C, 0x45, 0x04, 24, 0, 0, 0, 0, 0, 0, 0x80, 0xFF,
                                     0xFF, 0xFF, 0x7F, 0, 0, 0, 0x80, 1, 0, 0, 0, 1, 0, 0, 0x80,
                                     32, 0, 0, 0});
    // With a cap of 1000 the first run alone exceeds it, so the block is refused on the count of
    // coded symbols.
    EXPECT_EQ(what_of([&] { read_block<int>(block, 1000); }), "Assertion 'coded <= max_symbols'");
    // Runs without a code are skipped, not walked: a gap of 2^32 - 2 symbols.
    const auto sparse = read_block<int>(block_of(codelength<int>({{INT_MIN, 1}, {INT_MAX, 1}})), 2);
    EXPECT_EQ(sparse.lengths().size(), 2u);
}

TEST(VavCodeLength, OnlyCompleteCodesAreDecodable) {
    struct Case {
        const char* name;
        codelength<int>::map_type lengths;
        bool decodable;
    };
    // Kraft sums: 1/2 + 1/4 + 1/4 = 1 is complete, 1/2 + 1/2 + 1/4 exceeds 1, and 1/2 + 1/4 leaves
    // 1/4 unused; a lone symbol passes with any length, but length 0 beside others fails; the
    // 32-bit case sums to only 3/4 + 2^-31.
    const Case kCases[] = {
        {"complete", {{5, 1}, {7, 2}, {9, 2}}, true},
        {"single symbol", {{3, 0}}, true},
        {"single symbol with a length", {{3, 4}}, true},
        {"over-subscribed", {{5, 1}, {7, 1}, {9, 2}}, false},
        {"incomplete", {{5, 1}, {7, 2}}, false},
        {"zero length beside others", {{5, 0}, {7, 1}, {9, 1}}, false},
        {"32-bit codes", {{0, 1}, {1, 2}, {2, 32}, {3, 32}}, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_decodable(codelength<int>(c.lengths)), c.decodable);
    }
    // 1/2 + 1/4 + ... + 2^-31 + 2 * 2^-32 = 1.
    codelength<int>::map_type deep;
    // Symbols 1 to 31 take their own value as length, and symbols 32 and 33 share length 32, so a
    // complete set can reach a 32-bit longest code.
    for (int l = 1; l <= 31; ++l) deep[l] = l;
    deep[32] = 32;
    deep[33] = 32;
    EXPECT_TRUE(is_decodable(codelength<int>(deep)));
}

}  // namespace
