/*
 * Tests for reading TIFF byte images built with the packer helper. _tifffile parses the header and
 * the main IFD chain, and the resulting _ifd tags are checked value by value in both byte orders.
 * Sub-IFD lists are read only on request, through read_ifdlists with the file's reader, and strips
 * are read through _tag_striped_data, so several tests make those calls themselves. Malformed,
 * truncated and hostile inputs must each end in a _brxerror_runtime with a precise message, and
 * the looping cases must also finish within a time bound.
 */
#include "vivirovar/iobase/tifffile.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tiff_test_support.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov::io::tiff;
using namespace vov::io::basic_types;
using namespace tiff_test;
using T = _tagbase;

// Checks only what(); an exception of another type is not caught here.
void expect_error(const std::function<void()>& f, const std::string& message) {
    try {
        f();
        ADD_FAILURE() << "no error, expected " << message;
    } catch (const vov::_brxerror_runtime& e) {
        EXPECT_EQ(e.what(), message);
    }
}

// One IFD at 8 holding every kind of field, with its value blocks after it.
std::string sample(bool big) {
    packer p{big, {}};
    const unsigned n = 14;
    // Value blocks start after an 8-byte header, a 2-byte count, 14 entries of 12 bytes and a
    // 4-byte next offset: 182 in all.
    const std::uint32_t blocks = 8 + 2 + 12 * n + 4;
    p.header(8).u16(n);
    // Ids 300 to 309 are the test's own: the reader gives no id a meaning.
    p.entry_inline(tags::BitsPerSample, 3, 2, packer{big, {}}.u16(1).u16(2).out);  // inline SHORTs
    p.entry(tags::Compression, 3, 3, blocks);                                      // SHORTs in a block (6 bytes)
    p.entry(tags::XResolution, 10, 4, blocks + 8);                                 // 4 SRATIONALs (32 bytes)
    p.entry_inline(300, 6, 1, bytes({0xFF}));                                      // SBYTE
    p.entry_inline(301, 1, 1, bytes({0xFF}));                                      // BYTE
    p.entry_inline(302, 2, 0, "");                                                 // ASCII, count 0
    p.entry_inline(303, 2, 3, "abc");                                              // ASCII without NUL
    p.entry(304, 2, 6, blocks + 40);                                               // "ab\0cd\0"
    p.entry_inline(305, 2, 4, bytes({'a', 'b', 0, 0}));                            // "ab\0\0"
    p.entry(306, 16, 8, blocks + 48);                                              // unknown type 16
    p.entry(307, 11, 2, blocks + 56);                                              // FLOATs
    p.entry(308, 12, 1, blocks + 64);                                              // DOUBLE
    p.entry_inline(tags::BitsPerSample, 4, 1, packer{big, {}}.u32(7).out);         // same id again: this one wins
    p.entry_inline(309, 8, 2, packer{big, {}}.u16(0x8000).u16(5).out);
    // A next offset of 0 ends the chain after this single IFD.
    p.u32(0);
    // Confirms the directory really ends at blocks, so every block offset named above is correct.
    EXPECT_EQ(p.size(), blocks);
    // Three SHORTs plus one padding SHORT fill 182 to 189, so the rationals start at 190 = blocks
    // + 8.
    p.u16(10).u16(20).u16(30).u16(0);
    // SRATIONAL pairs -1/2, 1/-2, -1/-2 and 0/-5; the reader folds both signs into sign, so the
    // last two come out as +1/2 and +0/5.
    p.u32(std::uint32_t(-1)).u32(2).u32(1).u32(std::uint32_t(-2)).u32(std::uint32_t(-1)).u32(std::uint32_t(-2));
    p.u32(0).u32(std::uint32_t(-5));
    // Six ASCII bytes are padded with two NULs, which keeps the type-16 block at blocks + 48.
    p.raw(bytes({'a', 'b', 0, 'c', 'd', 0, 0, 0}));
    p.raw(bytes({1, 2, 3, 4, 5, 6, 7, 8}));
    p.u32(0x3F800000).u32(0xC0490FDB);               // 1.0f, -3.14159274f
    // The DOUBLE's high word comes first in big-endian order and second in little-endian order, so
    // both orders carry the same value.
    p.u32(big ? 0x3FF80000 : 0).u32(big ? 0 : 0x3FF80000);  // 1.5
    return p.out;
}

