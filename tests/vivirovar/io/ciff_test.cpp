// The CIFF container reader and the CRW metadata block, over containers
// built in memory.

#include <bit>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <typeinfo>

#include <gtest/gtest.h>

#include "support/ciff_builder.h"
#include "support/error_text.h"
#include "vivirovar/io/common_ciff.h"
#include "vivirovar/io/crw_meta.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/meta/meta_adapter_int.h"
#include "vivirovar/meta/meta_adapter_string.h"

namespace {

using namespace vov_test::ciff;
using vov::image::_meta_collection;
namespace ciff = vov::io::ciff;

// Builds the reader over the bytes at offset 0 and returns the text of what it throws; a container
// that reads through gives "no error", which the depth check at the end of the first test relies
// on.
std::string read_error(const std::string& bytes) {
    return vov_test::what_of([&] {
        std::istringstream in(bytes);
        ciff::_cifffile file(in, 0);
    });
}

// Parses a whole container from memory into the CRW metadata block; errors from the reader reach
// the caller, as FileTypesAndShortRecords checks.
_meta_collection crw(const std::string& bytes) {
    std::istringstream in(bytes);
    return vov::io::crw::read_meta(in);
}

// Looks the tag up by name with at() and reads it through the string adapter; number and integer
// below do the same with the float and int adapters.
std::string text(const _meta_collection& block, const char* name) {
    return vov::image::_meta_tag_read_string::get(block.at(name));
}
float number(const _meta_collection& block, const char* name) {
    return vov::image::_meta_tag_read_float::get(block.at(name));
}
int integer(const _meta_collection& block, const char* name) {
    return vov::image::_meta_tag_read_int::get(block.at(name));
}

// A heap holding itself: a nested heap record over the whole parent.
std::string self_nested() {
    // data: nothing; table at 0: one record, heap type 0x2800, size = the
    // heap's own size (16), offset 0.
    return container("CCDR", le(1, 2) + le(0x2800, 2) + le(16, 4) + le(0, 4) + le(0, 4));
}

// Two nested heaps over the same bytes, each more than half of the root.
std::string shared_heaps() {
    // The inner heap is 30 data bytes, an empty table at offset 30 (count 0) and the 4-byte table
    // offset 30: 36 bytes in all.
    const std::string inner = std::string(30, '\0') + le(0, 2) + le(30, 4);
    // The root then adds a table at 36 with two nested-heap records, types 0x2804 and 0x2805, each
    // of size 36 at offset 0, and the trailing offset 36: 62 bytes, so each record covers 36 of
    // them, more than the 31 that half would be.
    return inner + le(2, 2) + le(0x2804, 2) + le(36, 4) + le(0, 4) + le(0x2805, 2) + le(36, 4) +
           le(0, 4) + le(36, 4);
}

// Heaps nested deeper than the reader allows.
std::string deeply_nested(int depth) {
    // Starts from an empty heap and wraps it depth times in a 0x2804 record, so the innermost heap
    // sits depth levels below the root.
    std::string h = heap({});
    for (int i = 0; i < depth; ++i) h = heap({record(0x2804, h)});
    return container("CCDR", h);
}

TEST(CiffContainer, MalformedContainersGiveTheirTexts) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* expected;
    };
    // A heap with one record holding ascii("x") is the base that three of the cases below each
    // corrupt in one byte.
    const std::string ok_heap = heap({record(0x0805, ascii("x"))});
    std::string past_end = container("CCDR", ok_heap);
    // The record's 10 bytes sit just before the 4-byte table offset, and its offset field starts 6
    // bytes into them, after the 2-byte type and the 4-byte size.
    past_end[past_end.size() - 4 - 10 + 6] = 17;  // the record's offset, beyond the heap
    std::string bad_table = container("CCDR", ok_heap);
    // The first of the trailing four bytes, which hold the table offset, becomes 100, far past the
    // end of a heap this small.
    bad_table[bad_table.size() - 4] = 100;
    std::string long_table = container("CCDR", ok_heap);
    // The 26-byte header puts the root heap at byte 26, and the 2 data bytes of "x" put its
    // table's count at 28; 40 records of 10 bytes each would need 400 bytes that the heap does not
    // have.
    long_table[26 + 2] = 40;  // the record count
    // Each case is a small change that reaches one check: 25 bytes are one short of the 26-byte
    // header, a declared header length of 25 is below it, a 2-byte heap cannot hold its own table
    // offset, and ImageSpec and SR_Exposure get one byte fewer than their seven and three 4-byte
    // fields.
    const Case cases[] = {
        {"empty", "", "File too short to be CIFF file"},
        {"25 bytes", std::string(25, 'I'), "File too short to be CIFF file"},
        {"jpeg", std::string("\xFF\xD8\xFF\xE0") + std::string(40, '\0'), "Bad CIFF header"},
        {"short header length", "II" + le(25, 4) + "HEAP" + std::string(30, '\0'),
         "Bad CIFF length at header"},
        {"tiff", "II*" + std::string(1, '\0') + le(8, 4) + std::string(40, '\0'),
         "CIFF file is shorter than header"},
        {"header past the end", "II" + le(1000, 4) + "HEAP" + std::string(30, '\0'),
         "CIFF file is shorter than header"},
        {"no signature", "II" + le(26, 4) + "PAEH" + std::string(30, '\0'),
         "Expected HEAP signature in CIFF file"},
        {"table offset", bad_table, "Bad CIFF table offset"},
        {"heap of 2 bytes", container("CCDR", "ab"), "Bad CIFF table offset"},
        {"table too long", long_table, "Too long CIFF table"},
        {"record past its heap", past_end, "Inconsistent offset/length in CIFF tag"},
        {"heap inside itself", self_nested(), "Inconsistent offset/length in CIFF tag"},
        {"records sharing a heap",
         container("CCDR", shared_heaps()),
         "Inconsistent offset/length in CIFF tag"},
        {"nesting too deep", deeply_nested(ciff::G_CIFF_MAX_DEPTH + 1), "Too deeply nested CIFF heaps"},
        {"short RecordID", container("CCDR", heap({record(0x1804, le(1, 4))})),
         "Invild size of CIFF RecordID tag"},
        {"short BodyID", container("CCDR", heap({record(0x180B, le(1, 4))})),
         "Invild size of CIFF Body_ID tag"},
        {"short ImageSpec", container("CCDR", heap({record(0x1810, std::string(27, '\0'))})),
         "Invild size of CIFF ImageSpec tag"},
        {"short SR_Exposure", container("CCDR", heap({record(0x1818, std::string(11, '\0'))})),
         "Invild size of CIFF SR_Exposure tag"},
    };
    // SCOPED_TRACE names the failing case, since every case is checked by the same line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_error(c.bytes), c.expected);
    }
    // Exactly the maximum depth still reads, so together with the case above the limit is pinned
    // from both sides.
    EXPECT_EQ(read_error(deeply_nested(ciff::G_CIFF_MAX_DEPTH)), "no error");
}

