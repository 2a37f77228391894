// The EXIF writer: the block "EXIF" back into an EXIF IFD, checked tag by
// tag, through the reader, and by exiftool.

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exif_test_support.h"
#include "support/command.h"
#include "support/files.h"
#include "support/temp_folder.h"
#include "vivirovar/io/exif_read.h"
#include "vivirovar/io/exif_write.h"
#include "vivirovar/meta/meta_adapter_binary.h"
#include "vivirovar/meta_fixtures.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace exif_test;
namespace tg = vov::io::tiff::tags;
using vov::image::_meta_collection;
using vov::image::_meta_tag;
using vov::image::_meta_tag_write_string;

// Builders of block entries: a wide string, an integer list and one rational; rat keeps the sign
// in the numerator, so rat(-1, 3) is minus one third.
_meta_tag str(const std::wstring& s) { return _meta_tag_write_string::create_tag(s); }
_meta_tag ints(std::vector<int> v) { return vov::image::_meta_tag_write_int::create_tag(v); }
_meta_tag rat(long n, unsigned long d) {
    return vov::image::_meta_tag_write_rational::create_tag(vov::image::_rational(n, d));
}

// The smallest block the writer accepts, plus the given entries.
_meta_collection block_with(std::map<std::string, _meta_tag> entries) {
    _meta_collection block;
    // ColorSpace and FlashpixVersion are the two entries whose removal makes write throw in
    // MissingRequiredEntriesLeaveIfd0Unchanged, so every other test starts from them.
    block.put_tag("FlashpixVersion", str(L"0100"));
    block.put_tag("ColorSpace", str(L"sRGB"));
    // The given entries go in afterwards, so one with the same name as a default takes its place,
    // as the later put_tag in ColorSpaceTexts relies on.
    for (const auto& [name, tag] : entries) block.put_tag(name, tag);
    return block;
}

// The EXIF IFD the writer hangs below IFD0.
const _ifd& exif_ifd(const _ifd& ifd0) {
    // The writer hangs the EXIF IFD on a pseudotag of IFD0; the first pseudotag holding an IFD
    // list is taken and the first IFD of its first list returned, and an IFD0 without one throws.
    for (const _tagbase* p : ifd0.pseudotags())
        if (!p->get_ifdlists().empty()) return *p->get_ifdlists().front()->front();
    throw std::runtime_error("no EXIF IFD");
}

// Each test owns one meta object and one IFD0; write() stores the block under "EXIF" and writes
// into that IFD0, so the tests that write many times build a new local IFD0 for each pass instead.
class ExifWrite : public testing::Test {
protected:
    const _ifd& write(const _meta_collection& block, _endian_type order = ENDIAN_LITTLE) {
        meta_.get_format_blocks()["EXIF"] = block;
        vov::io::exif::write(ifd0_, meta_, order);
        return exif_ifd(ifd0_);
    }
    // Meta object whose format blocks the writer reads.
    vov::testing::_test_meta meta_;
    // IFD0 the fixture writes into; it starts empty.
    _ifd ifd0_;
};

// The block's ExifVersion 0210 is not kept: 0220 is written, with FlashpixVersion 0100 and
// ColorSpace 1 from block_with, and nothing else, as the size of 3 shows; IFD0's pointer tag is a
// LONG.
TEST_F(ExifWrite, VersionsAndColorSpaceAreAlwaysWritten) {
    const _meta_collection block = block_with({{"ExifVersion", str(L"0210")}});
    const _ifd& exif = write(block);
    EXPECT_EQ(exif.find_tag(tg::ExifVersion).get_undefined(), "0220");
    EXPECT_EQ(exif.find_tag(tg::FlashpixVersion).get_undefined(), "0100");
    EXPECT_EQ(exif.find_uint(tg::ColorSpace), 1u);
    EXPECT_EQ(exif->size(), 3u);
    EXPECT_EQ(ifd0_.find_tag(tg::ExifIFD).get_type(), T::LONG);
}