TEST(TiffReader, BothByteOrdersGiveTheSameTags) {
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        std::istringstream in(sample(big));
        const _tifffile file(in);
        ASSERT_EQ(file.get().size(), 1u);
        const _ifd& ifd = *file.get()[0];

        // The later BitsPerSample entry replaced the inline SHORT pair, so its type is LONG and
        // its single value is 7.
        EXPECT_EQ(ifd[tags::BitsPerSample].get_type(), T::LONG);
        EXPECT_EQ(ifd[tags::BitsPerSample].get_unsigned(), std::vector<unsigned>{7});
        EXPECT_EQ(ifd[tags::Compression].get_unsigned(), (std::vector<unsigned>{10, 20, 30}));
        // A value read from a block keeps that block's offset, 182 here.
        EXPECT_EQ(ifd[tags::Compression].get_dataoffset(), 8u + 2 + 12 * 14 + 4);

        const auto& r = ifd[tags::XResolution].get_rational();
        ASSERT_EQ(r.size(), 4u);
        struct R {
            int sign;
            unsigned n, d;
            double value;
        };
        const R expected[] = {{-1, 1, 2, -0.5}, {-1, 1, 2, -0.5}, {1, 1, 2, 0.5}, {1, 0, 5, 0.0}};
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(r[k].sign, expected[k].sign);
            EXPECT_EQ(r[k].numerator, expected[k].n);
            EXPECT_EQ(r[k].denominator, expected[k].d);
            EXPECT_EQ(double(r[k]), expected[k].value);
        }

        // SBYTE 0xFF sign-extends to -1, while BYTE 0xFF stays 255.
        EXPECT_EQ(ifd[300].get_signed(), std::vector<int>{-1});
        EXPECT_EQ(ifd[301].get_unsigned(), std::vector<unsigned>{255});
        // A count of 0 gives one empty string; "abc" with count 3 yields "ab", because the field's
        // last byte is dropped even when it is not NUL.
        EXPECT_EQ(ifd[302].get_string(), std::vector<std::string>{""});
        EXPECT_EQ(ifd[303].get_string(), std::vector<std::string>{"ab"});
        EXPECT_EQ(ifd[304].get_string(), (std::vector<std::string>{"ab", "cd"}));
        EXPECT_EQ(ifd[305].get_string(), (std::vector<std::string>{"ab", ""}));
        // The unknown type 16 is kept as OTHER, with its eight bytes unchanged.
        EXPECT_EQ(ifd[306].get_type(), T::OTHER);
        EXPECT_EQ(ifd[306].get_undefined(), bytes({1, 2, 3, 4, 5, 6, 7, 8}));
        EXPECT_EQ(ifd[307].get_double(), (std::vector<double>{1.0, double(-3.14159274f)}));
        EXPECT_EQ(ifd[308].get_double(), std::vector<double>{1.5});
        // SSHORT 0x8000 is read as -32768.
        EXPECT_EQ(ifd[309].get_signed(), (std::vector<int>{-32768, 5}));
    }
}

TEST(TiffReader, InlineValuesRememberTheirField) {
    std::istringstream in(sample(false));
    const _tifffile file(in);
    // The value field of the first entry: 8 + 2 + 8.
    EXPECT_EQ((*file.get()[0])[301].get_dataoffset(), 8u + 2 + 12 * 4 + 8);
}

