// The "TIFF" metadata block read from IFDs and written back, and whole
// files read as byte strings.

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exif_test_support.h"
#include "support/files.h"
#include "support/temp_folder.h"
#include "vivirovar/init.h"
#include "vivirovar/io/filed_string.h"
#include "vivirovar/io/tiff_meta.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/meta_fixtures.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace exif_test;
namespace tg = vov::io::tiff::tags;
using vov::image::_meta_collection;
using vov::io::_tiff_meta;
using vov::io::_write_tiff_meta;

// The block of IFD0 of a structure holding the tags.
_meta_collection read_group(std::vector<_tagbase*> tags, _endian_type order = ENDIAN_LITTLE) {
    // Builds the file's bytes from the tags in the given byte order, parses them back, and reads
    // the block of the first IFD.
    std::istringstream in(structure(std::move(tags), nullptr, order));
    _tifffile file(in);
    return _tiff_meta(*file.get().front());
}

// ImageWidth is given as LONG and ImageLength as SHORT, and both are accepted. Compression and
// ResolutionUnit fall back to Uncompressed and Inch when their tags are absent, while the other
// names are left out.
TEST(TiffMetaRead, MissingTagsAreLeftOutOrDefaulted) {
    const _meta_collection group =
        read_group({uints(tg::ImageWidth, T::LONG, {640}), uints(tg::ImageLength, T::SHORT, {480})});
    EXPECT_EQ(entry(group, "Width"), "640");
    EXPECT_EQ(entry(group, "Height"), "480");
    EXPECT_EQ(entry(group, "Compression"), "Uncompressed");
    EXPECT_EQ(entry(group, "ResolutionUnit"), "Inch");
    for (const char* name : {"PhotometricInterpretation", "XResolution", "YResolution", "PageNumber", "Make"})
        EXPECT_EQ(entry(group, name), "(absent)") << name;
}

// make is a function pointer, so each case builds its own tag when it runs. The captureless
// lambdas in the table convert to it.
struct ReadCase {
    const char* what;
    _tagbase* (*make)();
    const char* name;
    const char* expected;
};

// Unknown codes read as "Unknown (n)", and SRATIONAL keeps its sign. A two-value PageNumber splits
// into number and total. A LONG PageNumber of 65536 leaves both out. Byte 0xF6 is read as Latin-1
// and only the first ASCII string is kept. Two widths, or Make stored as SHORT, are dropped.
const ReadCase kReadCases[] = {
    {"photometric 7", [] { return uints(tg::PhotometricInterpretation, T::SHORT, {7}); },
     "PhotometricInterpretation", "Unknown (7)"},
    {"photometric CMYK", [] { return uints(tg::PhotometricInterpretation, T::SHORT, {5}); },
     "PhotometricInterpretation", "CMYK"},
    {"compression 8", [] { return uints(tg::Compression, T::SHORT, {8}); }, "Compression", "Unknown (8)"},
    {"compression PackBits", [] { return uints(tg::Compression, T::SHORT, {32773}); }, "Compression", "PackBits"},
    {"compression LZW", [] { return uints(tg::Compression, T::SHORT, {5}); }, "Compression", "LZW"},
    {"x resolution", [] { return rational(tg::XResolution, T::RATIONAL, 1, 300, 1); }, "XResolution", "300/1"},
    {"negative y resolution", [] { return rational(tg::YResolution, T::SRATIONAL, -1, 5, 2); }, "YResolution",
     "-5/2"},
    {"unit cm", [] { return uints(tg::ResolutionUnit, T::SHORT, {3}); }, "ResolutionUnit", "Centimeter"},
    {"unit 9", [] { return uints(tg::ResolutionUnit, T::SHORT, {9}); }, "ResolutionUnit", "Unknown (9)"},
    {"page number", [] { return uints(tg::PageNumber, T::SHORT, {3, 10}); }, "PageNumber", "3"},
    {"page total", [] { return uints(tg::PageNumber, T::SHORT, {3, 10}); }, "PageTotal", "10"},
    {"no page", [] { return uints(tg::PageNumber, T::LONG, {65536, 2}); }, "PageNumber", "(absent)"},
    {"no page total either", [] { return uints(tg::PageNumber, T::LONG, {65536, 2}); }, "PageTotal", "(absent)"},
    {"single page value", [] { return uints(tg::PageNumber, T::SHORT, {4}); }, "PageNumber", "4"},
    {"single page value has no total", [] { return uints(tg::PageNumber, T::SHORT, {4}); }, "PageTotal",
     "(absent)"},
    {"Latin-1 text", [] { return ascii(tg::Artist, {"J\xF6rg", "second"}); }, "Artist", "J\u00f6rg"},
    {"printer", [] { return ascii(tg::TargetPrinter, {"press"}); }, "TargetPrinter", "press"},
    {"copyright", [] { return ascii(tg::Copyright, {"(c) Ann"}); }, "Copyright", "(c) Ann"},
    {"width of two values", [] { return uints(tg::ImageWidth, T::LONG, {1, 2}); }, "Width", "(absent)"},
    {"make of the wrong type", [] { return uints(tg::Make, T::SHORT, {1}); }, "Make", "(absent)"},
};

