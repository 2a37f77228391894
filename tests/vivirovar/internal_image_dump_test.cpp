/*
 * Tests the binary dump of an internal image. A dump is a text header of signature, width and
 * height, and metadata length, followed by the metadata text and three raw float planes b, e and
 * f. The dump_format functions write and read each part separately, and dump_internal,
 * restore_internal and restore_internal_meta combine them into whole images. The tests show that
 * header reading seeks to the stream start itself and that numbers come out in plain decimal
 * whatever the stream's locale. Planes must survive bit for bit, and malformed or short input
 * gives a runtime error.
 */
#include "vivirovar/internal_image_dump.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vivirovar/internal_image.h"
#include "vivirovar/zorerror.h"

namespace {

namespace dump = vov::image::dump_format;

// Bytes of a dump with the given header text after the signature.
std::string with_signature(const std::string& rest) {
    // The signature is the in-memory bytes of kSignature, the same four bytes the writer emits on
    // this machine.
    std::string bytes(4, '\0');
    const std::int32_t signature = dump::kSignature;
    std::memcpy(bytes.data(), &signature, 4);
    return bytes + rest;
}

// Three planes of samples floats each, filled with a non-zero byte that header reading must leave
// in the stream.
std::string planes(int samples) { return std::string(3 * samples * sizeof(float), '\x7f'); }

// A numeric facet that groups thousands, as many user locales do.
struct Grouping : std::numpunct<char> {
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(InternalImageDumpHeader, IsTheSignatureSizesAndMetadataLength) {
    const std::string meta(150, 'm');
    std::ostringstream out;
    // The stream has both a grouping locale and hex set; the header must still be plain decimal.
    out.imbue(std::locale(std::locale::classic(), new Grouping));
    out << std::hex;
    dump::write_header(out, 3, 2, meta);
    // The length 150 is in decimal, and the metadata starts right after its newline.
    EXPECT_EQ(out.str(), "3210\n3 2\n150\n" + meta);

    std::ostringstream wide;
    wide.imbue(std::locale(std::locale::classic(), new Grouping));
    dump::write_header(wide, 12000, 1000, "");
    EXPECT_EQ(wide.str(), "3210\n12000 1000\n0\n");
}

TEST(InternalImageDumpHeader, ReadsFromTheStartWhereverTheStreamStands) {
    struct Case { const char* name; std::string rest; int width, height; std::string text; };
    // Numbers may have any white space around them and a leading plus sign. Exactly one character
    // after the length is skipped, whatever it is, and width and height are passed on unchecked.
    const Case kCases[] = {
        {"written form", "\n3 2\n5\nhello" + planes(6), 3, 2, "hello"},
        {"white space around numbers", " \t3\n\n 2  \r\n+5xhello", 3, 2, "hello"},
        {"any character after the length", "\n3 2\n5 hello", 3, 2, "hello"},
        {"empty text", "\n1 1\n0\n", 1, 1, ""},
        {"sizes are the image's business", "\n-4 0\n2\nab", -4, 0, "ab"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(with_signature(c.rest));
        // Leaving the stream inside the header shows that read_header seeks back to the start
        // itself.
        in.seekg(7);
        const dump::_header header = dump::read_header(in);
        EXPECT_EQ(header.width, c.width);
        EXPECT_EQ(header.height, c.height);
        EXPECT_EQ(header.meta_text, c.text);
    }
}

// Requires read_header to throw the runtime error with exactly this what text.
void expect_refused(const std::string& bytes, const char* what) {
    std::istringstream in(bytes);
    try {
        dump::read_header(in);
        ADD_FAILURE() << "accepted";
    } catch (const vov::_brxerror_runtime& e) {
        EXPECT_STREQ(e.what(), what);
    }
}

TEST(InternalImageDumpHeader, RefusesOtherSignatures) {
    // Wrong bytes, empty input and inputs shorter than four bytes all give the same signature
    // error.
    for (const std::string bytes : {"0123\n3 2\n0\n", "", "32", "321", "II*\0\n3 2\n0\n"}) {
        SCOPED_TRACE(bytes);
        expect_refused(bytes, "Invalid signature");
    }
}

TEST(InternalImageDumpHeader, RefusesMalformedNumbersAndLengths) {
    struct Case { const char* name; std::string rest; };
    // Missing or non-numeric numbers, a width beyond int, and lengths that are negative or exceed
    // the bytes present all give the same read error. A length of 2147483647 fails just like one
    // that is a single byte too long.
    const Case kCases[] = {
        {"no numbers", "\n"},
        {"letters for width", "\nx 2\n0\n"},
        {"height missing", "\n3\n"},
        {"width past int", "\n2147483648 1\n0\n"},
        {"length missing", "\n3 2\n\n"},
        {"negative length", "\n3 2\n-5\nhello"},
        {"length past the end", "\n3 2\n6\nhello"},
        {"huge length", "\n3 2\n2147483647\nhello"},
        {"nothing after the length", "\n3 2\n0"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        expect_refused(with_signature(c.rest), "Can't read from stream");
    }
}

TEST(InternalImageDumpPlanes, MustBeThereBeforeTheyAreRead) {
    // The size to check is passed directly, whatever the header says. For 3 x 2 the planes need 3
    // * 6 * 4 = 72 bytes, and extra bytes are allowed. Sizes whose byte count cannot be present,
    // such as 10^10 pixels or 65536 * 32768 = 2^31 pixels, fail as a short stream does.
    struct Case { const char* name; int width, height; std::size_t bytes; bool accepted; };
    const Case kCases[] = {
        {"exact", 3, 2, 72, true},
        {"extra bytes after plane f", 3, 2, 80, true},
        {"cut inside plane f", 3, 2, 71, false},
        {"only plane b", 3, 2, 24, false},
        {"ten billion pixels", 100000, 100000, 72, false},
        {"product past int", 65536, 32768, 72, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // A 0 x 0 header with empty metadata, so everything after it counts as plane bytes.
        std::istringstream in(with_signature("\n0 0\n0\n") + std::string(c.bytes, '\0'));
        dump::read_header(in);
        if (c.accepted) {
            EXPECT_NO_THROW(dump::check_planes(in, c.width, c.height));
        } else {
            try {
                dump::check_planes(in, c.width, c.height);
                ADD_FAILURE() << "accepted";
            } catch (const vov::_brxerror_runtime& e) {
                EXPECT_STREQ(e.what(), "Can't read from stream");
                // check_planes must report the short stream from this fixed location.
                EXPECT_STREQ(e.where(), "zuzivu/vivirovar/internal_image, 1019");
            }
        }
    }
}

TEST(InternalImageDumpPlanes, ComeBackBitForBit) {
    // Signed zero, the largest float, a denormal and a NaN with a payload must come back with
    // identical bits, which formatted numbers would not keep.
    const std::vector<float> b = {0.f, -0.f, 1.5f, 3.4e38f, 1e-45f, std::nanf("7")};
    std::ostringstream out;
    dump::write_header(out, 3, 2, "text");
    dump::write_plane(out, b.data(), b.size());
    std::istringstream in(out.str());
    dump::read_header(in);
    std::vector<float> back(b.size());
    dump::read_plane(in, back.data(), back.size());
    EXPECT_EQ(std::memcmp(back.data(), b.data(), b.size() * sizeof(float)), 0);
    // The one plane has been read to the end, so even one more sample fails.
    EXPECT_THROW(dump::read_plane(in, back.data(), 1), vov::_brxerror_runtime);
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// Whole images

using vov::image::_internal_image;
using vov::image::_internal_image_meta;

// A 3 x 2 image whose planes hold zero, negative zero, a denormal and a quiet NaN, to test
// bit-exact round trips.
std::unique_ptr<_internal_image> sample_image() {
    auto image = std::make_unique<_internal_image>(new _internal_image_meta(3, 2, 0.25494695f));
    const float b[6] = {0.f, 0.5f, 1.f, 2.3667f, 89.f, 1e-45f};
    const float e[6] = {-0.96f, -0.f, 0.f, 0.1f, 0.5f, std::numeric_limits<float>::quiet_NaN()};
    const float f[6] = {0.3f, -0.3f, 1e-38f, 0.96f, -0.5f, 0.125f};
    std::memcpy(image->channelb().data(), b, sizeof b);
    std::memcpy(image->channele().data(), e, sizeof e);
    std::memcpy(image->channelf().data(), f, sizeof f);
    return image;
}

std::string dump_of(const _internal_image& image) {
    std::ostringstream out;
    vov::image::dump_internal(out, image);
    return out.str();
}

std::string meta_text_of(const vov::image::_generic_image_meta& meta) {
    std::ostringstream out;
    meta.serialize(out);
    return out.str();
}

// Compares raw bytes rather than float values, so a NaN and -0 each match themselves.
bool same_bits(const vov::image::_raster_channel<float>& a, const vov::image::_raster_channel<float>& b) {
    return a.size() == b.size() &&
           std::memcmp(a.data(), b.data(), static_cast<std::size_t>(a.size()) * sizeof(float)) == 0;
}

TEST(InternalImageDump, HeaderMetadataThenPlanes) {
    const auto image = sample_image();
    const std::string bytes = dump_of(*image);
    const std::string text = meta_text_of(image->get_image_meta());
    // The expected header is built from the real metadata size, so the test does not depend on the
    // exact metadata text.
    const std::string header = "3210\n3 2\n" + std::to_string(text.size()) + "\n";
    // The planes are 3 * 6 floats * 4 bytes = 72 bytes.
    ASSERT_EQ(bytes.size(), header.size() + text.size() + 72);
    EXPECT_EQ(bytes.substr(0, header.size()), header);
    EXPECT_EQ(bytes.substr(header.size(), text.size()), text);
    // The planes follow in b, e, f order, so e starts 24 bytes (6 floats) after the metadata.
    EXPECT_EQ(std::memcmp(bytes.data() + header.size() + text.size() + 24, image->channele().data(), 24), 0);
}

TEST(InternalImageDump, RoundTripsBitForBit) {
    const auto image = sample_image();
    // Looks up the EXIF entry through operator[] before dumping, so the metadata comparison below
    // includes whatever that lookup leaves in the format blocks.
    image->get_image_meta().get_format_blocks()["EXIF"];
    struct Case { const char* name; std::string bytes; std::streamoff start; };
    const std::string bytes = dump_of(*image);
    // Offset 40 lies inside the metadata, which shows both restore functions start from the stream
    // origin; bytes after plane f are ignored.
    const Case kCases[] = {
        {"from the start", bytes, 0},
        {"stream left in the middle", bytes, 40},
        {"extra bytes after plane f", bytes + "trailer", 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.bytes);
        in.seekg(c.start);
        const std::unique_ptr<_internal_image> back(vov::image::restore_internal(in));
        EXPECT_TRUE(same_bits(back->channelb(), image->channelb()));
        EXPECT_TRUE(same_bits(back->channele(), image->channele()));
        EXPECT_TRUE(same_bits(back->channelf(), image->channelf()));
        EXPECT_EQ(back->get_width(), 3);
        EXPECT_EQ(back->get_height(), 2);
        EXPECT_FLOAT_EQ(back->get_B0(), 0.25494695f);
        EXPECT_EQ(meta_text_of(back->get_image_meta()), meta_text_of(image->get_image_meta()));

        // Seeks back to the case's start offset, so restore_internal_meta is also tested from
        // inside the stream.
        in.seekg(c.start);
        const std::unique_ptr<_internal_image_meta> meta(vov::image::restore_internal_meta(in));
        EXPECT_EQ(meta->get_width(), 3);
        EXPECT_EQ(meta->get_height(), 2);
        EXPECT_EQ(meta_text_of(*meta), meta_text_of(image->get_image_meta()));
    }
}

// A dump with the given metadata text and some plane bytes.
std::string forged(int width, int height, const std::string& text, std::size_t plane_bytes) {
    // Writes a valid header around any metadata text, so the metadata and the plane bytes can
    // disagree with the header's sizes.
    std::ostringstream out;
    dump::write_header(out, width, height, text);
    return out.str() + std::string(plane_bytes, '\0');
}

TEST(InternalImageDump, RefusesBrokenDumps) {
    const std::string good = dump_of(*sample_image());
    const std::string huge_meta = meta_text_of(_internal_image_meta(100000, 100000, 1.f));
    struct Case { const char* name; std::string bytes; const char* what; };
    // Each case damages a real dump: a different signature, cuts at the end of plane f or before
    // all the planes, and replaced headers whose lengths are too large. Forged metadata gives
    // either a pixel count the bytes cannot hold or text without the expected node.
    const Case kCases[] = {
        {"other byte order", "0123" + good.substr(4), "Invalid signature"},
        {"cut inside plane f", good.substr(0, good.size() - 1), "Can't read from stream"},
        {"cut after the metadata", good.substr(0, good.size() - 72), "Can't read from stream"},
        {"metadata length 2^31", "3210\n3 2\n2147483648\n" + good.substr(13), "Can't read from stream"},
        {"metadata longer than the file", "3210\n3 2\n99999\n" + good.substr(13), "Can't read from stream"},
        // The metadata's size wins over the header's, and is checked against
        // the bytes present before the planes are made.
        {"ten billion pixels", forged(3, 2, huge_meta, 72), "Can't read from stream"},
        {"not metadata", forged(3, 2, "<html></html>", 72), "Can't find node"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.bytes);
        try {
            // The delete only matters if restore_internal wrongly accepts a case and returns an
            // image.
            delete vov::image::restore_internal(in);
            ADD_FAILURE() << "accepted";
        } catch (const vov::_brxerror_runtime& e) {
            EXPECT_STREQ(e.what(), c.what);
        }
    }
}

// Metadata of 0 x 5 gets through the dump reader and reaches the image constructor. There it fails
// the image's own assertion, a logic error rather than a runtime error.
TEST(InternalImageDump, EmptyImageSizeIsTheImagesAssertion) {
    const std::string text = meta_text_of(_internal_image_meta(0, 5, 1.f));
    std::istringstream in(forged(3, 2, text, 72));
    try {
        delete vov::image::restore_internal(in);
        ADD_FAILURE() << "accepted";
    } catch (const vov::_brxerror_logic& e) {
        EXPECT_STREQ(e.what(), "Assertion '( get_width() > 0 ) && ( get_height() > 0 )'");
    }
}

}  // namespace
