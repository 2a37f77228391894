// The EXIF reader: IFD0 and the EXIF IFD of TIFF structures built in
// memory, and of files tagged by exiftool.

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exif_test_support.h"
#include "support/command.h"
#include "support/temp_folder.h"
#include "vivirovar/io/exif_read.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace exif_test;
namespace tg = vov::io::tiff::tags;
using vov::image::_meta_collection;

// Reads the block of a structure built from the tags.
_meta_collection read_block(std::vector<_tagbase*> ifd0, std::vector<_tagbase*> exif,
                            _endian_type order = ENDIAN_LITTLE, bool compressed = false) {
    // structure serialises the tags into TIFF bytes in the given byte order and takes the tag
    // objects over, so every call needs freshly made tags; the stream is then parsed back as a
    // file.
    std::istringstream in(structure(std::move(ifd0), &exif, order));
    _tifffile file(in);
    // The reader starts from IFD0, the first IFD of the parsed file. The compressed flag decides
    // whether the entries for compressed data come out: CompressedDataAddsItsFourEntries shows
    // them absent with false and present with true.
    return vov::io::exif::_reader::get_meta(*file.get().front(), file.get_reader(), compressed);
}

// Turns every entry into its text, so a whole block compares against one map and a failure lists
// every differing entry at once.
std::map<std::string, std::string> as_map(const _meta_collection& block) {
    std::map<std::string, std::string> m;
    for (const auto& [name, tag] : block) m[name] = text(tag);
    return m;
}

// A lone ExifVersion still yields a full block: IFD0's resolution entries and many EXIF
// enumerations come out with their default texts, while tags with no default, such as Flash or
// WhiteBalance, are left out; the comparison is exact, so an extra or a missing default fails.
TEST(ExifRead, VersionOnlyGivesTheDefaults) {
    const _meta_collection block = read_block({}, {undefined(tg::ExifVersion, "0220")});
    const std::map<std::string, std::string> expected = {
        {"XResolution", "72/1"},
        {"YResolution", "72/1"},
        {"ResolutionUnit", "Inch"},
        {"ExifVersion", "0220"},
        {"ColorSpace", "sRGB"},
        {"ExposureProgram", "Not defined"},
        {"MeteringMode", "unknown"},
        {"LightSource", "unknown"},
        {"FocalPlaneResolutionUnit", "Inch"},
        {"CustomRendered", "Normal process"},
        {"SceneCaptureType", "Standard"},
        {"Contrast", "Normal"},
        {"Saturation", "Normal"},
        {"Sharpness", "Normal"},
    };
    EXPECT_EQ(as_map(block), expected);
}

// One tag in IFD0 or the EXIF IFD and the entry it gives.
struct Case {
    // Label shown by SCOPED_TRACE when the case fails.
    const char* what;
    // True puts the tag into IFD0, false into the EXIF IFD.
    bool in_ifd0;
    // Builds a new tag on each run, since structure takes over the tags it is given.
    _tagbase* (*make)();
    // Name of the block entry to look up; entry() gives "(absent)" when it is missing.
    const char* name;
    std::string expected;
    // Byte order of the built structure, set by the cases whose bytes are laid out for big-endian.
    _endian_type order = ENDIAN_LITTLE;
};

// The length argument keeps the embedded NUL bytes; built from the literal alone the string would
// end at the first NUL. The eight-byte code comes first and the comment text follows it.
const std::string kAsciiHello = std::string("ASCII\0\0\0", 8) + "Hello";
// Eight-byte code, then two UTF-16 units with the high byte first, which is why its case reads a
// big-endian structure.
const std::string kUnicodeHiBE = std::string("UNICODE\0", 8) + std::string("\0H\0i", 4);

