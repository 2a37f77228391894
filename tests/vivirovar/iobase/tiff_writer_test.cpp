/*
 * Tests the TIFF writer by building IFDs of tags in memory, saving them through a _writer into a
 * string stream, and then comparing the exact bytes or reading the result back with _tifffile. The
 * cases cover a header-only file, where each value type is placed (inline or in a value block),
 * strips held in memory against strips streamed band by band, how errors from a band or from the
 * stream reach the caller, pseudo tags that give an empty IFD, linked sub-IFD lists, the 32-bit
 * offset limit, and progress reports. Layouts are checked at fixed offsets: an 8-byte header, a
 * 2-byte entry count, 12-byte entries and a 4-byte next-IFD field.
 */
#include "vivirovar/iobase/wtifffile.h"

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tiff_test_support.h"
#include "vivirovar/iobase/tifffile.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov::io::tiff;
using namespace vov::io::basic_types;
using namespace tiff_test;
using T = _tagbase;

// Returns every byte the save produced in the given byte order.
std::string save(_wtifffile& file, _endian_type order) {
    std::stringstream out;
    _writer w(out, order);
    file.save(w);
    return out.str();
}

// Formats each byte as two hex digits and a space, so a failed comparison shows readable bytes;
// for example, "II" becomes "49 49 ".
std::string hex(const std::string& s) {
    std::string h;
    char buf[4];
    for (unsigned char c : s) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        h += buf;
    }
    return h;
}

TEST(TiffWriter, EmptyFileIsTheHeader) {
    _wtifffile file;
    // With no IFD, the first-IFD offset in the header is 0, so the whole file is the 8-byte
    // header.
    EXPECT_EQ(hex(save(file, ENDIAN_LITTLE)), hex(bytes({0x49, 0x49, 0x2A, 0, 0, 0, 0, 0})));
    _wtifffile file_be;
    EXPECT_EQ(hex(save(file_be, ENDIAN_BIG)), hex(bytes({0x4D, 0x4D, 0, 0x2A, 0, 0, 0, 0})));
}