TEST(CiffContainer, ReadsRecordsInBothByteOrders) {
    // Every field is written with le(..., big), so the same values must come out of an II and an
    // MM container.
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "MM" : "II");
        // The seven 4-byte fields of ImageSpec in order; 0x3F800000 is the IEEE single-precision
        // bit pattern of 1.0, and 0x0102 puts its low byte in color_bw[0] and its next byte in
        // color_bw[1] whatever the byte order.
        const std::string spec = le(3000, 4, big) + le(2000, 4, big) + le(0x3F800000, 4, big) +
                                 le(90, 4, big) + le(12, 4, big) + le(36, 4, big) +
                                 le(0x0102, 4, big);
        // Two 0x0805 records share a code; the lookup below expects the later one's text.
        const std::string root = heap(
            {record(0x1810, spec), inline_record(0x1804, le(77, 4, big)),
             record(0x1000 | 0x0003, words({1, 2, 3}, big)), {0x8806, std::string(8, 's'), true},
             record(0x0805, ascii("first")), record(0x0805, ascii("second"))},
            big);
        std::istringstream in(container("TIFP", root, big));
        ciff::_cifffile file(in, 0);
        EXPECT_EQ(file.file_type(), "TIFP");
        EXPECT_EQ(file.version1(), 1);
        EXPECT_EQ(file.version2(), 2);
        const auto& r = file.get_root();
        // dynamic_cast to a reference throws std::bad_cast when the reader made a different record
        // class, so a wrong class fails the test.
        const auto& s = dynamic_cast<const ciff::_tag_ImageSpec&>(*r.find(0x1810)->second);
        EXPECT_EQ(s.width, 3000u);
        EXPECT_EQ(s.height, 2000u);
        EXPECT_EQ(s.pixel_aspect_ratio, 1.0f);
        EXPECT_EQ(s.rotation, 90);
        EXPECT_EQ(s.color_bw[0], 2);
        EXPECT_EQ(s.color_bw[1], 1);
        // The RecordID value comes through from the record built with inline_record as well.
        EXPECT_EQ(dynamic_cast<const ciff::_tag_RecordID&>(*r.find(0x1804)->second).value, 77u);
        EXPECT_EQ(dynamic_cast<const ciff::_tag_word&>(*r.find(0x1003)->second).values,
                  (std::vector<unsigned short>{1, 2, 3}));
        // Of the two 0x0805 records, find gives the text of the second.
        EXPECT_EQ(dynamic_cast<const ciff::_tag_ascii&>(*r.find(0x0805)->second).text, "second");
        // The 0x8806 record is not found under its code without the top bits.
        EXPECT_EQ(r.find(0x0806), r.end());  // storage kind 2
    }
}

