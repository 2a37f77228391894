#include "vivirovar/io/LinLogVav/Huffman/bitostream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/files.h"

namespace {

using vov::iVav::_bitostream;
using vov_test::bytes;

// One write: `length` low bits of `code`, or `length` zero bits skipped.
struct Op {
    std::uint32_t code;
    int length;
    bool skip = false;
};

// The stream bit by bit: whole 32-bit words, most significant bit and byte
// first, zero-padded.
std::string reference(const std::vector<Op>& ops) {
    std::vector<bool> bits;
    for (const Op& op : ops)
        for (int i = op.length - 1; i >= 0; --i) bits.push_back(!op.skip && ((op.code >> i) & 1u));
    bits.resize((bits.size() + 31) / 32 * 32, false);
    std::string out(bits.size() / 8, '\0');
    for (std::size_t i = 0; i < bits.size(); ++i)
        if (bits[i]) out[i / 8] = char(out[i / 8] | (0x80 >> (i % 8)));
    return out;
}

// The ops written in pieces (each cut starts a piece), the pieces in the
// given order, then their first words merged.
std::string in_pieces(const std::vector<Op>& ops, const std::vector<std::size_t>& cuts,
                      bool backwards) {
    std::vector<std::size_t> bounds{0};
    bounds.insert(bounds.end(), cuts.begin(), cuts.end());
    bounds.push_back(ops.size());
    const std::size_t pieces = bounds.size() - 1;
    std::vector<std::uint64_t> start(pieces, 0);
    std::uint64_t total = 0;
    for (std::size_t k = 0; k < pieces; ++k) {
        start[k] = total;
        for (std::size_t i = bounds[k]; i < bounds[k + 1]; ++i) total += std::uint64_t(ops[i].length);
    }
    std::string stream = _bitostream::zeroed_stream(total);
    std::vector<std::uint32_t> first(pieces, 0);
    for (std::size_t j = 0; j < pieces; ++j) {
        const std::size_t k = backwards ? pieces - 1 - j : j;
        _bitostream bits(stream.data(), start[k]);
        for (std::size_t i = bounds[k]; i < bounds[k + 1]; ++i) {
            if (ops[i].skip)
                bits.skip(std::uint64_t(ops[i].length));
            else
                bits.put(ops[i].code, ops[i].length);
        }
        first[k] = bits.finish();
    }
    _bitostream::merge_first(stream, start, first);
    return stream;
}

// Codes of every length 0 to 32 with all bits set above their length, so
// that bits outside a code's length would show.
std::vector<Op> every_length(int rounds) {
    std::vector<Op> ops;
    std::uint32_t seed = 12345u;
    for (int r = 0; r < rounds; ++r)
        for (int length = 0; length <= 32; ++length) {
            seed = seed * 1103515245u + 12345u;
            ops.push_back({seed | (length < 32 ? ~0u << length : 0u), length});
        }
    return ops;
}

TEST(VavBitOutput, WritesBigEndianWordsFromTheTopBit) {
    const std::vector<Op> ops{{0b1010, 4}, {0b0101, 4}, {0x0F, 8}, {0, 16}, {1, 1}};
    EXPECT_EQ(in_pieces(ops, {}, false), bytes({0xA5, 0x0F, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00}));
    EXPECT_EQ(in_pieces({}, {}, false), "");
}

TEST(VavBitOutput, PiecesWrittenApartMakeTheStreamOfOneWriter) {
    const std::vector<Op> codes = every_length(3);
    std::vector<Op> skips;  // zero runs ending inside, on and across word ends
    for (const int n : {3, 29, 64, 1, 95, 32, 7, 0, 200, 25})
        skips.insert(skips.end(), {{0x5u, 3}, {0, n, true}, {0xFFFFFFFFu, 32}});
    std::vector<Op> tiny;  // pieces of a few bits, several in one word
    for (int k = 0; k < 40; ++k) tiny.push_back({std::uint32_t(k), 1 + k % 5});
    const std::vector<Op> one_word{{0xABCDu, 16}, {0xFFFFu, 16}};
    const std::vector<Op> past_a_word{{0xABCDu, 16}, {0xFFFFu, 16}, {0x1u, 1}};

    struct Case {
        const char* name;
        const std::vector<Op>& ops;
        std::vector<std::size_t> cuts;
    };
    const Case kCases[] = {
        {"one piece of every length", codes, {}},
        {"a cut after each code", codes, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17,
                                          18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32}},
        {"uneven pieces", codes, {5, 6, 40, 41, 70, 99}},
        {"empty pieces between", codes, {10, 10, 10, 50, 50}},
        {"zero runs", skips, {1, 2, 4, 5, 8, 9, 13, 14, 17, 20, 22, 25, 27}},
        {"runs split from their codes", skips, {2, 3, 5, 6, 11, 12, 23}},
        {"tiny pieces", tiny, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 16, 20, 25, 30, 35, 39}},
        {"a piece of no bits after the last word", one_word, {1, 2}},
        {"a piece starting on a word", past_a_word, {2}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string expected = reference(c.ops);
        EXPECT_EQ(in_pieces(c.ops, c.cuts, false), expected);
        EXPECT_EQ(in_pieces(c.ops, c.cuts, true), expected);
    }
}

}  // namespace