TEST_F(ExifWrite, ColorSpaceTexts) {
    // "reserved (2)", the reader's text for the value 2, is written as 0, so this text does not
    // come back as 2.
    for (auto [text, value] : {std::pair{L"sRGB", 1u}, {L"Uncalibrated", 65535u}, {L"reserved (2)", 0u}}) {
        _meta_collection block = block_with({});
        block.put_tag("ColorSpace", str(text));
        // A fresh IFD0 per text rather than the fixture's ifd0_.
        _ifd ifd0;
        meta_.get_format_blocks()["EXIF"] = block;
        vov::io::exif::write(ifd0, meta_, ENDIAN_LITTLE);
        EXPECT_EQ(exif_ifd(ifd0).find_uint(tg::ColorSpace), value);
    }
}

// IFD0 starts with one tag and after every failed write below must still hold only that tag and no
// pseudotag, so each check fails before anything is added.
TEST_F(ExifWrite, MissingRequiredEntriesLeaveIfd0Unchanged) {
    ifd0_._add(uints(tg::ImageWidth, T::LONG, {1}));
    EXPECT_THROW(vov::io::exif::write(ifd0_, meta_, ENDIAN_LITTLE), vov::_brxerror_runtime);  // no block
    for (const char* required : {"ColorSpace", "FlashpixVersion"}) {
        _meta_collection block = block_with({{"ExposureTime", rat(1, 125)}});
        // One required entry goes while ExposureTime stays, so a valid entry does not rescue the
        // write.
        block.erase(required);
        meta_.get_format_blocks()["EXIF"] = block;
        EXPECT_THROW(vov::io::exif::write(ifd0_, meta_, ENDIAN_LITTLE), vov::_brxerror_runtime) << required;
    }
    _meta_collection not_latin1 = block_with({});
    // A ColorSpace text outside Latin-1 also throws, while a non-Latin-1 ImageUniqueID is only
    // dropped, as kCases shows.
    not_latin1.put_tag("ColorSpace", str(L"\u20ac"));
    meta_.get_format_blocks()["EXIF"] = not_latin1;
    EXPECT_THROW(vov::io::exif::write(ifd0_, meta_, ENDIAN_LITTLE), vov::_brxerror_runtime);
    EXPECT_EQ(ifd0_->size(), 1u);
    EXPECT_TRUE(ifd0_.pseudotags().empty());
}

// One entry of the block and what the EXIF IFD then holds for its tag:
// "type:values" with the values as the container keeps them, or "(absent)".
struct Case {
    const char* what;
    const char* name;
    _meta_tag (*make)();
    // Tag id looked up in the written EXIF IFD.
    unsigned tag;
    // The described() text of that tag.
    std::string expected;
    // Byte order passed to write; the UserComment and CFA cases depend on it.
    _endian_type order = ENDIAN_LITTLE;
};

// Gives the tag's type as the stream prints it, a colon, then its values each with a trailing
// separator: integers and rationals followed by a space, with "-" for a negative rational sign,
// ASCII strings followed by "|", and UNDEFINED bytes in hex followed by a space; any other type
// gives "?".
std::string described(const _ifd& ifd, unsigned id) {
    // A missing tag gives "(absent)", matching entry() of the reader tests.
    const auto it = ifd->find(id);
    if (it == ifd->end()) return "(absent)";
    const _tagbase& t = *it->second;
    std::ostringstream s;
    s << t.get_type() << ":";
    switch (t.get_type()) {
        case T::SHORT:
        case T::LONG:
            for (unsigned v : t.get_unsigned()) s << v << " ";
            break;
        case T::RATIONAL:
        case T::SRATIONAL:
            // The sign is a separate field, so numerator and denominator print without it.
            for (const auto& r : t.get_rational()) s << (r.sign < 0 ? "-" : "") << r.numerator << "/" << r.denominator << " ";
            break;
        case T::ASCII:
            for (const auto& v : t.get_string()) s << v << "|";
            break;
        case T::UNDEFINED:
            // std::hex stays set on the stream, but nothing printed after this loop is a number.
            for (unsigned char c : t.get_undefined()) s << std::hex << unsigned(c) << " ";
            break;
        default:
            s << "?";
    }
    return s.str();
}

