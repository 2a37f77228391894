// Strip decoding: LZW against an encoder that follows TIFF's rules,
// PackBits runs, and strips that end early.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "vivirovar/io/tiff_strips.h"
#include "vivirovar/zorerror.h"

namespace {

using vov::io::tiff32_input::_strip_decoder;
namespace tiff = vov::io::tiff;

// Codes packed most significant bit first.
struct bit_packer {
    std::string out;
    std::uint64_t acc = 0;
    unsigned n = 0;
    void put(unsigned code, unsigned width) {
        acc = (acc << width) | code;
        n += width;
        while (n >= 8) {
            n -= 8;
            out.push_back(char((acc >> n) & 0xFF));
        }
    }
    std::string done() {
        if (n) out.push_back(char((acc << (8 - n)) & 0xFF));
        n = 0;
        return out;
    }
};

// TIFF's LZW: Clear first, early width change, Clear again when the table
// is full (as libtiff does) or, without `clear_when_full`, 12-bit codes on
// a full table.
std::string lzw_encode(const std::string& data, bool clear_when_full = true) {
    bit_packer bits;
    std::map<std::pair<unsigned, unsigned char>, unsigned> table;
    unsigned next = 258, width = 9;
    auto reset = [&] {
        table.clear();
        next = 258;
        width = 9;
    };
    auto grow = [&] {
        if (next < 4096) ++next;
        if (next == 512 || next == 1024 || next == 2048) ++width;
    };
    bits.put(256, 9);
    if (data.empty()) {
        bits.put(257, 9);
        return bits.done();
    }
    unsigned w = static_cast<unsigned char>(data[0]);
    for (std::size_t k = 1; k < data.size(); ++k) {
        const unsigned char c = static_cast<unsigned char>(data[k]);
        const auto it = table.find({w, c});
        if (it != table.end()) {
            w = it->second;
            continue;
        }
        bits.put(w, width);
        if (next < 4096) table[{w, c}] = next;
        grow();
        if (clear_when_full && next == 4094) {
            bits.put(256, width);
            reset();
        }
        w = c;
    }
    bits.put(w, width);
    grow();
    bits.put(257, width);
    return bits.done();
}

std::string random_bytes(std::size_t n, unsigned alphabet, std::uint32_t seed) {
    std::string s;
    for (std::size_t k = 0; k < n; ++k) {
        seed = seed * 1664525u + 1013904223u;
        s.push_back(char('a' + (seed >> 16) % alphabet));
    }
    return s;
}

std::string decode(tiff::_tiff_compression c, const std::string& in, std::size_t out_size) {
    _strip_decoder decoder(c);
    std::string out(out_size, '\xAA');
    const std::size_t got = decoder.decode(std::as_bytes(std::span(in.data(), in.size())),
                                           std::as_writable_bytes(std::span(out.data(), out.size())));
    out.resize(got);
    return out;
}

TEST(TiffStrips, LzwDecodesWhatTheEncoderWrites) {
    const struct {
        const char* what;
        std::string data;
        bool clear_when_full;
    } cases[] = {
        {"short", "abcabcabcabcabcabc", true},
        {"one byte", "x", true},
        {"KwKwK runs", std::string(5000, 'q'), true},
        // Passes entries 510, 1022 and 2046 and fills the table: Clears.
        {"table filled", random_bytes(60000, 7, 1), true},
        // A full table without Clear: 12-bit codes, no new entries.
        {"full table kept", random_bytes(60000, 7, 2), false},
        {"wide alphabet", random_bytes(20000, 200, 3), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string coded = lzw_encode(c.data, c.clear_when_full);
        EXPECT_EQ(decode(tiff::_tiff_compression::lzw, coded, c.data.size()), c.data);
        // A smaller buffer takes what fits.
        EXPECT_EQ(decode(tiff::_tiff_compression::lzw, coded, c.data.size() / 2), c.data.substr(0, c.data.size() / 2));
        // A truncated stream ends early.
        if (c.data.size() > 1) {
            EXPECT_LT(decode(tiff::_tiff_compression::lzw, coded.substr(0, coded.size() / 2), c.data.size()).size(),
                      c.data.size());
        }
    }
}

TEST(TiffStrips, LzwOneDecoderServesManyStrips) {
    _strip_decoder decoder(tiff::_tiff_compression::lzw);
    for (std::uint32_t seed = 1; seed < 6; ++seed) {
        const std::string data = random_bytes(9000, 3 + seed * 20, seed);
        const std::string coded = lzw_encode(data);
        std::string out(data.size(), '\0');
        ASSERT_EQ(decoder.decode(std::as_bytes(std::span(coded.data(), coded.size())),
                                 std::as_writable_bytes(std::span(out.data(), out.size()))),
                  data.size());
        EXPECT_EQ(out, data) << seed;
    }
}

std::string codes(std::initializer_list<unsigned> list, unsigned width = 9) {
    bit_packer p;
    for (unsigned c : list) p.put(c, width);
    return p.done();
}

TEST(TiffStrips, LzwOddStreams) {
    // A second Clear right after the first is one more Clear.
    EXPECT_EQ(decode(tiff::_tiff_compression::lzw, codes({256, 256, 'A', 'B', 258, 257}), 10), "ABAB");
    // No Clear at the start: the first code adds a one-byte entry (258).
    EXPECT_EQ(decode(tiff::_tiff_compression::lzw, codes({'A', 'B', 259, 257}), 10), "ABAB");
    // Codes beyond the next free entry stand for the entry being defined.
    EXPECT_EQ(decode(tiff::_tiff_compression::lzw, codes({256, 'A', 400, 300, 257}), 10), "AAAAAA");
    // EndOfInformation right after Clear: nothing.
    EXPECT_EQ(decode(tiff::_tiff_compression::lzw, codes({256, 257, 'A'}), 10), "");
    // Codes after EndOfInformation are not read.
    EXPECT_EQ(decode(tiff::_tiff_compression::lzw, codes({256, 'Z', 257, 'A'}), 10), "Z");
    // Data that runs out ends the strip.
    EXPECT_EQ(decode(tiff::_tiff_compression::lzw, codes({256, 'Z'}), 10), "Z");
    EXPECT_EQ(decode(tiff::_tiff_compression::lzw, "", 10), "");

    // After a Clear only single bytes exist; a first code that extends the
    // empty string has nothing to extend.
    for (const std::string& bad : {codes({256, 300, 257}), codes({256, 258}), codes({300, 257})}) {
        try {
            decode(tiff::_tiff_compression::lzw, bad, 10);
            ADD_FAILURE() << "no error";
        } catch (const vov::_brxerror_runtime& e) {
            EXPECT_STREQ(e.what(), "TIFF input: corrupt LZW data");
        }
    }
}

TEST(TiffStrips, PackBitsRuns) {
    const struct {
        const char* what;
        std::string in;
        std::size_t size;
        std::string out;
    } cases[] = {
        {"literal", std::string("\x02" "abc", 4), 3, "abc"},
        {"repeat of two", std::string("\xFF" "z", 2), 2, "zz"},
        {"repeat of 128", std::string("\x81" "k", 2), 128, std::string(128, 'k')},
        {"mixed", std::string("\x01" "ab" "\xFD" "c" "\x00" "d", 7), 7, "abccccd"},
        {"-128 ends the data", std::string("\x00" "a" "\x80" "\x00" "b", 5), 2, "a"},
        {"short literal is the last", std::string("\x05" "ab", 3), 6, "ab"},
        {"repeat without its byte", std::string("\x00" "a" "\xFE", 3), 4, "a"},
        {"larger than the buffer", std::string("\x90" "x", 2), 5, "xxxxx"},
        {"no data", "", 3, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decode(tiff::_tiff_compression::packbits, c.in, c.size), c.out);
    }
}

TEST(TiffStrips, UncompressedCopiesWhatThereIs) {
    EXPECT_EQ(decode(tiff::_tiff_compression::none, "abcdef", 4), "abcd");
    EXPECT_EQ(decode(tiff::_tiff_compression::none, "ab", 4), "ab");
}

TEST(TiffStrips, LargestExpansionBoundsEveryCodec) {
    // The bound holds for the most compressible strips each codec allows.
    const std::string run(100000, 'r');
    const std::string lzw = lzw_encode(run, false);
    EXPECT_GE(_strip_decoder::max_decoded(tiff::_tiff_compression::lzw, lzw.size()), run.size());
    EXPECT_GE(_strip_decoder::max_decoded(tiff::_tiff_compression::packbits, 2), 128u);
    EXPECT_EQ(_strip_decoder::max_decoded(tiff::_tiff_compression::none, 17), 17u);
}

}  // namespace
