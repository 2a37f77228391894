/*
 * Checks the table-driven Huffman decoder against the canonical codes of bitcode. Symbols are
 * written with their codes by the test BitWriter and must come back in order from decode or
 * decode_run reading a _bitistream. The decoder's lookup table is indexed by up to lookup_width
 * leading bits, each entry holding the length of the code that starts that prefix, and longer
 * codes continue past the table. Construction refuses sets that fail is_decodable, and decoding
 * reports failures through a handler, which kThrow turns into an exception carrying the kind.
 */
#include "vivirovar/io/LinLogVav/Huffman/decoder.h"

#include <gtest/gtest.h>

#include "support/bit_writer.h"
#include "support/error_text.h"
#include "vivirovar/io/LinLogVav/Huffman/bitcode.h"

namespace {

using vov::iVav::_bitistream;
using vov::iVav::bitcode;
using vov::iVav::codelength;
using vov::iVav::decoder;
using vov::utils::as_bytes;

struct decode_failure {
    decoder<int>::failure kind;
};
// Throwing from the handler ends decoding at the first failure and lets a catch read its kind.
const auto kThrow = [](decoder<int>::failure kind) { throw decode_failure{kind}; };

// Encodes the symbols with the set's canonical codes and decodes them again.
std::vector<int> round_trip(const codelength<int>& set, const std::vector<int>& symbols) {
    const bitcode<int> codes(set);
    vov_test::BitWriter out;
    // Each code goes out with its exact bit length, back to back.
    for (int s : symbols) out.put(std::uint32_t(codes.get_code(s).code), codes.get_code(s).length);
    const std::string data = out.finish();
    const decoder<int> dec(set);
    _bitistream in(as_bytes(data));
    std::vector<int> decoded;
    for (std::size_t i = 0; i < symbols.size(); ++i)
        decoded.push_back(dec.decode(in, set.max_codelength(), kThrow));
    return decoded;
}

TEST(VavDecoder, ShortCodesResolveInTheLookupTable) {
    const codelength<int> set({{5, 1}, {7, 2}, {9, 2}});
    const decoder<int> dec(set);
    // Lengths 1, 2, 2: the table is as wide as the longest code, 2 bits, with one entry per
    // prefix.
    EXPECT_EQ(dec.lookup_width(), 2);
    // The canonical codes are 1 for 5 and 00, 01 for 7 and 9, so prefixes 00 and 01 hold 2, while
    // 10 and 11 both begin the one-bit code and hold 1.
    EXPECT_EQ(dec.lookup_table(), (std::vector<std::uint8_t>{2, 2, 1, 1}));
    vov_test::BitWriter out;
    out.put(0b10001, 5);  // 1, 00, 01
    const std::string data = out.finish();
    _bitistream in(as_bytes(data));
    for (int expected : {5, 7, 9}) EXPECT_EQ(dec.decode(in, 2, kThrow), expected);
}

TEST(VavDecoder, LongCodesGrowPastTheLookupWidth) {
    // Lengths 1, 2, ..., 19, 20, 20: the longest code has 20 bits.
    codelength<int>::map_type lengths;
    for (int l = 1; l <= 19; ++l) lengths[100 + l] = l;
    lengths[-1] = 20;
    lengths[-2] = 20;
    const codelength<int> set(lengths);
    const decoder<int> dec(set);
    // The table stops at 16 bits, though the longest code has 20.
    EXPECT_EQ(dec.lookup_width(), 16);
    // Codes of 17 bits and more begin with the 16-bit prefixes below 1.
    EXPECT_EQ(dec.lookup_table()[0], 17);
    EXPECT_EQ(dec.lookup_table()[1], 16);
    const std::vector<int> symbols = {-1, 101, -2, 119, 117, 116, 118, -1, 103};
    // The mix covers both 20-bit codes, the 19-bit code and short ones, so one stream crosses the
    // table edge several times.
    EXPECT_EQ(round_trip(set, symbols), symbols);
}

TEST(VavDecoder, DecodesWhatTheCanonicalCodesWrite) {
    codelength<int>::map_type lengths;
    std::vector<int> symbols;
    // 2^k symbols of each length k + 4 (k = 1 ... 4) and 12 of length 4.
    int s = -50;
    for (int k = 1; k <= 4; ++k)
        for (int j = 0; j < (1 << k); ++j) lengths[s++] = k + 4;
    for (int j = 0; j < 12; ++j) lengths[s++] = 4;
    const codelength<int> set(lengths);
    ASSERT_TRUE(vov::iVav::is_decodable(set));
    for (const auto& entry : lengths) symbols.push_back(entry.first);
    EXPECT_EQ(round_trip(set, symbols), symbols);
}

TEST(VavDecoder, SingleSymbolHasNoCodes) {
    const decoder<int> dec(codelength<int>(codelength<int>::map_type{{42, 0}}));
    EXPECT_EQ(dec.lookup_width(), 0);
    // No codes at all: the table is a single entry of length 0.
    EXPECT_EQ(dec.lookup_table(), (std::vector<std::uint8_t>{0}));
}

TEST(VavDecoder, SetsThatAreNoCompleteCodeAreRefused) {
    for (const auto& lengths : std::vector<codelength<int>::map_type>{
             {{5, 1}, {7, 1}, {9, 1}},  // would overrun the table
             {{5, 1}, {7, 2}},          // leaves prefixes without a code
             {{5, 0}, {7, 1}, {9, 1}},
         }) {
        EXPECT_EQ(vov_test::what_of([&] { decoder<int>{codelength<int>(lengths)}; }),
                  "Assertion 'is_decodable( lengths )'");
    }
    // An empty set is refused by the same check.
    EXPECT_EQ(vov_test::what_of([] { decoder<short>{codelength<short>()}; }),
              "Assertion 'is_decodable( lengths )'");
}

TEST(VavDecoder, ACodeLongerThanTheSetAllowsFails) {
    // Complete up to 20 bits, but the caller's maximum says 18.
    codelength<int>::map_type lengths;
    for (int l = 1; l <= 19; ++l) lengths[l] = l;
    lengths[-1] = 20;
    lengths[-2] = 20;
    const decoder<int> dec{codelength<int>(lengths)};
    const std::string zeros(8, '\0');
    _bitistream in(as_bytes(zeros));
    try {
        // All-zero input begins the 20-bit code, which is longer than the 18 allowed, so the
        // handler gets code_too_long.
        dec.decode(in, 18, kThrow);
        ADD_FAILURE() << "no failure";
    } catch (const decode_failure& f) {
        EXPECT_EQ(f.kind, decoder<int>::failure::code_too_long);
    }
}

TEST(VavDecoder, RunsDecodePairsOfShortCodesAndLongCodesAlike) {
    // Codes of 1 to 19 bits and two of 20: pairs that fit the direct table,
    // single short codes, and codes past the lookup width.
    codelength<int>::map_type lengths;
    for (int l = 1; l <= 19; ++l) lengths[100 + l] = l;
    lengths[-1] = 20;
    lengths[-2] = 20;
    const codelength<int> set(lengths);
    std::vector<int> symbols;
    unsigned seed = 3;
    for (int i = 0; i < 301; ++i) {
        seed = seed * 1103515245u + 12345u;
        const unsigned r = (seed >> 16) % 64;
        // Draw weights roughly follow code lengths, from 101 on half the draws down to 119 and the
        // 20-bit -2 on one in 64 each, so short codes dominate.
        symbols.push_back(r < 32 ? 101 : r < 48 ? 102 : r < 56 ? 103 : r < 60 ? 106 : r < 62 ? 111 : r < 63 ? 119 : -2);
    }
    const bitcode<int> codes(set);
    vov_test::BitWriter out;
    for (int s : symbols) out.put(std::uint32_t(codes.get_code(s).code), codes.get_code(s).length);
    const std::string data = out.finish();
    const decoder<int> dec(set);
    // All 301 at once, then runs of 1, 2 and 7; 301 is odd, so runs of 2 end with a single symbol,
    // while 301 = 43 * 7 splits evenly.
    for (const std::int64_t run : {std::int64_t(301), std::int64_t(1), std::int64_t(2), std::int64_t(7)}) {
        SCOPED_TRACE(run);
        // A fresh stream for each run size, so each pass decodes from the first bit.
        _bitistream in(as_bytes(data));
        std::vector<int> decoded(symbols.size());
        for (std::int64_t at = 0; at < std::int64_t(symbols.size()); at += run)
            dec.decode_run(in, decoded.data() + at, std::min<std::int64_t>(run, std::int64_t(symbols.size()) - at),
                           set.max_codelength(), kThrow);
        EXPECT_EQ(decoded, symbols);
    }
}

}  // namespace