// The one value of a single-value record.
template <class T>
auto value_of(const ciff::_tagbase& record) {
    // dynamic_cast to a reference throws std::bad_cast if the record is of another class, so the
    // check fails rather than reading a wrong field.
    return dynamic_cast<const T&>(record).value;
}

// Every record class reads its fields from the start of its data, in the
// file's byte order.
TEST(CiffContainer, ReadsTheFieldsOfEveryRecordClass) {
    // Seven distinct dwords make 28 bytes, enough for every record class here; 0xC0000001 has its
    // top bit set, so it also shows that time_zone is read as signed.
    const std::uint32_t dw[] = {0x40490FDB, 0xC0000001, 0x3F8000FF, 0x00000BB8, 0x0000005A,
                                0x0000000C, 0x00010203};
    // Floats are compared as their bit patterns, so the check is exact and does not depend on what
    // the patterns mean as numbers.
    const auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "MM" : "II");
        std::string data;
        for (auto v : dw) data += le(v, 4, big);
        // The first 16-bit word in file order: the high half of dw[0] when big-endian, its low
        // half otherwise; for 0x40490FDB that is 0x4049 or 0x0FDB.
        const std::uint16_t word0 = big ? dw[0] >> 16 : dw[0] & 0xFFFF;
        struct Case {
            std::uint16_t code;
            std::function<void(const ciff::_tagbase&)> check;
        };
        const Case cases[] = {
            {0x0001, [&](auto& r) {
                 const auto& v = dynamic_cast<const ciff::_tag_byte&>(r).values;
                 EXPECT_EQ(std::string(v.begin(), v.end()), data);
             }},
            {0x1820, [&](auto& r) {
                 // _tag_dword takes all seven dwords, so its value count follows from the 28-byte
                 // size.
                 EXPECT_EQ(dynamic_cast<const ciff::_tag_dword&>(r).values,
                           std::vector<std::uint32_t>(std::begin(dw), std::end(dw)));
             }},
            {0x100A, [&](auto& r) { EXPECT_EQ(value_of<ciff::_tag_TargetImageType>(r), word0); }},
            {0x1010, [&](auto& r) { EXPECT_EQ(value_of<ciff::_tag_SR_ReleaseMethod>(r), word0); }},
            {0x1011, [&](auto& r) { EXPECT_EQ(value_of<ciff::_tag_SR_ReleaseTiming>(r), word0); }},
            {0x101C, [&](auto& r) { EXPECT_EQ(value_of<ciff::_tag_BodySensitivity>(r), word0); }},
            {0x1803, [&](auto& r) {
                 const auto& f = dynamic_cast<const ciff::_tag_ImageFormat&>(r);
                 // format_high and format_low are the halves of one 32-bit value rather than the
                 // first two words in file order, so they match in both orders.
                 EXPECT_EQ(f.format_high, dw[0] >> 16);
                 EXPECT_EQ(f.format_low, dw[0] & 0xFFFF);
                 EXPECT_EQ(bits(f.target_compression_ratio), dw[1]);
             }},
            {0x1804, [&](auto& r) { EXPECT_EQ(value_of<ciff::_tag_RecordID>(r), dw[0]); }},
            {0x1806, [&](auto& r) { EXPECT_EQ(value_of<ciff::_tag_SelfTimerTime>(r), dw[0]); }},
            {0x1807, [&](auto& r) {
                 EXPECT_EQ(bits(value_of<ciff::_tag_SR_TargetDistanceSetting>(r)), dw[0]);
             }},
            {0x180B, [&](auto& r) { EXPECT_EQ(value_of<ciff::_tag_BodyID>(r), dw[0]); }},
            {0x180E, [&](auto& r) {
                 const auto& t = dynamic_cast<const ciff::_tag_CapturedTime&>(r);
                 EXPECT_EQ(t.time_count, dw[0]);
                 // The cast makes the expected value negative, since dw[1] has its top bit set.
                 EXPECT_EQ(t.time_zone, std::int32_t(dw[1]));
                 EXPECT_EQ(t.time_zone_info, dw[2]);
             }},
            {0x1813, [&](auto& r) {
                 const auto& e = dynamic_cast<const ciff::_tag_SR_EF&>(r);
                 EXPECT_EQ(e.values[0], dw[0]);
                 EXPECT_EQ(e.values[1], dw[1]);
             }},
            {0x1814, [&](auto& r) { EXPECT_EQ(bits(value_of<ciff::_tag_MI_EV>(r)), dw[0]); }},
            {0x1817, [&](auto& r) { EXPECT_EQ(value_of<ciff::_tag_SerialNumber>(r), dw[0]); }},
            {0x1818, [&](auto& r) {
                 const auto& e = dynamic_cast<const ciff::_tag_SR_Exposure&>(r);
                 // The index is streamed into the failure message to say which of the three floats
                 // differed.
                 for (int i = 0; i < 3; ++i) EXPECT_EQ(bits(e.values[i]), dw[i]) << i;
             }},
        };
        std::vector<_record> records;
        // Every code gets the same 28 bytes, so each class must read from offset 0 and ignore what
        // lies beyond its fields.
        for (const auto& c : cases) records.push_back(record(c.code, data));
        std::istringstream in(container("TIFP", heap(records, big), big));
        ciff::_cifffile file(in, 0);
        const auto& root = file.get_root();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.code);
            const auto it = root.find(c.code);
            ASSERT_NE(it, root.end());
            // The record keeps the full length of its data even when its fields use fewer bytes.
            EXPECT_EQ(it->second->size(), data.size());
            c.check(*it->second);
        }
    }
}