const Case kCases[] = {
    {"flash 0x59", false, [] { return uints(tg::Flash, T::SHORT, {0x59}); }, "Flash",
     "Flash fired, auto mode, red-eye reduction mode"},
    {"flash bit 7 masked", false, [] { return uints(tg::Flash, T::SHORT, {0xD9}); }, "Flash",
     "Flash fired, auto mode, red-eye reduction mode"},
    {"flash unlisted", false, [] { return uints(tg::Flash, T::SHORT, {0x02}); }, "Flash", "reserved"},
    {"components RGB", false,
     [] { return undefined(tg::ComponentsConfiguration, std::string("\x04\x05\x06\x00", 4)); },
     "ComponentsConfiguration", "(absent)"},
    {"comment ASCII", false, [] { return undefined(tg::UserComment, kAsciiHello); }, "UserComment", "Hello"},
    {"comment UNICODE big-endian", false, [] { return undefined(tg::UserComment, kUnicodeHiBE); },
     "UserComment", "Hi", ENDIAN_BIG},
    {"comment UNICODE with a mark", false,
     [] { return undefined(tg::UserComment, std::string("UNICODE\0\xFF\xFEH\0", 12)); }, "UserComment", "H",
     ENDIAN_BIG},
    {"comment of 7 bytes", false, [] { return undefined(tg::UserComment, "ASCII\0\0"); }, "UserComment",
     "(absent)"},
    {"comment UNICODE odd length", false,
     [] { return undefined(tg::UserComment, std::string("UNICODE\0\0H\0", 11)); }, "UserComment", "(absent)"},
    {"comment other code", false,
     [] { return undefined(tg::UserComment, std::string(8, '\0') + std::string("a\0 ", 3)); }, "UserComment",
     std::string("a\0 ", 3)},
    {"color space 2", false, [] { return uints(tg::ColorSpace, T::SHORT, {2}); }, "ColorSpace", "reserved (2)"},
    {"color space uncalibrated", false, [] { return uints(tg::ColorSpace, T::SHORT, {65535}); }, "ColorSpace",
     "Uncalibrated"},
    {"unit 5", true, [] { return uints(tg::ResolutionUnit, T::SHORT, {5}); }, "ResolutionUnit", "Unknown (5)"},
    {"unit cm", true, [] { return uints(tg::ResolutionUnit, T::SHORT, {3}); }, "ResolutionUnit", "Centimeter"},
    {"blank date", false, [] { return ascii(tg::DateTimeOriginal, {"    :  :     :  :  "}); },
     "DateTimeOriginal", "(absent)"},
    {"date kept as it is", false, [] { return ascii(tg::DateTimeOriginal, {"2024:13:45 99:00:00"}); },
     "DateTimeOriginal", "2024:13:45 99:00:00"},
    {"IFD0 date", true, [] { return ascii(tg::DateTime, {"2020:01:02 03:04:05"}); }, "DateTime",
     "2020:01:02 03:04:05"},
    {"Latin-1 make", true, [] { return ascii(tg::Make, {"Z\xFCrich"}); }, "Make", "Z\u00fcrich"},
    {"only an editor", true, [] { return ascii(tg::Copyright, {" ", "Editor"}); }, "Editor copyright", "Editor"},
    {"no photographer for a blank", true, [] { return ascii(tg::Copyright, {" ", "Editor"}); },
     "Photographer copyright", "(absent)"},
    {"only a photographer", true, [] { return ascii(tg::Copyright, {"Ann"}); }, "Photographer copyright", "Ann"},
    {"no editor from one string", true, [] { return ascii(tg::Copyright, {"Ann"}); }, "Editor copyright",
     "(absent)"},
    {"area point", false, [] { return uints(tg::SubjectArea, T::SHORT, {12, 34}); }, "SubjectArea",
     "Point: X: 12, Y: 34"},
    {"area circle", false, [] { return uints(tg::SubjectArea, T::SHORT, {1, 2, 3}); }, "SubjectArea",
     "Circle: X: 1, Y: 2, Diameter: 3"},
    {"area rectangle", false, [] { return uints(tg::SubjectArea, T::SHORT, {1, 2, 3, 4}); }, "SubjectArea",
     "Rectangle: X: 1, Y: 2, Width: 3, Height: 4"},
    {"area of 5 values", false, [] { return uints(tg::SubjectArea, T::SHORT, {1, 2, 3, 4, 5}); }, "SubjectArea",
     "unknown"},
    {"location", false, [] { return uints(tg::SubjectLocation, T::SHORT, {7, 8}); }, "SubjectLocation",
     "X: 7, Y: 8"},
    {"location of one value", false, [] { return uints(tg::SubjectLocation, T::SHORT, {7}); },
     "SubjectLocation", "(absent)"},
    {"CFA little-endian", false,
     [] { return undefined(tg::ExifCFAPattern, std::string("\x02\x00\x02\x00\x00\x01\x01\x02", 8)); },
     "CFAPattern", "2,2,0,1,1,2"},
    {"CFA big-endian", false,
     [] { return undefined(tg::ExifCFAPattern, std::string("\x00\x02\x00\x02\x00\x01\x01\x02", 8)); },
     "CFAPattern", "2,2,0,1,1,2", ENDIAN_BIG},
    {"CFA too short", false,
     [] { return undefined(tg::ExifCFAPattern, std::string("\x02\x00\x02\x00\x00\x01", 6)); }, "CFAPattern",
     "(absent)"},
    {"CFA empty pattern", false, [] { return undefined(tg::ExifCFAPattern, std::string("\x00\x00\x05\x00", 4)); },
     "CFAPattern", "0,5"},
    {"file source", false, [] { return undefined(tg::FileSource, "\x03"); }, "FileSource", "DSC"},
    {"file source other", false, [] { return undefined(tg::FileSource, "\x03\x03"); }, "FileSource",
     "reserved"},
    {"scene type", false, [] { return undefined(tg::SceneType, "\x01"); }, "SceneType",
     "A directly photographed image"},
    {"negative bias", false, [] { return rational(tg::ExposureBiasValue, T::SRATIONAL, -1, 1, 3); },
     "ExposureBiasValue", "-1/3"},
    {"exposure time", false, [] { return rational(tg::ExposureTime, T::RATIONAL, 1, 1, 125); }, "ExposureTime",
     "1/125"},
    {"rational without values", false, []() -> _tagbase* { return new _tag_rational(tg::FNumber, T::RATIONAL); }, "FNumber",
     "(absent)"},
    {"x resolution without values", true, []() -> _tagbase* { return new _tag_rational(tg::XResolution, T::RATIONAL); },
     "XResolution", "72/1"},
    {"x resolution", true, [] { return rational(tg::XResolution, T::RATIONAL, 1, 300, 1); }, "XResolution",
     "300/1"},
    {"ISO list", false, [] { return uints(tg::ISOSpeedRatings, T::SHORT, {100, 200}); }, "ISOSpeedRatings",
     "100,200"},
    {"35 mm focal length", false, [] { return uints(tg::FocalLengthIn35mmFilm, T::SHORT, {50}); },
     "FocalLengthLn35mmFilm", "50"},
    {"sensing unlisted", false, [] { return uints(tg::SensingMethod, T::SHORT, {6}); }, "SensingMethod",
     "reserved"},
    {"light source", false, [] { return uints(tg::LightSource, T::SHORT, {12}); }, "LightSource",
     "Daylight fluorescent (D 5700 - 7100K)"},
    {"version of the wrong type", false, [] { return ascii(tg::ExifVersion, {"0220"}); }, "ExifVersion",
     "(absent)"},
    {"enumeration with two values keeps its default", false,
     [] { return uints(tg::MeteringMode, T::SHORT, {3, 4}); }, "MeteringMode", "unknown"},
    {"white balance with two values", false, [] { return uints(tg::WhiteBalance, T::SHORT, {0, 1}); },
     "WhiteBalance", "(absent)"},
    {"pixel dimension uncompressed", false, [] { return uints(tg::PixelXDimension, T::LONG, {640}); },
     "PixelXDimension", "(absent)"},
};