TEST(TiffMetaRead, TagsBecomeTexts) {
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(entry(read_group({c.make()}), c.name), c.expected);
    }
}

// The IFD the writer fills, with the metadata built by the test.
class TiffMetaWrite : public testing::Test {
protected:
    // The TIFF block of meta_, which the put_ helpers fill and write() reads.
    vov::image::_meta_collection& group() { return meta_.get_format_blocks()[vov::io::G_TIFF_BLOCK]; }
    void put_text(const char* name, const std::wstring& text) {
        group().put_tag(name, vov::image::_meta_tag_write_string::create_tag(text));
    }
    void put_rational(const char* name, long n, unsigned long d) {
        group().put_tag(name, vov::image::_meta_tag_write_rational::create_tag(vov::image::_rational(n, d)));
    }
    std::string text_of(unsigned id) {
        const auto& s = ifd_.find_tag(id).get_string();
        // A tag holding several strings gives a marker with their count, so a test notices when
        // more than one string was written.
        return s.size() == 1 ? s[0] : "<" + std::to_string(s.size()) + " strings>";
    }
    std::string rational_of(unsigned id) {
        // The written type must be unsigned RATIONAL even for a negative value. The sign is
        // carried separately and printed as a leading minus.
        const _tagbase& tag = ifd_.find_tag(id);
        EXPECT_EQ(tag.get_type(), T::RATIONAL);
        const auto& r = tag.get_rational().at(0);
        return std::string(r.sign < 0 ? "-" : "") + std::to_string(r.numerator) + "/" + std::to_string(r.denominator);
    }
    void write() { _write_tiff_meta(ifd_, meta_); }

    vov::testing::_test_meta meta_;
    _ifd ifd_;
};

// An empty metadata set still gets exactly four tags: Software, ResolutionUnit 2 as SHORT, and
// 72/1 for both resolutions.
TEST_F(TiffMetaWrite, WithoutAGroupWritesSoftwareAnd72Dpi) {
    write();
    EXPECT_EQ(text_of(tg::Software), "ZUZIvu version " + vov::get_library_version());
    EXPECT_EQ(ifd_.find_uint(tg::ResolutionUnit), 2u);
    EXPECT_EQ(ifd_.find_tag(tg::ResolutionUnit).get_type(), T::SHORT);
    EXPECT_EQ(rational_of(tg::XResolution), "72/1");
    EXPECT_EQ(rational_of(tg::YResolution), "72/1");
    EXPECT_EQ(ifd_->size(), 4u);
}

TEST_F(TiffMetaWrite, WritesTheTextsItOwnsAndTheResolution) {
    put_text("DocumentName", L"doc");
    put_text("ImageDescription", L"caf\u00e9");
    // The euro sign cannot be written as Latin-1, so Make is left out rather than mangled.
    put_text("Make", L"Acme \u20ac");  // above Latin-1: not written
    put_text("Model", L"Z 1");
    put_text("DateTime", L"2021:06:01 12:30:45");
    put_text("PageName", L"front");
    put_text("Copyright", L"(c) Ann");
    // A Software entry from the metadata is replaced by the library's own version string.
    put_text("Software", L"someone else");
    for (const char* never : {"Artist", "HostComputer", "TargetPrinter", "PhotometricInterpretation", "Compression"})
        put_text(never, L"x");
    group().put_tag("Width", vov::image::_meta_tag_write_int::create_tag(5));
    put_text("ResolutionUnit", L"Centimeter");
    put_rational("XResolution", -5, 2);
    put_rational("YResolution", 118, 1);
    write();

    EXPECT_EQ(text_of(tg::DocumentName), "doc");
    // é is written as the single Latin-1 byte 0xE9.
    EXPECT_EQ(text_of(tg::ImageDescription), "caf\xE9");
    EXPECT_THROW(ifd_.find_tag(tg::Make), vov::_brxerror_runtime);
    EXPECT_EQ(text_of(tg::Model), "Z 1");
    EXPECT_EQ(text_of(tg::DateTime), "2021:06:01 12:30:45");
    EXPECT_EQ(text_of(tg::PageName), "front");
    EXPECT_EQ(text_of(tg::Copyright), "(c) Ann");
    EXPECT_EQ(text_of(tg::Software), "ZUZIvu version " + vov::get_library_version());
    // Names the writer does not own, and Width, are never written, even though the group holds
    // them.
    for (unsigned id : {tg::Artist, tg::HostComputer, tg::TargetPrinter, tg::PhotometricInterpretation,
                        tg::Compression, tg::ImageWidth})
        EXPECT_THROW(ifd_.find_tag(id), vov::_brxerror_runtime) << id;
    EXPECT_EQ(ifd_.find_uint(tg::ResolutionUnit), 3u);
    // -5/2 is written with its sign, while the type stays RATIONAL as rational_of checks.
    EXPECT_EQ(rational_of(tg::XResolution), "-5/2");
    EXPECT_EQ(rational_of(tg::YResolution), "118/1");
}