// Cases worth tracing: a UNICODE comment carries a byte order mark and its code units in the
// file's order, so the little- and big-endian expectations differ in byte order only; unknown
// texts map per tag to fixed numbers (reserved metering and unknown sensing text to 65535,
// reserved sensing to 9); ComponentsConfiguration needs four words, and a word it does not know
// gives the same byte as "reserved"; a SubjectArea text must match one of the three shapes
// exactly, so Radius instead of Diameter drops it.
const Case kCases[] = {
    {"ASCII comment", "UserComment", [] { return str(L"Hi"); }, tg::UserComment,
     "7:41 53 43 49 49 0 0 0 48 69 "},
    {"UNICODE comment little-endian", "UserComment", [] { return str(L"\u00e9"); }, tg::UserComment,
     "7:55 4e 49 43 4f 44 45 0 ff fe e9 0 "},
    {"UNICODE comment big-endian", "UserComment", [] { return str(L"\u00e9"); }, tg::UserComment,
     "7:55 4e 49 43 4f 44 45 0 fe ff 0 e9 ", ENDIAN_BIG},
    {"negative bias", "ExposureBiasValue", [] { return rat(-1, 3); }, tg::ExposureBiasValue, "10:-1/3 "},
    {"exposure time", "ExposureTime", [] { return rat(1, 125); }, tg::ExposureTime, "5:1/125 "},
    {"metering reserved", "MeteringMode", [] { return str(L"reserved"); }, tg::MeteringMode, "3:65535 "},
    {"metering other", "MeteringMode", [] { return str(L"other"); }, tg::MeteringMode, "3:255 "},
    {"sensing reserved", "SensingMethod", [] { return str(L"reserved"); }, tg::SensingMethod, "3:9 "},
    {"sensing unknown text", "SensingMethod", [] { return str(L"whatever"); }, tg::SensingMethod, "3:65535 "},
    {"flash", "Flash", [] { return str(L"Flash fired, auto mode, return light detected, red-eye reduction mode"); },
     tg::Flash, "3:95 "},
    {"light source", "LightSource", [] { return str(L"other light source"); }, tg::LightSource, "3:255 "},
    {"program", "ExposureProgram", [] { return str(L"Not defined"); }, tg::ExposureProgram, "3:0 "},
    {"custom", "CustomRendered", [] { return str(L"Custom process"); }, tg::CustomRendered, "3:1 "},
    {"components YCbCr", "ComponentsConfiguration", [] { return str(L"Y Cb Cr -"); }, tg::ComponentsConfiguration,
     "7:1 2 3 0 "},
    {"components RGB", "ComponentsConfiguration", [] { return str(L"R G B -"); }, tg::ComponentsConfiguration,
     "7:4 5 6 0 "},
    {"components unknown word", "ComponentsConfiguration", [] { return str(L"Y reserved Q -"); },
     tg::ComponentsConfiguration, "7:1 7 7 0 "},
    {"three components", "ComponentsConfiguration", [] { return str(L"Y Cb Cr"); }, tg::ComponentsConfiguration,
     "(absent)"},
    {"area rectangle", "SubjectArea", [] { return str(L"Rectangle: X: 1, Y: 2, Width: 3, Height: 4"); },
     tg::SubjectArea, "3:1 2 3 4 "},
    {"area circle", "SubjectArea", [] { return str(L"Circle: X: 5, Y: 6, Diameter: 7"); }, tg::SubjectArea,
     "3:5 6 7 "},
    {"area point", "SubjectArea", [] { return str(L"Point: X: 12, Y: 34"); }, tg::SubjectArea, "3:12 34 "},
    {"area unknown", "SubjectArea", [] { return str(L"unknown"); }, tg::SubjectArea, "(absent)"},
    {"area broken circle", "SubjectArea", [] { return str(L"Circle: X: 5, Y: 6, Radius: 7"); }, tg::SubjectArea,
     "(absent)"},
    {"CFA little-endian", "CFAPattern", [] { return ints({2, 2, 0, 1, 1, 2}); }, tg::ExifCFAPattern,
     "7:2 0 2 0 0 1 1 2 "},
    {"CFA big-endian", "CFAPattern", [] { return ints({2, 2, 0, 1, 1, 2}); }, tg::ExifCFAPattern,
     "7:0 2 0 2 0 1 1 2 ", ENDIAN_BIG},
    {"CFA too short", "CFAPattern", [] { return ints({2, 2, 0, 1, 1}); }, tg::ExifCFAPattern, "(absent)"},
    {"CFA one value", "CFAPattern", [] { return ints({2}); }, tg::ExifCFAPattern, "(absent)"},
    {"file source", "FileSource", [] { return str(L"DSC"); }, tg::FileSource, "7:3 "},
    {"file source other", "FileSource", [] { return str(L"reserved"); }, tg::FileSource, "7:0 "},
    {"scene type", "SceneType", [] { return str(L"A directly photographed image"); }, tg::SceneType, "7:1 "},
    {"date", "DateTimeOriginal", [] { return str(L"2021:06:01 12:30:45"); }, tg::DateTimeOriginal,
     "2:2021:06:01 12:30:45|"},
    {"ISO takes the first value", "ISOSpeedRatings", [] { return ints({400, 800}); }, tg::ISOSpeedRatings, "3:400 "},
    {"pixel size", "PixelXDimension", [] { return ints({640}); }, tg::PixelXDimension, "3:640 "},
    {"plane unit as text is dropped", "FocalPlaneResolutionUnit", [] { return str(L"Inch"); },
     tg::FocalPlaneResolutionUnit, "(absent)"},
    {"plane unit as integer", "FocalPlaneResolutionUnit", [] { return ints({3}); }, tg::FocalPlaneResolutionUnit,
     "3:3 "},
    {"location as text is dropped", "SubjectLocation", [] { return str(L"X: 7, Y: 8"); }, tg::SubjectLocation,
     "(absent)"},
    {"maker note", "MakerNote", [] { return vov::image::_meta_tag_write_binary::create_tag(std::string("\0\xFFz", 3)); },
     tg::MakerNote, "7:0 ff 7a "},
    {"rational of the wrong kind", "FNumber", [] { return str(L"5.6"); }, tg::FNumber, "(absent)"},
    {"text not Latin-1", "ImageUniqueID", [] { return str(L"\u20ac"); }, tg::ImageUniqueID, "(absent)"},
};