// The CFA cases show the first two 16-bit values read in the file's byte order, with six bytes too
// short for a 2 by 2 pattern; the two-valued cases show MeteringMode keeping its default text
// while WhiteBalance, having none, disappears.
TEST(ExifRead, EntriesFollowTheirRules) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Fresh vectors on each pass, since the structure built from them takes over the tags.
        std::vector<_tagbase*> ifd0, exif;
        // An IFD needs a tag: the EXIF IFD always has its version.
        exif.push_back(undefined(tg::ExifVersion, "0220"));
        (c.in_ifd0 ? ifd0 : exif).push_back(c.make());
        const _meta_collection block = read_block(ifd0, exif, c.order);
        // A dropped tag shows up as "(absent)", which is what those cases expect.
        EXPECT_EQ(entry(block, c.name), c.expected);
    }
}

// The same four tags give no entries when read with false and all four with true.
// ComponentsConfiguration turns each byte into a word, so the two bytes 01 99 give a known word,
// "reserved" for the unlisted value, and the missing third and fourth positions as {2} and {3}.
TEST(ExifRead, CompressedDataAddsItsFourEntries) {
    // A lambda, so each read gets new tag objects.
    auto tags = [] {
        return std::vector<_tagbase*>{
            uints(tg::PixelXDimension, T::LONG, {640}), uints(tg::PixelYDimension, T::SHORT, {480}),
            undefined(tg::ComponentsConfiguration, std::string("\x01\x02\x03\x00", 4)),
            rational(tg::CompressedBitsPerPixel, T::RATIONAL, 1, 4, 1)};
    };
    const _meta_collection plain = read_block({}, tags(), ENDIAN_LITTLE, false);
    const _meta_collection compressed = read_block({}, tags(), ENDIAN_LITTLE, true);
    for (const char* name : {"PixelXDimension", "PixelYDimension", "ComponentsConfiguration", "CompressedBitsPerPixel"})
        EXPECT_EQ(entry(plain, name), "(absent)") << name;
    EXPECT_EQ(entry(compressed, "PixelXDimension"), "640");
    EXPECT_EQ(entry(compressed, "PixelYDimension"), "480");
    EXPECT_EQ(entry(compressed, "ComponentsConfiguration"), "Y Cb Cr -");
    EXPECT_EQ(entry(compressed, "CompressedBitsPerPixel"), "4/1");

    const _meta_collection rgb =
        read_block({}, {undefined(tg::ComponentsConfiguration, std::string("\x04\x05\x06\x00", 4))}, ENDIAN_LITTLE, true);
    EXPECT_EQ(entry(rgb, "ComponentsConfiguration"), "R G B -");
    const _meta_collection odd =
        read_block({}, {undefined(tg::ComponentsConfiguration, std::string("\x01\x99", 2))}, ENDIAN_LITTLE, true);
    EXPECT_EQ(entry(odd, "ComponentsConfiguration"), "Y reserved {2} {3}");
}