TEST(TiffWriter, OneShortTagByteForByte) {
    struct Case {
        _endian_type order;
        std::string expected;
    };
    // Each expected file is 26 bytes: the header pointing to offset 8, a count of 1, one SHORT
    // entry with id 0x0103 and count 1 whose value 1 sits in the first two bytes of the value
    // field, and a next-IFD field of 0.
    const Case cases[] = {
        {ENDIAN_LITTLE, bytes({0x49, 0x49, 0x2A, 0x00, 0x08, 0x00, 0x00, 0x00, 0x01, 0x00, 0x03, 0x01, 0x03,
                               0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})},
        {ENDIAN_BIG, bytes({0x4D, 0x4D, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x08, 0x00, 0x01, 0x01, 0x03, 0x00,
                            0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        _wtifffile file;
        auto* ifd = new _ifd;
        file.get().push_back(ifd);
        ifd->_add(uint_tag(tags::Compression, T::SHORT, {1}));
        EXPECT_EQ(hex(save(file, c.order)), hex(c.expected));
    }
}

// The bytes of a one-tag file after the 8-byte header and the 2-byte count:
// the entry, the next-IFD field and the value block.
struct Layout {
    std::string entry, next, block;
};

Layout one_tag(T* tag) {
    _wtifffile file;
    auto* ifd = new _ifd;
    file.get().push_back(ifd);
    ifd->_add(tag);
    const std::string s = save(file, ENDIAN_LITTLE);
    // With one entry, the entry sits at 10 to 22, the next field at 22 to 26, and anything from 26
    // on is the value block.
    return {s.substr(10, 12), s.substr(22, 4), s.substr(26)};
}

TEST(TiffWriter, ValuesInlineAndInBlocks) {
    auto* abc = new _tag_string(tags::ImageDescription, T::ASCII);
    abc->get_string() = {"abc"};
    auto* abcd = new _tag_string(tags::ImageDescription, T::ASCII);
    abcd->get_string() = {"abcd"};
    auto* res = new _tag_rational(tags::XResolution, T::RATIONAL);
    res->get_rational() = {T::_rational(72, 1)};
    auto* srat = new _tag_rational(37377, T::SRATIONAL);
    srat->get_rational() = {T::_rational(-1, 3, 4)};
    auto* flt = new _tag_double(50000, T::FLOAT);
    flt->get_double() = {0.1};
    auto* dbl = new _tag_double(50001, T::DOUBLE);
    dbl->get_double() = {-2.5};
    auto* sb = new _tag_int(50002, T::SBYTE);
    sb->get_signed() = {-1, 2};
    auto* ss = new _tag_int(50003, T::SSHORT);
    ss->get_signed() = {-2};
    auto* und = new _tag_undefined(50004, T::UNDEFINED);
    und->get_undefined() = bytes({1, 2, 3, 4, 5});
    auto* empty = new _tag_uint(50005, T::LONG);
    auto* bytes3 = uint_tag(50006, T::BYTE, {0x101, 2, 3});

    float f01 = 0.1f;
    std::string f01_bytes(4, '\0');
    std::memcpy(f01_bytes.data(), &f01, 4);  // the host is little-endian, as the file

    struct Case {
        const char* name;
        T* tag;
        Layout expected;
    };
    const std::string zero4 = bytes({0, 0, 0, 0});
    const std::string at26 = bytes({26, 0, 0, 0});
    // A value of up to 4 bytes sits left-justified in the value field; a larger one goes to the
    // block at 26, padded with zeros to a multiple of 4, and the field holds 26. For example,
    // "abc" plus its NUL is 4 bytes and stays inline, while "abcd" plus its NUL is 5 bytes and
    // fills an 8-byte block. _rational(-1, 3, 4) is stored as -3 over 4. An empty tag has count 0
    // and a zero field, and the BYTE value 0x101 keeps only its low byte, 1.
    const Case cases[] = {
        {"ascii inline", abc, {bytes({0x0E, 1, 2, 0, 4, 0, 0, 0}) + "abc" + bytes({0}), zero4, ""}},
        {"ascii block", abcd, {bytes({0x0E, 1, 2, 0, 5, 0, 0, 0}) + at26, zero4, "abcd" + bytes({0, 0, 0, 0})}},
        {"rational", res, {bytes({0x1A, 1, 5, 0, 1, 0, 0, 0}) + at26, zero4, bytes({72, 0, 0, 0, 1, 0, 0, 0})}},
        {"srational", srat,
         {bytes({0x01, 0x92, 10, 0, 1, 0, 0, 0}) + at26, zero4, bytes({0xFD, 0xFF, 0xFF, 0xFF, 4, 0, 0, 0})}},
        {"float", flt, {bytes({0x50, 0xC3, 11, 0, 1, 0, 0, 0}) + f01_bytes, zero4, ""}},
        {"double", dbl, {bytes({0x51, 0xC3, 12, 0, 1, 0, 0, 0}) + at26, zero4, bytes({0, 0, 0, 0, 0, 0, 4, 0xC0})}},
        {"sbyte", sb, {bytes({0x52, 0xC3, 6, 0, 2, 0, 0, 0, 0xFF, 2, 0, 0}), zero4, ""}},
        {"sshort", ss, {bytes({0x53, 0xC3, 8, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0, 0}), zero4, ""}},
        {"undefined", und, {bytes({0x54, 0xC3, 7, 0, 5, 0, 0, 0}) + at26, zero4, bytes({1, 2, 3, 4, 5, 0, 0, 0})}},
        {"no values", empty, {bytes({0x55, 0xC3, 4, 0, 0, 0, 0, 0}) + zero4, zero4, ""}},
        {"bytes keep low bits", bytes3, {bytes({0x56, 0xC3, 1, 0, 3, 0, 0, 0, 1, 2, 3, 0}), zero4, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Layout got = one_tag(c.tag);
        EXPECT_EQ(hex(got.entry), hex(c.expected.entry));
        EXPECT_EQ(hex(got.next), hex(c.expected.next));
        EXPECT_EQ(hex(got.block), hex(c.expected.block));
    }
}

TEST(TiffWriter, StripsChainsAndOrder) {
    _wtifffile file;
    auto* first = new _ifd;
    auto* second = new _ifd;
    file.get().push_back(first);
    file.get().push_back(second);
    // Added out of id order.
    first->_add(uint_tag(tags::ImageLength, T::LONG, {1}));
    // The StripOffsets and StripByteCounts tags start empty; the striped data tag below fills them
    // as it saves, which the read-back checks as 62, 70 and 5, 3.
    auto* offsets = add(*first, new _tag_uint(tags::StripOffsets, T::LONG));
    auto* counts = add(*first, new _tag_uint(tags::StripByteCounts, T::LONG));
    auto* strips = add(*first, new _tag_striped_data(*offsets, *counts));
    strips->get_string() = {"12345", "678"};
    first->_add(uint_tag(tags::ImageWidth, T::LONG, {5}));
    second->_add(uint_tag(tags::ImageWidth, T::SHORT, {9}));

    const std::string s = save(file, ENDIAN_LITTLE);
    // First IFD: 4 entries at 8 (54 bytes), strips at 62 (padded to 8 bytes)
    // and 70 (4 bytes), then the 8-byte value blocks of StripOffsets and StripByteCounts at 74 and
    // 82; the second IFD at 90.
    std::istringstream in(s);
    _tifffile back(in);
    ASSERT_EQ(back.get().size(), 2u);
    const _ifd& a = *back.get()[0];
    std::vector<unsigned> ids;
    // Iterating the read IFD yields tag ids in ascending order, even though the tags were added
    // out of order.
    for (const auto& e : *a) ids.push_back(e.first);
    EXPECT_EQ(ids, (std::vector<unsigned>{tags::ImageWidth, tags::ImageLength, tags::StripOffsets,
                                         tags::StripByteCounts}));
    EXPECT_EQ(a[tags::StripOffsets].get_unsigned(), (std::vector<unsigned>{62, 70}));
    EXPECT_EQ(a[tags::StripByteCounts].get_unsigned(), (std::vector<unsigned>{5, 3}));
    EXPECT_EQ(s.substr(62, 8), "12345" + bytes({0, 0, 0}));
    EXPECT_EQ(s.substr(70, 4), "678" + bytes({0}));
    // Entries in ascending id order in the file itself.
    EXPECT_EQ(hex(s.substr(10, 2)), "00 01 ");
    EXPECT_EQ(hex(s.substr(22, 2)), "01 01 ");
    // The first IFD's next field holds the second's position; the second's is 0.
    const unsigned next = unsigned((unsigned char)s[8 + 2 + 48]) | unsigned((unsigned char)s[8 + 2 + 49]) << 8;
    EXPECT_EQ(next, 90u);  // after strips (74) and the two 8-byte blocks
    EXPECT_EQ(back.get()[1]->find_uint(tags::ImageWidth), 9u);
    // The second IFD has one entry, so its next field is at 90 + 2 + 12 = 104 and holds 0, and the
    // file ends 18 bytes after 90.
    EXPECT_EQ(s.substr(90 + 14, 4), bytes({0, 0, 0, 0}));
    EXPECT_EQ(s.size(), 90u + 18u);

    // Reads the strips back through the offsets and counts of the read IFD; the padding bytes are
    // not part of the strings.
    _tag_striped_data data(back.get_reader(), a);
    EXPECT_EQ(data.get_string(), (std::vector<std::string>{"12345", "678"}));
}

// Strips made band by band during the save come out exactly as the same
// strips held in memory: every strip length modulo 4 (the padding), bands
// that divide the strips and bands that leave a short last one.
TEST(TiffWriter, StreamedStripsMatchHeldStrips) {
    // Strip k holds its length in bytes of value 'a' + k; padding is left
    // alone, as a source must.
    struct source : _strip_band_source_itf {
        unsigned length, band;
        std::vector<unsigned> asked;  // the first strip of each band
        source(unsigned length, unsigned band) : length(length), band(band) {}
        unsigned band_strips() const override { return band; }
        void fill(unsigned first, unsigned n, unsigned char* out) override {
            asked.push_back(first);
            // Strips lie in the buffer at a stride of the length rounded up to a multiple of 4;
            // for example, length 5 gives a stride of 8. The memset writes only the length bytes
            // of each strip.
            const unsigned stride = (length + 3) & ~3u;
            for (unsigned k = 0; k < n; ++k) std::memset(out + k * stride, 'a' + int(first + k), length);
        }
    };
    // An IFD with the strips, an inline tag before them and a second IFD
    // after them, so that every offset depends on the strips' place.
    const auto file_with = [](_wtifffile& file, auto make_strips) {
        auto* ifd = new _ifd;
        file.get().push_back(ifd);
        ifd->_add(uint_tag(tags::ImageWidth, T::LONG, {3}));
        auto* offsets = add(*ifd, new _tag_uint(tags::StripOffsets, T::LONG));
        auto* counts = add(*ifd, new _tag_uint(tags::StripByteCounts, T::LONG));
        ifd->_add(make_strips(*offsets, *counts));
        auto* second = new _ifd;
        file.get().push_back(second);
        second->_add(uint_tag(tags::ImageWidth, T::SHORT, {9}));
    };
    constexpr unsigned kStrips = 7;
    for (const unsigned length : {1u, 2u, 3u, 4u, 5u, 8u})
        for (const unsigned band : {1u, 3u, 7u, 50u})
            for (const _endian_type order : {ENDIAN_LITTLE, ENDIAN_BIG}) {
                SCOPED_TRACE(testing::Message() << "length " << length << ", band " << band << ", order " << order);
                _wtifffile held;
                file_with(held, [&](_tag_uint& offsets, _tag_uint& counts) {
                    auto* strips = new _tag_striped_data(offsets, counts);
                    for (unsigned k = 0; k < kStrips; ++k)
                        strips->get_string().push_back(std::string(length, char('a' + k)));
                    return strips;
                });
                source src(length, band);
                _wtifffile streamed;
                file_with(streamed, [&](_tag_uint& offsets, _tag_uint& counts) {
                    // Here the same seven strips come from src on demand: kStrips strips of length
                    // bytes each.
                    return new _tag_striped_data(offsets, counts, kStrips, length, src);
                });
                EXPECT_EQ(hex(save(streamed, order)), hex(save(held, order)));
                std::vector<unsigned> starts;
                // One fill is expected per band, starting at multiples of band; for example, band
                // 3 over 7 strips gives 0, 3, 6 with a short last band, and band 50 gives only 0.
                for (unsigned first = 0; first < kStrips; first += band) starts.push_back(first);
                EXPECT_EQ(src.asked, starts);
            }
}

// A band is filled while the one before goes out: a band that fails, or a
// write that fails while the next band is being filled, fails the save
// once that fill is over, with the error that came first.
TEST(TiffWriter, AFailingBandOrWriteFailsTheSave) {
    struct band_failed {};
    struct source : _strip_band_source_itf {
        std::ostream* stream = nullptr;
        int failing_band = -1;   // throws band_failed when asked for it
        bool spoil_stream = false;  // the stream fails before band 0 goes out
        int filled = 0;
        unsigned band_strips() const override { return 2; }
        void fill(unsigned first, unsigned n, unsigned char* out) override {
            // Bands are two strips wide, so first / 2 is the band's index.
            if (int(first / 2) == failing_band) throw band_failed{};
            // n strips of 8 bytes each, with no padding because 8 is already a multiple of 4.
            std::memset(out, 'x', std::size_t(n) * 8);
            if (first == 0 && spoil_stream) stream->setstate(std::ios::badbit);
            ++filled;
        }
    };
    // Eight strips of eight bytes, made by src two at a time.
    const auto striped_file = [](_wtifffile& file, source& src) {
        auto* ifd = new _ifd;
        file.get().push_back(ifd);
        auto* offsets = add(*ifd, new _tag_uint(tags::StripOffsets, T::LONG));
        auto* counts = add(*ifd, new _tag_uint(tags::StripByteCounts, T::LONG));
        ifd->_add(new _tag_striped_data(*offsets, *counts, 8, 8, src));
    };
    // Eight strips in bands of two give bands 0 to 3. Each band before the failing one is filled
    // once and none after, so filled equals failing_band.
    for (const int failing_band : {0, 1, 3}) {
        SCOPED_TRACE(failing_band);
        source src;
        src.failing_band = failing_band;
        _wtifffile file;
        striped_file(file, src);
        EXPECT_THROW(save(file, ENDIAN_LITTLE), band_failed);
        EXPECT_EQ(src.filled, failing_band);
    }
    source src;
    // The stream turns bad while band 0 is being filled, so the write of band 0 fails; the failure
    // must come out as _brxerror_runtime.
    src.spoil_stream = true;
    _wtifffile file;
    striped_file(file, src);
    std::stringstream out;
    src.stream = &out;
    _writer w(out, ENDIAN_LITTLE);
    EXPECT_THROW(file.save(w), vov::_brxerror_runtime);
    // Band 1 may still be filled while band 0 is going out, but no band after that.
    EXPECT_LE(src.filled, 2);  // no band after the failed write is asked for
}

// The IFD holds only a striped data tag whose offset and count holders are outside it, so no entry
// is written. The big-endian count at 8 reads 00 00, and reading the file back refuses it.
TEST(TiffWriter, OnlyPseudoTagsGiveACountOfZeroThatReadingRefuses) {
    _wtifffile file;
    auto* ifd = new _ifd;
    file.get().push_back(ifd);
    _tag_uint holder(tags::StripOffsets, T::LONG), counts(tags::StripByteCounts, T::LONG);  // not in the IFD
    add(*ifd, new _tag_striped_data(holder, counts))->get_string() = {"ab"};
    const std::string s = save(file, ENDIAN_BIG);
    EXPECT_EQ(hex(s.substr(8, 2)), "00 00 ");
    std::istringstream in(s);
    try {
        _tifffile back(in);
        ADD_FAILURE() << "read";
    } catch (const vov::_brxerror_runtime& e) {
        EXPECT_STREQ(e.what(), "Wrong TIFF IFD (tag count == 0)");
    }
}

TEST(TiffWriter, SubIfdListsAreLinkedThroughTheirHolder) {
    _wtifffile file;
    auto* ifd = new _ifd;
    file.get().push_back(ifd);
    auto* holder = add(*ifd, new _tag_uint(tags::IFDOffset, T::LONG));
    auto* lists = add(*ifd, new _tag_ifds(*holder));
    for (unsigned k = 0; k < 3; ++k) {
        auto* list = new _ifdlist;
        lists->get_ifdlists().push_back(list);
        if (k == 1) continue;  // an empty list
        for (unsigned j = 0; j < 2; ++j) {
            auto* sub = new _ifd;
            list->push_back(sub);
            sub->_add(uint_tag(1000, T::LONG, {k * 10 + j}));
        }
    }
    for (_endian_type order : {ENDIAN_LITTLE, ENDIAN_BIG}) {
        SCOPED_TRACE(order);
        // Empties the holder before each save; the read-back checks that the save gives it one
        // offset per list, with 0 for the empty list.
        holder->get_unsigned().clear();
        const std::string s = save(file, order);
        std::istringstream in(s);
        _tifffile back(in);
        ASSERT_EQ(back.get().size(), 1u);
        _tagbase& h = back.get()[0]->find_tag(tags::IFDOffset);
        ASSERT_EQ(h.get_unsigned().size(), 3u);
        EXPECT_EQ(h.get_unsigned()[1], 0u);
        // Follows the offsets in the holder through the reader to rebuild the three lists.
        h.read_ifdlists(back.get_reader());
        const auto& read = h.get_ifdlists();
        ASSERT_EQ(read.size(), 3u);
        EXPECT_TRUE(read[1]->empty());
        for (unsigned k : {0u, 2u}) {
            ASSERT_EQ(read[k]->size(), 2u);
            for (unsigned j = 0; j < 2; ++j) EXPECT_EQ((*read[k])[j]->find_uint(1000), k * 10 + j);
        }
    }
}

TEST(TiffWriter, RefusesOffsetsBeyond32Bits) {
    // A reservation that would pass 0xFFFFFFFF fails before a byte is written.
    {
        std::stringstream out;
        _writer_le w(out);
        // A layout starting at 0xFFFFFFF0 leaves 16 bytes below the limit, but a two-entry IFD
        // needs 2 + 24 + 4 = 30 bytes.
        _tifflayout layout(0xFFFFFFF0u);
        _ifd ifd;
        ifd._add(uint_tag(tags::ImageWidth, T::LONG, {1}));
        ifd._add(uint_tag(tags::ImageLength, T::LONG, {1}));
        _offset_record_uint32 record(0);
        EXPECT_THROW(ifd.save(w, layout, record, vov::g_task_controller_dummy), vov::_brxerror_runtime);
        EXPECT_EQ(out.str().size(), 0u);
    }
    // A strip that does not fit below 4 GiB.
    {
        std::stringstream out;
        _writer_le w(out);
        // 0xFFFFFF00 leaves 256 bytes below 4 GiB, too few for a 512-byte strip; the offsets tag
        // must stay empty.
        _tifflayout layout(0xFFFFFF00u);
        _tag_uint offsets(tags::StripOffsets, T::LONG), counts(tags::StripByteCounts, T::LONG);
        _tag_striped_data strips(offsets, counts);
        strips.get_string().push_back(std::string(512, 'x'));
        try {
            strips._save_data(w, layout, vov::g_task_controller_dummy);
            ADD_FAILURE() << "saved";
        } catch (const vov::_brxerror_runtime& e) {
            EXPECT_STREQ(e.what(), "TIFF file too large (offsets beyond 4 GiB)");
        }
        EXPECT_EQ(out.str().size(), 0u);
        EXPECT_TRUE(offsets.get_unsigned().empty());
    }
    // A file whose stream starts beyond 4 GiB is refused; just below the
    // limit the same file is written.
    struct Start {
        unsigned long long offset;
        bool fits;
    };
    // 0x100000000 is the first offset past 32 bits; 0xFFFFFF00 leaves 256 bytes, enough for the
    // header and an 18-byte one-entry IFD.
    for (const Start start : {Start{0x100000000ull, false}, Start{0xFFFFFF00ull, true}}) {
        SCOPED_TRACE(start.offset);
        far_buffer buffer(start.offset);
        std::ostream out(&buffer);
        _writer_be w(out);
        _wtifffile file;
        auto* ifd = new _ifd;
        file.get().push_back(ifd);
        ifd->_add(uint_tag(tags::ImageWidth, T::LONG, {1}));
        if (start.fits)
            EXPECT_NO_THROW(file.save(w));
        else
            EXPECT_THROW(file.save(w), vov::_brxerror_runtime);
    }
}

// Reports progress and counts the reports.
class recording_controller : public vov::_task_controller {
public:
    // Fails the test if progress ever falls, allowing a tolerance of 1e-6, or goes beyond 1.
    void report_progress(float p) override {
        EXPECT_GE(p, last - 1e-6f);
        EXPECT_LE(p, 1.0f + 1e-6f);
        last = p;
        ++reports;
    }
    float last = 0;
    int reports = 0;
};

TEST(TiffWriter, ProgressRisesToTheEnd) {
    _wtifffile file;
    for (int k = 0; k < 3; ++k) {
        auto* ifd = new _ifd;
        file.get().push_back(ifd);
        auto* offsets = add(*ifd, new _tag_uint(tags::StripOffsets, T::LONG));
        auto* counts = add(*ifd, new _tag_uint(tags::StripByteCounts, T::LONG));
        // Three IFDs of three one-byte strips each give several strips to report progress on.
        add(*ifd, new _tag_striped_data(*offsets, *counts))->get_string() = {"a", "b", "c"};
        ifd->_add(uint_tag(tags::ImageWidth, T::SHORT, {1}));
    }
    std::stringstream out;
    _writer_le w(out);
    recording_controller progress;
    file.save(w, progress);
    EXPECT_GT(progress.reports, 0);
    // The last report must reach 1 once the save is complete.
    EXPECT_NEAR(progress.last, 1.0f, 1e-5f);
}

}  // namespace