// Each case writes into its own IFD0 from a block holding the required entries and the case's one.
// The CFA cases show the first two values written as 16-bit numbers in the file's order and the
// rest as single bytes, with five values or one dropped; ISOSpeedRatings keeps only its first
// value; FocalPlaneResolutionUnit and SubjectLocation are written only from integers, not from the
// reader's texts.
TEST_F(ExifWrite, EntriesFollowTheirRules) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        _ifd ifd0;
        meta_.get_format_blocks()["EXIF"] = block_with({{c.name, c.make()}});
        vov::io::exif::write(ifd0, meta_, c.order);
        // A case whose entry is dropped still gets an EXIF IFD, since exif_ifd would otherwise
        // throw, so only the one tag is missing.
        EXPECT_EQ(described(exif_ifd(ifd0), c.tag), c.expected);
    }
}

// A block as the reader makes it from a camera's EXIF comes back the same
// through writer and reader; the two entries the writer cannot take from
// the reader's texts fall back (FocalPlaneResolutionUnit to its default)
// or vanish (SubjectLocation).
TEST_F(ExifWrite, ReaderBlockRoundTrips) {
    // Both byte orders, with the UserComment and CFAPattern bytes laid out for each order so the
    // reader gives the same texts either way.
    for (_endian_type order : {ENDIAN_LITTLE, ENDIAN_BIG}) {
        SCOPED_TRACE(order);
        // One tag per entry the round trip covers, the compressed-data tags among them, which is
        // why both reads pass true.
        std::vector<_tagbase*> tags{
            undefined(tg::ExifVersion, "0221"), undefined(tg::FlashpixVersion, "0100"),
            uints(tg::ColorSpace, T::SHORT, {1}), uints(tg::PixelXDimension, T::LONG, {640}),
            uints(tg::PixelYDimension, T::SHORT, {480}),
            undefined(tg::ComponentsConfiguration, std::string("\x01\x02\x03\x00", 4)),
            rational(tg::CompressedBitsPerPixel, T::RATIONAL, 1, 2, 1),
            undefined(tg::UserComment, std::string("UNICODE\0", 8) +
                                               std::string(order == ENDIAN_BIG ? "\0Z\0\xF6" : "Z\0\xF6\0", 4)),
            ascii(tg::DateTimeOriginal, {"2021:06:01 12:30:45"}), ascii(tg::DateTimeDigitized, {"2021:06:01 12:30:46"}),
            ascii(tg::SubsecTime, {"12"}), ascii(tg::SubsecTimeOriginal, {"34"}), ascii(tg::SubsecTimeDigitized, {"56"}),
            rational(tg::ExposureTime, T::RATIONAL, 1, 1, 125), rational(tg::FNumber, T::RATIONAL, 1, 28, 5),
            uints(tg::ExposureProgram, T::SHORT, {3}), ascii(tg::SpectralSensitivity, {"none"}),
            uints(tg::ISOSpeedRatings, T::SHORT, {400}),
            rational(tg::ShutterSpeedValue, T::SRATIONAL, 1, 6966, 1000),
            rational(tg::ApertureValue, T::RATIONAL, 1, 497, 100),
            rational(tg::BrightnessValue, T::SRATIONAL, -1, 3, 2),
            rational(tg::ExposureBiasValue, T::SRATIONAL, -1, 1, 3),
            rational(tg::MaxApertureValue, T::RATIONAL, 1, 3, 1), rational(tg::SubjectDistance, T::RATIONAL, 1, 7, 2),
            uints(tg::MeteringMode, T::SHORT, {5}), uints(tg::LightSource, T::SHORT, {21}),
            uints(tg::Flash, T::SHORT, {0x19}), uints(tg::SubjectArea, T::SHORT, {1, 2, 3, 4}),
            rational(tg::FocalLength, T::RATIONAL, 1, 35, 1), rational(tg::FlashEnergy, T::RATIONAL, 1, 1, 2),
            rational(tg::FocalPlaneXResolution, T::RATIONAL, 1, 4000, 1),
            rational(tg::FocalPlaneYResolution, T::RATIONAL, 1, 4000, 1),
            uints(tg::FocalPlaneResolutionUnit, T::SHORT, {2}), uints(tg::SubjectLocation, T::SHORT, {7, 8}),
            rational(tg::ExposureIndex, T::RATIONAL, 1, 400, 1), uints(tg::SensingMethod, T::SHORT, {2}),
            undefined(tg::FileSource, "\x03"), undefined(tg::SceneType, "\x01"),
            undefined(tg::ExifCFAPattern, std::string(order == ENDIAN_BIG ? "\0\x02\0\x02" : "\x02\0\x02\0", 4) + "\0\x01\x01\x02"),
            uints(tg::CustomRendered, T::SHORT, {1}), uints(tg::ExposureMode, T::SHORT, {2}),
            uints(tg::WhiteBalance, T::SHORT, {1}), rational(tg::DigitalZoomRatio, T::RATIONAL, 1, 1, 1),
            uints(tg::FocalLengthIn35mmFilm, T::SHORT, {52}), uints(tg::SceneCaptureType, T::SHORT, {3}),
            uints(tg::GainControl, T::SHORT, {2}), uints(tg::Contrast, T::SHORT, {1}),
            uints(tg::Saturation, T::SHORT, {2}), uints(tg::Sharpness, T::SHORT, {1}),
            uints(tg::SubjectDistanceRange, T::SHORT, {3}), ascii(tg::ImageUniqueID, {"0123456789abcdef"})};
        std::istringstream in(structure({}, &tags, order));
        _tifffile source(in);
        const _meta_collection original =
            vov::io::exif::_reader::get_meta(*source.get().front(), source.get_reader(), true);
        // Preconditions: the reader decoded the UNICODE comment and produced the SubjectLocation
        // text that the writer will not take back.
        ASSERT_EQ(entry(original, "UserComment"), "Z\u00f6");
        ASSERT_EQ(entry(original, "SubjectLocation"), "X: 7, Y: 8");

        // The writer fills the IFD0 of a new file, which is saved in the same order and parsed
        // again.
        _wtifffile file;
        auto* ifd0 = new _ifd;
        file.get().push_back(ifd0);
        meta_.get_format_blocks()["EXIF"] = original;
        vov::io::exif::write(*ifd0, meta_, order);
        std::istringstream back_in(saved(file, order));
        _tifffile back_file(back_in);
        _meta_collection back =
            vov::io::exif::_reader::get_meta(*back_file.get().front(), back_file.get_reader(), true);

        // What must come back: the original minus SubjectLocation, with the writer's own
        // ExifVersion 0220 in place of 0221.
        _meta_collection expected = original;
        expected.erase("SubjectLocation");
        expected.put_tag("ExifVersion", str(L"0220"));
        // Each expected entry must read back with the same text, and the size check catches any
        // entry the round trip added.
        for (const auto& [name, tag] : expected) EXPECT_EQ(entry(back, name), text(tag)) << name;
        EXPECT_EQ(back.size(), expected.size());
    }
}