// The first structure has no ExifIFD pointer at all (exif_tags is null, and the SHORT Make only
// gives IFD0 a tag), so the reader throws and names the missing tag in its message.
TEST(ExifRead, WithoutPointerOrWithBrokenPointerTheReadFails) {
    std::istringstream in(structure({uints(tg::Make, T::SHORT, {1})}, nullptr, ENDIAN_LITTLE));
    _tifffile file(in);
    try {
        vov::io::exif::_reader::get_meta(*file.get().front(), file.get_reader(), false);
        // Reached only if get_meta returns instead of throwing.
        FAIL() << "no error";
    } catch (const vov::_brxerror_runtime& e) {
        EXPECT_STREQ(e.what(), "Tag 34665 is not found");
    }

    // A pointer past the end of the data.
    std::istringstream far(structure({uints(tg::ExifIFD, T::LONG, {1u << 30})}, nullptr, ENDIAN_BIG));
    // Here ExifIFD is a plain LONG holding the offset 1 << 30 with no IFD behind it, so following
    // it runs past the few bytes of the stream and the read throws as well.
    _tifffile far_file(far);
    EXPECT_THROW(vov::io::exif::_reader::get_meta(*far_file.get().front(), far_file.get_reader(), false),
                 vov::_brxerror_runtime);
}