// The image-properties heap of a CCDR file.
std::string ccdr(const std::vector<_record>& props) {
    // Nests the given records in a heap under G_CIFF_IMAGE_PROPS inside the root, where the CRW
    // reader looks for them in a CCDR file.
    return container("CCDR", heap({record(ciff::G_CIFF_IMAGE_PROPS, heap(props))}));
}

// Builds the 23-word shot-information data with only words 1, 2, 4, 21 and 22 set; word 21 is
// always 0x0080.
std::string shot_info(std::uint16_t w1, std::uint16_t w2, std::uint16_t w4, std::uint16_t w22) {
    std::vector<std::uint16_t> w(23, 0);
    w[1] = w1;
    w[2] = w2;
    w[4] = w4;
    w[21] = 0x0080;
    w[22] = w22;
    return words(w);
}

// Builds 17 words of camera settings, all zero but the last, which carries the ISO code.
std::string camera_settings(std::uint16_t iso_code) {
    std::vector<std::uint16_t> w(17, 0);
    w[16] = iso_code;
    return words(w);
}

TEST(CrwMeta, ReadsTheCameraValues) {
    // Two NUL-terminated strings in one model-name record: the first becomes Maker and the second
    // Model.
    const std::string camera = heap({record(ciff::G_CIFF_MODEL_NAME, ascii("Acme") + ascii("Box 5")),
                                     record(ciff::G_CIFF_OWNER_NAME, ascii("Kim"))});
    const std::string exif = heap({record(ciff::G_CIFF_SHOT_INFO, shot_info(0, 160, 0x0080, 0x00EC)),
                                   record(ciff::G_CIFF_CAMERA_SETTINGS, camera_settings(0))});
    // The description carries the byte 0xE9, which comes back unchanged in the string read below.
    const _meta_collection block = crw(ccdr(
        {record(ciff::G_CIFF_DESCRIPTION, ascii("Caf\xE9")), record(ciff::G_CIFF_RECORD_ID, le(5, 8)),
         record(ciff::G_CIFF_CAPTURED_TIME, le(1234567, 12)), record(ciff::G_CIFF_CAMERA_SPEC, camera),
         record(ciff::G_CIFF_EXIF_INFO, exif)}));
    EXPECT_EQ(text(block, "Description"), "Caf\xE9");
    EXPECT_EQ(integer(block, "RecordID"), 5);
    EXPECT_EQ(integer(block, "CapturedTime.TimeCount"), 1234567);
    EXPECT_EQ(text(block, "Maker"), "Acme");
    EXPECT_EQ(text(block, "Model"), "Box 5");
    EXPECT_EQ(text(block, "OwnerName"), "Kim");
    EXPECT_FLOAT_EQ(number(block, "TargetAperture"), 4.0f);
    EXPECT_FLOAT_EQ(number(block, "FNumber"), 4.0f);
    EXPECT_FLOAT_EQ(number(block, "TargetExposureTime"), 1.0f);
    // A tolerance of 1e-6 is allowed because the expected value is a power of two with a
    // fractional exponent.
    EXPECT_NEAR(number(block, "ExposureTime"), std::pow(2.0f, -7.3333335f), 1e-6);
    EXPECT_EQ(integer(block, "ISO"), 100);  // automatic factor 100 times base 100
}