// A minimal RGB picture whose IFD0 carries the EXIF IFD of the block.
std::string picture_with_exif(const vov::image::_generic_image_meta& meta, _endian_type order) {
    _wtifffile file;
    auto* ifd0 = new _ifd;
    file.get().push_back(ifd0);
    ifd0->_add(uints(tg::ImageWidth, T::LONG, {2}));
    ifd0->_add(uints(tg::ImageLength, T::LONG, {1}));
    // Two pixels of three 8-bit samples in one row, so the single strip below is 2 × 3 = 6 bytes.
    ifd0->_add(uints(tg::BitsPerSample, T::SHORT, {8, 8, 8}));
    ifd0->_add(uints(tg::SamplesPerPixel, T::SHORT, {3}));
    ifd0->_add(uints(tg::PhotometricInterpretation, T::SHORT, {2}));
    ifd0->_add(uints(tg::Compression, T::SHORT, {1}));
    ifd0->_add(uints(tg::RowsPerStrip, T::LONG, {1}));
    ifd0->_add(rational(tg::XResolution, T::RATIONAL, 1, 72, 1));
    ifd0->_add(rational(tg::YResolution, T::RATIONAL, 1, 72, 1));
    ifd0->_add(uints(tg::ResolutionUnit, T::SHORT, {2}));
    auto* offsets = new _tag_uint(tg::StripOffsets, T::LONG);
    auto* counts = new _tag_uint(tg::StripByteCounts, T::LONG);
    // The strip data pseudotag is built over the offsets and byte counts tags, and all three go
    // into IFD0.
    auto* strips = new _tag_striped_data(*offsets, *counts);
    strips->get_string().push_back(std::string("\x10\x20\x30\x40\x50\x60", 6));
    ifd0->_add(offsets);
    ifd0->_add(counts);
    ifd0->_add(strips);
    // The EXIF IFD joins IFD0 from the meta's "EXIF" block before the file is saved in the given
    // order.
    vov::io::exif::write(*ifd0, meta, order);
    return saved(file, order);
}