// The maker note is reachable through get_makernote with its bytes unchanged, yet get_meta leaves
// it out of the block.
TEST(ExifRead, MakerNoteIsFoundButNotRead) {
    std::vector<_tagbase*> exif{undefined(tg::MakerNote, "vendor bytes")};
    std::istringstream in(structure({}, &exif, ENDIAN_LITTLE));
    _tifffile file(in);
    std::unique_ptr<vov::io::exif::_reader> reader(
        vov::io::exif::_reader::create(*file.get().front(), file.get_reader()));
    EXPECT_EQ(reader->get_makernote()->get_undefined(), "vendor bytes");
    EXPECT_EQ(entry(reader->get_meta(false), "MakerNote"), "(absent)");
}

// exiftool writes the EXIF of a TIFF made by ImageMagick; the block holds
// what exiftool was told.
TEST(ExifRead, ReadsWhatExiftoolWrites) {
    // ASSERT ends the test when exiftool cannot be found, naming the tool.
    for (const char* tool : {"exiftool"}) ASSERT_TRUE(vov_test::have_tool(tool)) << tool << " missing";
    vov_test::TempFolder folder;
    const std::string file = folder.path() + "/tagged.tif";
    using vov_test::quoted;
    // convert_tool makes a plain 4x3 gray TIFF for exiftool to tag; any status other than 0 stops
    // the test.
    ASSERT_EQ(vov_test::run_command(vov_test::convert_tool() + " -size 4x3 xc:gray " + quoted(file)).status, 0);
    // A "#=" assignment makes exiftool take the number as written instead of converting a text, so
    // 3, 25, 21 and 1 land as raw codes that the reader then turns into its own texts.
    const std::string tags =
        " -ExposureTime=1/125 -FNumber=5.6 -ISO=400 -ExposureProgram#=3 -ExifIFD:Flash#=25 -ExposureCompensation=-0.33"
        " -DateTimeOriginal='2021:06:01 12:30:45' -UserComment='shot at dusk' -LightSource#=21"
        " -FocalLength=35 -Make=Acme -Model='Z 1' -SubjectArea='10 20 30 40' -WhiteBalance#=1";
    // -q keeps exiftool quiet and -overwrite_original edits the file in place; 2>&1 puts its error
    // text into r.out for the failure message.
    const auto r = vov_test::run_command("exiftool -q -overwrite_original" + tags + " " + quoted(file) + " 2>&1");
    ASSERT_EQ(r.status, 0) << r.out;

    std::ifstream in(file, std::ios::binary);
    _tifffile tiff(in);
    const _meta_collection block = vov::io::exif::_reader::get_meta(*tiff.get().front(), tiff.get_reader(), false);
    EXPECT_EQ(entry(block, "ExposureTime"), "1/125");
    // exiftool stores 5.6 as 28/5 and -0.33 as -33/100, and the reader gives the stored fraction,
    // not a decimal.
    EXPECT_EQ(entry(block, "FNumber"), "28/5");
    EXPECT_EQ(entry(block, "ISOSpeedRatings"), "400");
    EXPECT_EQ(entry(block, "ExposureProgram"), "Aperture priority");
    EXPECT_EQ(entry(block, "Flash"), "Flash fired, auto mode");
    EXPECT_EQ(entry(block, "ExposureBiasValue"), "-33/100");
    EXPECT_EQ(entry(block, "DateTimeOriginal"), "2021:06:01 12:30:45");
    EXPECT_EQ(entry(block, "UserComment"), "shot at dusk");
    EXPECT_EQ(entry(block, "LightSource"), "D65");
    EXPECT_EQ(entry(block, "FocalLength"), "35/1");
    EXPECT_EQ(entry(block, "Make"), "Acme");
    EXPECT_EQ(entry(block, "Model"), "Z 1");
    EXPECT_EQ(entry(block, "SubjectArea"), "Rectangle: X: 10, Y: 20, Width: 30, Height: 40");
    EXPECT_EQ(entry(block, "WhiteBalance"), "Manual white balance");
}

}  // namespace