TEST_F(TiffMetaWrite, DpiOverridesTheGroup) {
    put_text("ResolutionUnit", L"Centimeter");
    put_rational("XResolution", 118, 1);
    // A top-level DPI replaces the group's unit and resolutions. 299.9 is written as 299/1 in
    // inches, so the fraction is dropped.
    meta_.put_tag(vov::image::VOV_META_DPI, vov::image::_meta_tag_write_float::create_tag(299.9f));
    write();
    EXPECT_EQ(ifd_.find_uint(tg::ResolutionUnit), 2u);
    EXPECT_EQ(rational_of(tg::XResolution), "299/1");
    EXPECT_EQ(rational_of(tg::YResolution), "299/1");
}

TEST_F(TiffMetaWrite, UnreadableEntriesKeepTheDefaults) {
    // An unknown unit name, a rational with a zero denominator, and a YResolution held as text
    // instead of a rational each leave the 72 DPI defaults in place.
    put_text("ResolutionUnit", L"furlong");
    group().put_tag("XResolution", vov::testing::make_tag(vov::image::G_MTT_RATIONAL, 1, "3/0\t"));
    put_text("YResolution", L"300");
    write();
    EXPECT_EQ(ifd_.find_uint(tg::ResolutionUnit), 2u);
    EXPECT_EQ(rational_of(tg::XResolution), "72/1");
    EXPECT_EQ(rational_of(tg::YResolution), "72/1");
}

// What the writer writes reads back as the same group.
TEST_F(TiffMetaWrite, WrittenGroupReadsBack) {
    put_text("Make", L"Acme");
    put_text("ResolutionUnit", L"Inch");
    put_rational("XResolution", 300, 1);
    put_rational("YResolution", 240, 1);
    _wtifffile file;
    auto* ifd = new _ifd;
    file.get().push_back(ifd);
    _write_tiff_meta(*ifd, meta_);
    // The IFD is saved big-endian and parsed again, so byte order and tag types both go through a
    // full round trip.
    std::istringstream in(saved(file, ENDIAN_BIG));
    _tifffile back_file(in);
    const _meta_collection back = _tiff_meta(*back_file.get().front());
    EXPECT_EQ(entry(back, "Make"), "Acme");
    EXPECT_EQ(entry(back, "ResolutionUnit"), "Inch");
    EXPECT_EQ(entry(back, "XResolution"), "300/1");
    EXPECT_EQ(entry(back, "YResolution"), "240/1");
    EXPECT_EQ(entry(back, "Software"), "ZUZIvu version " + vov::get_library_version());
}

TEST(FiledString, ReadsWholeFiles) {
    vov_test::TempFolder folder;
    const std::string empty = folder.path() + "/empty.icc";
    const std::string data = folder.path() + "/data.icc";
    vov_test::write_bytes(empty, "");
    std::string bytes;
    // k × 7 wraps modulo 256, and since 7 is odd, every byte value appears, zero included. That
    // checks the read is binary and not cut at a NUL.
    for (int k = 0; k < 3000; ++k) bytes.push_back(char(k * 7));
    vov_test::write_bytes(data, bytes);
    // The empty file must give an empty string, not an error.
    EXPECT_EQ(std::string(vov::io::_filed_string(std::wstring(empty.begin(), empty.end()))), "");
    EXPECT_EQ(std::string(vov::io::_filed_string(std::wstring(data.begin(), data.end()))), bytes);

    const std::string missing = folder.path() + "/missing.icc";
    try {
        vov::io::_filed_string(std::wstring(missing.begin(), missing.end()));
        // Reached only if the missing file is read without an exception.
        FAIL() << "no error";
    } catch (const vov::_brxerror_runtime& e) {
        EXPECT_EQ(std::string(e.what()), "Can't read file '" + missing + "'");
        // where() names the header and line of the throw, so moving that code changes this
        // expected text.
        EXPECT_STREQ(e.where(), "zuzivu/vivirovar/io/filed_string.h, 42");
    }
}

}  // namespace