// exiftool's values of the EXIF IFD, by tag name ("-args -n").
std::map<std::string, std::string> exiftool_values(const std::string& file) {
    // -args prints one "-Group:Tag=value" line per tag, -n gives numbers instead of texts, -G1
    // names the group and -ExifIFD:all limits the output to the EXIF IFD.
    const auto r = vov_test::run_command("exiftool -args -n -G1 -ExifIFD:all " + vov_test::quoted(file) + " 2>&1");
    EXPECT_EQ(r.status, 0) << r.out;
    std::map<std::string, std::string> values;
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string prefix = "-ExifIFD:";
        const auto eq = line.find('=');
        // rfind from position 0 only matches at the start, so this keeps lines beginning with the
        // prefix; the key is what lies between prefix and '=', the value all that follows it.
        if (line.rfind(prefix, 0) == 0 && eq != std::string::npos)
            values[line.substr(prefix.size(), eq - prefix.size())] = line.substr(eq + 1);
    }
    return values;
}

// exiftool's names differ from the block's (ISO, ExposureCompensation, SubSecTimeOriginal,
// FocalLengthIn35mmFormat), and with -n rationals come out as decimals, 1/125 as 0.008 and -1/3 as
// -0.3333333333; ExifVersion, FlashpixVersion and ColorSpace come from the writer and block_with.
TEST_F(ExifWrite, ExiftoolReadsTheValuesBack) {
    ASSERT_TRUE(vov_test::have_tool("exiftool")) << "exiftool missing";
    _meta_collection block = block_with({
        {"ExposureTime", rat(1, 125)},
        {"FNumber", rat(28, 5)},
        {"ISOSpeedRatings", ints({400})},
        {"ExposureProgram", str(L"Aperture priority")},
        {"Flash", str(L"Flash fired, auto mode")},
        {"ExposureBiasValue", rat(-1, 3)},
        {"DateTimeOriginal", str(L"2021:06:01 12:30:45")},
        {"SubsecTimeOriginal", str(L"25")},
        {"UserComment", str(L"shot at dusk")},
        {"LightSource", str(L"D65")},
        {"FocalLength", rat(35, 1)},
        {"SubjectArea", str(L"Rectangle: X: 10, Y: 20, Width: 30, Height: 40")},
        {"WhiteBalance", str(L"Manual white balance")},
        {"MeteringMode", str(L"Pattern")},
        {"FileSource", str(L"DSC")},
        {"SceneType", str(L"A directly photographed image")},
        {"FocalLengthLn35mmFilm", ints({52})},
        {"ImageUniqueID", str(L"0123456789abcdef")},
    });
    const std::map<std::string, std::string> expected = {
        {"ExposureTime", "0.008"},
        {"FNumber", "5.6"},
        {"ISO", "400"},
        {"ExposureProgram", "3"},
        {"Flash", "25"},
        {"ExposureCompensation", "-0.3333333333"},
        {"DateTimeOriginal", "2021:06:01 12:30:45"},
        {"SubSecTimeOriginal", "25"},
        {"UserComment", "shot at dusk"},
        {"LightSource", "21"},
        {"FocalLength", "35"},
        {"SubjectArea", "10 20 30 40"},
        {"WhiteBalance", "1"},
        {"MeteringMode", "5"},
        {"FileSource", "3"},
        {"SceneType", "1"},
        {"FocalLengthIn35mmFormat", "52"},
        {"ImageUniqueID", "0123456789abcdef"},
        {"ExifVersion", "0220"},
        {"FlashpixVersion", "0100"},
        {"ColorSpace", "1"},
    };
    vov_test::TempFolder folder;
    for (_endian_type order : {ENDIAN_LITTLE, ENDIAN_BIG}) {
        SCOPED_TRACE(order);
        meta_.get_format_blocks()["EXIF"] = block;
        // The order's number goes into the name, so each byte order gets its own file.
        const std::string file = folder.path() + "/exif" + std::to_string(order) + ".tif";
        vov_test::write_bytes(file, picture_with_exif(meta_, order));
        const auto values = exiftool_values(file);
        for (const auto& [name, value] : expected) {
            const auto it = values.find(name);
            // Only the expected tags are checked, other tags exiftool lists are ignored, and a
            // missing one reports "(absent)".
            EXPECT_TRUE(it != values.end() && it->second == value)
                << name << ": " << (it == values.end() ? "(absent)" : it->second);
        }
        // -validate -warning -a asks exiftool to list all of its validation warnings; any
        // "Warning" in the output fails the test.
        const auto warnings = vov_test::run_command("exiftool -validate -warning -a " + vov_test::quoted(file) + " 2>&1");
        EXPECT_EQ(warnings.out.find("Warning"), std::string::npos) << warnings.out;
    }
}

}  // namespace