TEST(CrwMeta, IsoAndExposureCases) {
    struct Case {
        const char* name;
        std::string settings;  // empty: no camera-settings record
        std::uint16_t w1, w2, w22;
        int iso;  // 0: no "ISO"
        float exposure;
    };
    // Camera-settings code 17 takes precedence over the shot words 64 and 192; with code 0 the
    // shot words 32 and 160 give 200; a 2-word settings record counts as missing; shot words of
    // 0x7FFF leave no ISO at all.
    const Case cases[] = {
        {"code 17 wins", camera_settings(17), 64, 192, 0, 100, 1.0f},
        {"code 20", camera_settings(20), 0, 0, 0, 800, 1.0f},
        {"auto times base", camera_settings(0), 32, 160, 0, 200, 1.0f},
        {"negative EV", "", 0, 160, static_cast<std::uint16_t>(-192), 100, 64.0f},
        {"short settings are absent", words({0, 17}), 0, 0, 0, 3, 1.0f},
        {"overflowing shot words", "", 0x7FFF, 0x7FFF, 0, 0, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case has a shot-information record, so ExposureTime is always expected; camera
        // settings are added only when the case gives them.
        std::vector<_record> exif = {record(ciff::G_CIFF_SHOT_INFO, shot_info(c.w1, c.w2, 0, c.w22))};
        if (!c.settings.empty()) exif.push_back(record(ciff::G_CIFF_CAMERA_SETTINGS, c.settings));
        const _meta_collection block = crw(ccdr({record(ciff::G_CIFF_EXIF_INFO, heap(exif))}));
        // An iso of 0 means the tag must be absent, which is checked with count().
        if (c.iso)
            EXPECT_EQ(integer(block, "ISO"), c.iso);
        else
            EXPECT_EQ(block.count("ISO"), 0u);
        EXPECT_FLOAT_EQ(number(block, "ExposureTime"), c.exposure);
    }
}

TEST(CrwMeta, ModelNameWithoutNulIsTheMaker) {
    // The model-name data has no NUL at all, so the whole text is taken as Maker and Model is left
    // empty.
    const std::string camera = heap({record(ciff::G_CIFF_MODEL_NAME, "AcmeBox")});
    const _meta_collection block = crw(ccdr({record(ciff::G_CIFF_CAMERA_SPEC, camera)}));
    EXPECT_EQ(text(block, "Maker"), "AcmeBox");
    EXPECT_EQ(text(block, "Model"), "");
    // No ISO comes out without any shot-information or camera-settings record.
    EXPECT_EQ(block.count("ISO"), 0u);
}

TEST(CrwMeta, FileTypesAndShortRecords) {
    const std::string props = heap({record(ciff::G_CIFF_DESCRIPTION, ascii("root"))});
    // A TIFP container has its properties directly in the root heap, where the reader finds the
    // description.
    EXPECT_EQ(text(crw(container("TIFP", props)), "Description"), "root");
    // A CCDR container with the properties in the root instead of under the image-properties heap
    // is refused.
    EXPECT_EQ(vov_test::what_of([&] { crw(container("CCDR", props)); }), "Not supported CRW file");
    EXPECT_EQ(vov_test::what_of([&] { crw(container("XXXX", props)); }),
              "Unknown/unsupported CIFF file");
    // A shot-information record too short for its words is taken as absent.
    const std::string exif = heap({record(ciff::G_CIFF_SHOT_INFO, words({1, 2, 3}))});
    // Three words fall short of the 23 the reader needs, so no ExposureTime comes out and no error
    // is thrown.
    const _meta_collection block = crw(ccdr({record(ciff::G_CIFF_EXIF_INFO, exif)}));
    EXPECT_EQ(block.count("ExposureTime"), 0u);
}

}  // namespace