TEST(TiffReader, HeaderChecks) {
    struct Case {
        const char* name;
        std::string data;
        const char* error;  // null: accepted
    };
    // An 18-byte one-entry IFD placed right after each 8-byte header, so an offset of 8 lands on
    // it.
    const std::string ifd_at_8 = packer{false, {}}.u16(1).entry(tags::ImageWidth, 3, 1, 5).u32(0).out;
    // Offsets 0 and 7 point into the header and are refused, while 8 is accepted; 1000 passes the
    // range check and fails only on reading. The bytes 0, 42 read little-endian give 0x2A00, which
    // is not 42.
    const Case cases[] = {
        {"bad mark", "IM" + packer{false, {}}.u16(42).u32(8).out + ifd_at_8,
         "File is not TIFF (illegal byte order marker)"},
        {"bad signature", "II" + packer{false, {}}.u16(43).u32(8).out + ifd_at_8,
         "File is not TIFF (invalid signature)"},
        {"big-endian signature read little", "II" + bytes({0, 42, 8, 0, 0, 0}) + ifd_at_8,
         "File is not TIFF (invalid signature)"},
        {"offset 0", packer{false, {}}.header(0).out + ifd_at_8, "Malformed TIFF file (0ifd offset out of range)"},
        {"offset 7", packer{false, {}}.header(7).out + ifd_at_8, "Malformed TIFF file (0ifd offset out of range)"},
        {"offset 8", packer{false, {}}.header(8).out + ifd_at_8, nullptr},
        {"offset past the end", packer{false, {}}.header(1000).out + ifd_at_8, "Can't read data"},
        {"short header", "II*", "Can't read data"},
        {"zero entries", packer{false, {}}.header(8).u16(0).u32(0).out, "Wrong TIFF IFD (tag count == 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.data);
        // A null error marks the accepted case, which must yield exactly one IFD.
        if (c.error)
            expect_error([&] { _tifffile f(in); }, c.error);
        else
            EXPECT_EQ(_tifffile(in).get().size(), 1u);
    }
}

// A chain of n one-entry IFDs, each pointing at the next; the last one's next
// offset is given.
std::string chain(unsigned n, std::uint32_t last_next) {
    packer p{false, {}};
    p.header(8);
    for (unsigned k = 0; k < n; ++k) {
        // Each one-entry IFD is 2 + 12 + 4 = 18 bytes, so the next one starts at the current size
        // plus 18; entry k stores k inline.
        const std::uint32_t next = k + 1 < n ? std::uint32_t(p.size() + 18) : last_next;
        p.u16(1).entry(tags::ImageWidth, 3, 1, k).u32(next);
    }
    return p.out;
}

TEST(TiffReader, HostileChainsEndQuickly) {
    struct Case {
        const char* name;
        std::string data;
        const char* error;
    };
    // chain(1, 8) points back at itself, and chain(1, 10) points at byte 10, inside its own 18
    // bytes; both count as loops. For the sizes below, 0x40000000 LONGs claim exactly 2^32 bytes,
    // and 0x20000001 DOUBLEs claim 2^32 + 8, which is 8 once cut to 32 bits; both must still fail.
    const Case cases[] = {
        {"IFD pointing at itself", chain(1, 8), "Malformed TIFF file (IFD loop or overlapping IFDs)"},
        {"loop back to the first", chain(5, 8), "Malformed TIFF file (IFD loop or overlapping IFDs)"},
        {"next IFD inside the previous one", chain(1, 10), "Malformed TIFF file (IFD loop or overlapping IFDs)"},
        {"too many IFDs", chain(kMaxIfds + 1, 0), "Malformed TIFF file (too many IFDs)"},
        {"IFD entries beyond the end",
         packer{false, {}}.header(8).u16(500).entry(tags::ImageWidth, 3, 1, 1).out,
         "Can't read data"},
        {"4 GB strip value",
         packer{false, {}}.header(8).u16(1).entry(tags::XMLPacket, 1, 0xFFFFFFFF, 8).u32(0).out,
         "Can't read data"},
        {"huge LONG count",
         packer{false, {}}.header(8).u16(1).entry(tags::StripOffsets, 4, 0x40000000, 8).u32(0).out,
         "Can't read data"},
        {"count overflowing 32 bits",
         packer{false, {}}.header(8).u16(1).entry(tags::StripOffsets, 12, 0x20000001, 8).u32(0).out,
         "Can't read data"},
        {"overlapping values claiming more than the stream", [] {
             packer p{false, {}};
             p.header(8).u16(3);
             // Three 30-byte BYTE values start at 8, 9 and 10. Each one alone fits in the 70-byte
             // stream, but they overlap one another and the IFD.
             for (unsigned k : {0u, 1u, 2u}) p.entry(700 + k, 1, 30, 8 + k);
             return p.u32(0).raw(std::string(20, 'x')).out;
         }(),
         "Malformed TIFF file (tag values overlap)"},
        {"one block named by every entry", [] {
             packer p{false, {}};
             const unsigned n = 400;
             p.header(8).u16(n);
             // 400 UNDEFINED values of 65,536 bytes all start at one offset. That single block is
             // present in full, so only the combination is refused.
             for (unsigned k = 0; k < n; ++k) p.entry(1000 + k, 7, 1 << 16, 8 + 2 + 12 * n + 4);
             return p.u32(0).raw(std::string(1 << 16, 'x')).out;
         }(),
         "Malformed TIFF file (tag values overlap)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.data);
        expect_error([&] { _tifffile f(in); }, c.error);
    }
    // The longest chain allowed is read.
    std::istringstream in(chain(1000, 0));
    EXPECT_EQ(_tifffile(in).get().size(), 1000u);
}

TEST(TiffReader, DirectoriesSharingOneValueBlock) {
    // Three IFDs whose colour maps are one 600-byte table: 662 bytes.
    packer p{false, {}};
    p.header(8);
    // 8 + 3 × 18 = 62: the table starts right after the third IFD.
    const std::uint32_t table = 8 + 3 * 18;
    for (unsigned k = 0; k < 3; ++k) {
        const std::uint32_t next = k < 2 ? std::uint32_t(p.size() + 18) : 0;
        p.u16(1).entry(tags::ColorMap, 3, 300, table).u32(next);
    }
    for (unsigned v = 0; v < 300; ++v) p.u16(v * 7);
    ASSERT_EQ(p.size(), 662u);

    std::istringstream in(p.out);
    const _tifffile file(in);
    ASSERT_EQ(file.get().size(), 3u);
    // Sharing a block across directories is accepted: each IFD gets the full map, whose last value
    // is 299 × 7 = 2093, and the same data offset.
    for (const _ifd* ifd : file.get()) {
        const std::vector<unsigned>& map = (*ifd)[tags::ColorMap].get_unsigned();
        ASSERT_EQ(map.size(), 300u);
        EXPECT_EQ(map[299], 299u * 7);
        EXPECT_EQ((*ifd)[tags::ColorMap].get_dataoffset(), table);
    }
}

// Follows SubIFDs down to max_depth as a user of the reader would, counting
// the IFDs met and the lists refused.
struct walk_count {
    unsigned ifds = 0;
    unsigned refused = 0;
};

// Counts this IFD, then asks for its SubIFDs lists. A refused read is counted, and the walk still
// descends into any lists the tag holds afterwards.
void walk(_ifd& ifd, _reader& reader, unsigned depth, unsigned max_depth, walk_count& count) {
    ++count.ifds;
    if (depth == max_depth || !ifd->count(tags::SubIFDs)) return;
    _tagbase& tag = ifd[tags::SubIFDs];
    try {
        tag.read_ifdlists(reader);
    } catch (const vov::_brxerror_runtime& e) {
        ++count.refused;
        EXPECT_STREQ(e.what(), "Malformed TIFF file (IFD loop or overlapping IFDs)");
    }
    for (_ifdlist* list : tag.get_ifdlists())
        for (_ifd* sub : *list) walk(*sub, reader, depth + 1, max_depth, count);
}

// A chain of n IFDs, each with a SubIFDs entry naming the chain's first IFD
// (its own chain) or, in a block of its own, every IFD of the chain.
std::string listing_chain(unsigned n, bool every_ifd) {
    // With every_ifd, each 18-byte IFD is followed by its own n-offset list, so IFDs sit 18 + 4n
    // apart; otherwise they are packed 18 apart and each lists offset 8 inline.
    const std::uint32_t step = every_ifd ? 18 + 4 * n : 18;
    packer p{false, {}};
    p.header(8);
    for (unsigned k = 0; k < n; ++k) {
        const std::uint32_t at = 8 + k * step;
        const std::uint32_t next = k + 1 < n ? at + step : 0;
        if (!every_ifd) {
            p.u16(1).entry(tags::SubIFDs, 4, 1, 8).u32(next);
            continue;
        }
        // The list block starts right after this IFD, at at + 18, and names every IFD of the
        // chain, this one included.
        p.u16(1).entry(tags::SubIFDs, 4, n, at + 18).u32(next);
        for (unsigned j = 0; j < n; ++j) p.u32(8 + j * step);
    }
    return p.out;
}

// ASCII fields keep their first 1,024 strings, and the ASCII fields of one
// file 131,072 strings together; a shared block is split once and every
// entry naming it gets the same strings.
TEST(TiffReader, AsciiFieldsAreBounded) {
    // n ASCII entries (ids 1000 on) naming one block: "first", then NULs up
    // to `size` bytes; a second directory, read on its own at the offset
    // after the block, names the block again.
    const auto file = [](unsigned n, std::uint32_t size) {
        packer p{false, {}};
        // The shared block starts just past the n-entry IFD: 8 + 2 + 12n + 4.
        const std::uint32_t block = 8 + 2 + 12 * n + 4;
        p.header(8).u16(n);
        for (unsigned k = 0; k < n; ++k) p.entry(1000 + k, 2, size, block);
        // The block splits into "first" followed by size - 6 empty strings, which gives 35 strings
        // when size is 40.
        p.u32(0).raw("first").raw(std::string(size - 5, '\0'));
        // The second directory starts right after the block, at block + size, and the lambda
        // returns that offset with the bytes.
        p.u16(1).entry(999, 2, size, block).u32(0);
        return std::pair{p.out, block + size};
    };
    struct Case {
        const char* name;
        unsigned entries;
        std::uint32_t size;
        std::size_t first_strings;  // of the first field
        unsigned full_fields;       // fields that keep as many
    };
    // 5000 bytes would give 4995 strings, cut to 1,024. In the last case, 128 fields × 1,024
    // strings reach 131,072, so the other 72 fields get fewer.
    const Case cases[] = {
        {"short padding kept", 3, 40, 35, 3},
        {"a field keeps 1,024 strings", 2, 5000, 1024, 2},
        {"the file keeps 131,072 strings", 200, 2000, 1024, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [bytes, second] = file(c.entries, c.size);
        std::istringstream in(bytes);
        _tifffile f(in);
        const _ifd& ifd = *f.get()[0];
        const std::vector<std::string>& first = ifd[1000].get_string();
        ASSERT_EQ(first.size(), c.first_strings);
        EXPECT_EQ(first[0], "first");
        unsigned full = 0;
        for (unsigned k = 0; k < c.entries; ++k) {
            const std::vector<std::string>& strings = ifd[1000 + k].get_string();
            if (strings == first) ++full;
            else EXPECT_LT(strings.size(), first.size()) << k;  // past the file's bound: what fits
        }
        EXPECT_EQ(full, c.full_fields);
        // A directory read on its own through the file's reader shares the
        // file's bound.
        f.get_reader()->seekg(second);
        // Reads a directory at the reader's current position, here the offset just sought.
        const _ifd alone(f.get_reader());
        // Once the file's bound is used up, this field gets no strings at all; otherwise it
        // matches the first field.
        EXPECT_EQ(alone[999].get_string().size(), c.full_fields < c.entries ? 0u : c.first_strings);
    }
}

TEST(TiffReader, SubIfdWalksReadEachIfdOnce) {
    struct Case {
        const char* name;
        std::string data;
        std::size_t size;
        unsigned ifds, refused;
    };
    // A root listing 120 leaves, each leaf listing all of them.
    const std::string shared_leaves = [] {
        const unsigned n = 120;
        // The root IFD and its 480-byte list fill 8 to 506; each leaf is 18 bytes plus its own
        // 480-byte list, 498 bytes in all.
        const std::uint32_t leaves = 8 + 18 + 4 * n;
        packer p{false, {}};
        p.header(8).u16(1).entry(tags::SubIFDs, 4, n, 26).u32(0);
        for (unsigned k = 0; k < n; ++k) p.u32(leaves + k * (18 + 4 * n));
        for (unsigned k = 0; k < n; ++k) {
            const std::uint32_t here = std::uint32_t(p.size());
            // Each leaf's list sits right after its 18-byte IFD and names every leaf, itself
            // included.
            p.u16(1).entry(tags::SubIFDs, 4, n, here + 18).u32(0);
            for (unsigned j = 0; j < n; ++j) p.u32(leaves + j * (18 + 4 * n));
        }
        return p.out;
    }();
    // Each IFD is counted once, and each list naming IFDs already read is refused. In the tree,
    // the root's list is accepted, giving 121 IFDs and one refusal per leaf. Sizes: 8 + 60 × 18, 8
    // + 120 × 498 and 506 + 120 × 498.
    const Case cases[] = {
        {"60 IFDs each listing their own chain", listing_chain(60, false), 1088, 60, 60},
        {"120 IFDs each listing all 120", listing_chain(120, true), 59768, 120, 120},
        {"120 leaves each listing all leaves", shared_leaves, 60266, 121, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.data.size(), c.size);
        const auto start = std::chrono::steady_clock::now();
        std::istringstream in(c.data);
        _tifffile file(in);
        walk_count count;
        for (_ifd* ifd : file.get()) walk(*ifd, file.get_reader(), 0, 2, count);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(count.ifds, c.ifds);
        EXPECT_EQ(count.refused, c.refused);
        // The 2-second bound covers parsing and the whole walk, so the repeated refusals must stay
        // cheap.
        EXPECT_LT(took.count(), 2.0);
    }
}

TEST(TiffReader, SubIfdListsNestAtMostTheDepthCap) {
    // IFD k lists IFD k + 1, one level deeper each time, beyond the cap.
    const unsigned n = kMaxIfdDepth + 2;
    packer p{false, {}};
    p.header(8);
    // IFD k sits at 8 + 18k and lists IFD k + 1 inline. All have next 0, so _tifffile itself reads
    // only the first.
    for (unsigned k = 0; k + 1 < n; ++k) p.u16(1).entry(tags::SubIFDs, 4, 1, 8 + 18 * (k + 1)).u32(0);
    p.u16(1).entry(tags::ImageWidth, 3, 1, 1).u32(0);
    std::istringstream in(p.out);
    _tifffile file(in);
    _ifd* ifd = file.get()[0];
    unsigned depth = 0;
    for (;;) {
        _tagbase& tag = (*ifd)[tags::SubIFDs];
        // There are still IFDs left at this depth, so it is the cap, not the data, that makes the
        // next read throw.
        if (depth == kMaxIfdDepth) {
            expect_error([&] { tag.read_ifdlists(file.get_reader()); },
                         "Malformed TIFF file (IFD lists nested too deeply)");
            break;
        }
        tag.read_ifdlists(file.get_reader());
        ASSERT_EQ(tag.get_ifdlists().size(), 1u);
        ifd = tag.get_ifdlists()[0]->front();
        ++depth;
    }
    EXPECT_EQ(depth, kMaxIfdDepth);
}

TEST(TiffReader, EveryTruncationFailsCleanly) {
    for (bool big : {false, true}) {
        const std::string full = sample(big);
        // Every proper prefix, down to the empty stream, must throw in both byte orders, so no
        // byte of the sample is optional.
        for (std::size_t n = 0; n < full.size(); ++n) {
            SCOPED_TRACE(n);
            std::istringstream in(full.substr(0, n));
            EXPECT_THROW(_tifffile f(in), vov::_brxerror_runtime);
        }
    }
}

// IFD at 8 with StripOffsets/StripByteCounts given by the caller.
std::string with_strips(unsigned offsets_type, std::vector<std::uint32_t> offsets, unsigned counts_type,
                        std::vector<std::uint32_t> counts, const std::string& payload) {
    // Big-endian with two entries: the payload starts at 8 + 2 + 24 + 4 = 38, followed by the
    // offsets block and then the counts block.
    packer p{true, {}};
    p.header(8).u16(2);
    const std::uint32_t data = 8 + 2 + 24 + 4;
    const std::uint32_t off_block = data + std::uint32_t(payload.size());
    const std::uint32_t cnt_block = off_block + 4 * std::uint32_t(offsets.size());
    auto field = [&](unsigned id, unsigned type, const std::vector<std::uint32_t>& v, std::uint32_t block) {
        // A single LONG fits in the entry's value field and is stored inline; anything else points
        // at its block.
        if (v.size() == 1 && type == 4)
            p.entry(id, type, 1, v[0]);
        else
            p.entry(id, type, std::uint32_t(v.size()), block);
    };
    field(tags::StripOffsets, offsets_type, offsets, off_block);
    field(tags::StripByteCounts, counts_type, counts, cnt_block);
    p.u32(0).raw(payload);
    for (auto v : offsets) p.u32(v);
    for (auto v : counts) p.u32(v);
    return p.out;
}

TEST(TiffReader, Strips) {
    const std::string payload = "helloworld!";
    struct Case {
        const char* name;
        std::string data;
        std::vector<std::string> strips;
        const char* error;
    };
    // Offsets 38 and 43 with counts 5 and 6 cut "helloworld!" into "hello" and "world!". The
    // sharing case asks for 20 × 11 = 220 bytes from an 11-byte payload.
    const Case cases[] = {
        {"two strips", with_strips(4, {38, 43}, 4, {5, 6}, payload), {"hello", "world!"}, nullptr},
        {"one strip", with_strips(4, {43}, 4, {5}, payload), {"world"}, nullptr},
        {"mismatch", with_strips(4, {38, 43}, 4, {5, 6, 1}, payload), {},
         "StripOffsets and StripByteCount length mismatch"},
        {"4 GB strip", with_strips(4, {38}, 4, {0xFFFFFFFF}, payload), {}, "Can't read data"},
        {"strip past the end", with_strips(4, {100}, 4, {10}, payload), {}, "Can't read data"},
        {"strips sharing bytes", with_strips(4, std::vector<std::uint32_t>(20, 38), 4,
                                             std::vector<std::uint32_t>(20, 11), payload),
         {}, "Can't read data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.data);
        // The file parses in every case; strip errors surface only in the _tag_striped_data
        // constructor below.
        _tifffile file(in);
        const _ifd& ifd = *file.get()[0];
        if (c.error) {
            expect_error([&] { _tag_striped_data s(file.get_reader(), ifd); }, c.error);
        } else {
            _tag_striped_data s(file.get_reader(), ifd);
            EXPECT_EQ(s.get_string(), c.strips);
            EXPECT_EQ(s.get_id(), 0x10000u);
        }
    }
}

TEST(TiffReader, StripTagsMissingOrOfAnotherClass) {
    _ifd ifd;
    std::istringstream in("");
    _reader_le r(in);
    // A missing tag is reported by its number, while a tag of the wrong class is reported as
    // missing by name.
    expect_error([&] { _tag_striped_data s(r, ifd); }, "Tag 273 is not found");
    ifd._add(new _tag_string(tags::StripOffsets, T::ASCII));
    expect_error([&] { _tag_striped_data s(r, ifd); }, "Missing StripOffsets tag");
    // This replaces the ASCII StripOffsets, so the check moves on to StripByteCounts.
    ifd._add(uint_tag(tags::StripOffsets, T::LONG, {}));
    expect_error([&] { _tag_striped_data s(r, ifd); }, "Tag 279 is not found");
    ifd._add(new _tag_double(tags::StripByteCounts, T::DOUBLE));
    expect_error([&] { _tag_striped_data s(r, ifd); }, "Missing StripByteCount tag");
}

TEST(TiffReader, SubIfdListsOnDemand) {
    packer p{false, {}};
    // The first IFD at 8 is 18 bytes long, so its two-value list lands at 26; 34 is the first free
    // offset after those 8 bytes.
    p.header(8).u16(1).entry(tags::SubIFDs, 4, 2, 26).u32(0);  // values at 26: 0 and 34
    p.u32(0).u32(34);
    // The IFD at 34 chains to 52 = 34 + 18, so the second list holds two IFDs.
    p.u16(1).entry(tags::ImageWidth, 3, 1, 77).u32(52);  // at 34, next at 52
    p.u16(1).entry(tags::ImageWidth, 3, 1, 78).u32(0);   // at 52
    std::istringstream in(p.out);
    _tifffile file(in);
    _tagbase& tag = file.get()[0]->find_tag(tags::SubIFDs);
    EXPECT_TRUE(tag.get_ifdlists().empty());  // nothing followed by the reader
    tag.read_ifdlists(file.get_reader());
    ASSERT_EQ(tag.get_ifdlists().size(), 2u);
    // A sub-IFD offset of 0 gives an empty list, not an error.
    EXPECT_TRUE(tag.get_ifdlists()[0]->empty());
    const _ifdlist& list = *tag.get_ifdlists()[1];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->find_uint(tags::ImageWidth), 77u);
    EXPECT_EQ(list[1]->find_uint(tags::ImageWidth), 78u);
    tag.read_ifdlists(file.get_reader());  // a second call reads nothing
    EXPECT_EQ(tag.get_ifdlists().size(), 2u);

    // Two values naming the same IFD, and a list that loops.
    packer q{false, {}};
    q.header(8).u16(1).entry(tags::SubIFDs, 4, 2, 26).u32(0);
    // Both values name 34, and the IFD at 34 points to itself.
    q.u32(34).u32(34);
    q.u16(1).entry(tags::ImageWidth, 3, 1, 77).u32(34);
    std::istringstream in2(q.out);
    _tifffile file2(in2);
    _tagbase& tag2 = file2.get()[0]->find_tag(tags::SubIFDs);
    expect_error([&] { tag2.read_ifdlists(file2.get_reader()); },
                 "Malformed TIFF file (IFD loop or overlapping IFDs)");
    // A refused read leaves no partial lists behind.
    EXPECT_TRUE(tag2.get_ifdlists().empty());
    tag2.read_ifdlists(file2.get_reader());  // marked as read: nothing more happens
}

TEST(TiffReader, ExifStyleDirectoryAtAnOffset) {
    packer p{true, {}};
    // The IFD at 8 stores the Exif offset 26, just past its own 18 bytes. The Exif IFD has next 0
    // and is not chained, so _tifffile reads only the first IFD.
    p.header(8).u16(1).entry(tags::ExifIFD, 4, 1, 26).u32(0);
    // UNDEFINED with count 4 keeps its value inline in the entry, so the 0 written here is
    // overwritten below.
    p.u16(1).entry(tags::ExifVersion, 7, 4, 0).u32(0);
    // Put "0230" in the value field of the EXIF entry.
    p.out.replace(26 + 2 + 8, 4, "0230");
    std::istringstream in(p.out);
    _tifffile file(in);
    // The Exif directory is reached by seeking the reader to the offset stored in ExifIFD and
    // building an _ifd there.
    file.get_reader()->seekg(file.get()[0]->find_uint(tags::ExifIFD));
    _ifd exif(file.get_reader());
    EXPECT_EQ(exif[tags::ExifVersion].get_undefined(), "0230");
}

}  // namespace
