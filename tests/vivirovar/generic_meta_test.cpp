/*
 * Tests the XML form of image metadata. Named typed tags, width and height among them, are written
 * inside internal, and each named format block is written as an external element. Tags are built
 * by the write adapters and decoded by the read adapters, while the serialized and
 * deserialize_text fixtures drive the writer and reader. Reading merges into an existing object
 * and tolerates layout noise. On structural errors it throws "Can't find node" and leaves the
 * target unchanged. Further tests cover copy_meta, checking by xmllint when installed, and reading
 * truncated and bit-flipped documents.
 */
#include "vivirovar/generic_meta.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "support/command.h"
#include "support/temp_folder.h"
#include "vivirovar/meta/meta_adapter_binary.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/meta/meta_adapter_history.h"
#include "vivirovar/meta/meta_adapter_int.h"
#include "vivirovar/meta/meta_adapter_object.h"
#include "vivirovar/meta/meta_adapter_rational.h"
#include "vivirovar/meta/meta_adapter_string.h"
#include "vivirovar/meta_fixtures.h"

namespace {

using namespace vov::image;
using vov::testing::_test_meta;
using vov::testing::deserialize_text;
using vov::testing::make_tag;
using vov::testing::serialized;

// The whole document for a meta holding only its size: the two internal tags appear height first,
// and each integer value is followed by a tab.
const char* const kSevenLines =
    "<?xml version=\"1.0\"?>\n"
    "<meta>\n"
    "  <internal>\n"
    "    <tag name=\"height\" type=\"meta::type::integer\" size=\"1\">480\t</tag>\n"
    "    <tag name=\"width\" type=\"meta::type::integer\" size=\"1\">640\t</tag>\n"
    "  </internal>\n"
    "</meta>\n";

// A minimal serializable object so that object tags can be built; the writer replaces such tags'
// data with ***hidden***, as the round-trip test expects.
class Blob : public _serializable {
public:
    explicit Blob(std::string bytes) : bytes_(std::move(bytes)) {}
    std::string serial_type() const override { return "rgb24"; }
    std::string serial_data() const override { return bytes_; }

private:
    std::string bytes_;
};

// A meta made only from a size must write exactly the seven lines above.
TEST(MetaXml, WritesTheSizeOnlyDocument) {
    const _test_meta meta(640, 480);
    EXPECT_EQ(meta.get_width(), 640);
    EXPECT_EQ(meta.get_height(), 480);
    EXPECT_EQ(serialized(meta), kSevenLines);
}

TEST(MetaXml, WritesBlocks) {
    _test_meta meta(640, 480);
    // The & in the value must come out as &amp; inside the EXIF external element.
    meta.get_format_blocks()["EXIF"].put_tag("Make", _meta_tag_write_string::create_tag(L"A&B"));
    EXPECT_EQ(serialized(meta),
              "<?xml version=\"1.0\"?>\n"
              "<meta>\n"
              "  <internal>\n"
              "    <tag name=\"height\" type=\"meta::type::integer\" size=\"1\">480\t</tag>\n"
              "    <tag name=\"width\" type=\"meta::type::integer\" size=\"1\">640\t</tag>\n"
              "  </internal>\n"
              "  <external format=\"EXIF\">\n"
              "    <tag name=\"Make\" type=\"meta::type::string\" size=\"1\">A&amp;B</tag>\n"
              "  </external>\n"
              "</meta>\n");

    // An empty block is its two lines, and reads back as an existing block.
    _test_meta with_empty(1, 1);
    // operator[] creates the block empty; it must still be written and read back as a block that
    // exists but holds no tags.
    with_empty.get_format_blocks()["Empty"];
    const std::string text = serialized(with_empty);
    EXPECT_NE(text.find("  <external format=\"Empty\">\n  </external>\n"), std::string::npos);
    _test_meta back(0, 0);
    deserialize_text(text, back);
    ASSERT_EQ(back.get_format_blocks().count("Empty"), 1u);
    EXPECT_TRUE(back.get_format("Empty").empty());
}

// A history tag's own text form already escapes its operations, so ' becomes &apos;. The XML
// writer then escapes that text again, turning the & of &apos; into &amp;apos;. A plain string tag
// is escaped once. Reading undoes both layers and gives back the original operation.
TEST(MetaXml, EscapesStringsAndHistoriesOnTopOfTheirOwnForm) {
    std::wstring software = L"S", version = L"1", when = L"t";
    std::vector<std::wstring> operations = {L"it's <b> & \"q\""};
    const _history_op record(software, version, when, operations);

    _test_meta meta(2, 2);
    meta.put_tag("s", _meta_tag_write_string::create_tag(L"x<y & 'z'"));
    meta.get_format_blocks()["Operations History"].put_tag(
        "0", _meta_tag_write_history::create_tag(record));
    const std::string text = serialized(meta);
    EXPECT_NE(text.find(">x&lt;y &amp; &apos;z&apos;</tag>"), std::string::npos);
    EXPECT_NE(text.find(">Software S\nVersion 1\nDate and time t\n"
                        "Operation it&amp;apos;s &amp;lt;b&amp;gt; &amp;amp; "
                        "&amp;quot;q&amp;quot;\n</tag>\n"),
              std::string::npos);

    _test_meta back(0, 0);
    deserialize_text(text, back);
    EXPECT_EQ(_meta_tag_read_string::wget(back.get_tag("s")), L"x<y & 'z'");
    const _history_op read =
        _meta_tag_read_history::get(back.get_format("Operations History").get_tag("0"));
    EXPECT_EQ(read.get_operations(), operations);
}

// Random collections of every kind written by the adapters come back byte
// for byte; tags of kinds the writer hides come back as "***hidden***".
TEST(MetaXml, RandomCollectionsRoundTrip) {
    // A fixed seed makes any failing round reproducible.
    std::mt19937 rng(20101);
    // Draws from 0 to n - 1 by modulo; for example, pick(5) gives 0 to 4.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto random_name = [&] {
        // The alphabet includes space and the XML-special & and '. Subtracting one from sizeof
        // keeps the terminating null out of the draw.
        static const char alphabet[] = "abcXYZ09:_ .&'-";
        std::string name;
        const int length = pick(8);
        for (int k = 0; k < length; ++k) name += alphabet[pick(sizeof alphabet - 1)];
        return name;
    };
    auto random_text = [&] {
        // Mixes XML-special characters, a tab and non-ASCII letters; one text in four also gets a
        // character beyond U+FFFF.
        static const wchar_t pieces[] = L"aZ &<>'\"\t\u00e9\u0416\u20ac";
        std::wstring text;
        const int length = pick(12);
        for (int k = 0; k < length; ++k) text += pieces[pick(sizeof pieces / sizeof(wchar_t) - 1)];
        if (pick(4) == 0) text += L'\U0001F600';
        return text;
    };
    // Draws one of nine kinds: the seven adapter kinds, an object tag with made-up data, and a tag
    // of unknown type with a size of 0 to 2.
    auto random_tag = [&]() -> _meta_tag {
        switch (pick(9)) {
            case 0: {
                std::vector<int> v(pick(5));
                for (auto& x : v) x = static_cast<int>(rng());
                return _meta_tag_write_int::create_tag(v);
            }
            case 1: {
                std::vector<float> v(pick(5));
                // Scales by 2 to the power pick(60) - 60, which lies between 2^-60 and 2^-1, so
                // floats of many exponents and both signs occur. For example, a draw of 3e9 with
                // pick 59 gives (3e9 - 2e9) / 2 = 5e8.
                for (auto& x : v) x = std::ldexp(static_cast<float>(rng()) - 2e9f, pick(60) - 60);
                return _meta_tag_write_float::create_tag(v);
            }
            case 2: {
                std::vector<_rational> v(pick(4));
                // Subtracting 2e9 from the 32-bit draw gives both negative and positive
                // numerators.
                for (auto& x : v) x = _rational(static_cast<long>(rng()) - 2000000000L, rng());
                return _meta_tag_write_rational::create_tag(v);
            }
            case 3: return _meta_tag_write_string::create_tag(random_text());
            case 4: {
                std::string bytes(pick(40), '\0');
                for (auto& b : bytes) b = static_cast<char>(rng());
                return _meta_tag_write_binary::create_tag(bytes);
            }
            case 5: {
                std::wstring s = random_text(), v = random_text(), d = random_text();
                std::vector<std::wstring> ops(pick(4));
                for (auto& op : ops) op = random_text();
                return _meta_tag_write_history::create_tag(_history_op(s, v, d, ops));
            }
            case 6: {
                std::string bytes(pick(30), '\0');
                for (auto& b : bytes) b = static_cast<char>(rng());
                return _meta_tag_write_object::create_tag(Blob(bytes));
            }
            case 7: return make_tag("meta::type::object", 1, "secret");
            default: return make_tag("unknown TYPE", static_cast<unsigned long>(pick(3)), "x");
        }
    };
    // Object tags and tags of unknown type are expected back with their type and size kept but
    // ***hidden*** as data.
    auto expected_back = [](const _meta_tag& tag) {
        if (tag.type() == "meta::type::object" || tag.type() == "unknown TYPE")
            return make_tag(tag.type().c_str(), tag.size(), "***hidden***");
        return tag;
    };

    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        _test_meta meta(pick(5000), pick(5000));
        const int own = pick(6);
        for (int k = 0; k < own; ++k) meta.put_tag(random_name(), random_tag());
        const int blocks = pick(4);
        for (int b = 0; b < blocks; ++b) {
            auto& block = meta.get_format_blocks()[random_name()];
            const int tags = pick(6);
            for (int k = 0; k < tags; ++k) block.put_tag(random_name(), random_tag());
        }

        const std::string text = serialized(meta);
        // Starting at -1 by -1 makes the width and height checks depend on what the document
        // holds.
        _test_meta back(-1, -1);
        deserialize_text(text, back);

        // Sizes count width and height as well as the random tags; equal sizes with every source
        // tag found mean no extra tags were read.
        ASSERT_EQ(back.size(), meta.size()) << text;
        for (const auto& [name, tag] : meta) {
            SCOPED_TRACE(name);
            EXPECT_EQ(back.get_tag(name), expected_back(tag));
        }
        // The same check for blocks: equal block counts, then each block's size and each of its
        // tags.
        ASSERT_EQ(back.get_format_blocks().size(), meta.get_format_blocks().size());
        for (const auto& [format, block] : meta.get_format_blocks()) {
            const _meta_collection& read = back.get_format(format);
            ASSERT_EQ(read.size(), block.size());
            for (const auto& [name, tag] : block) EXPECT_EQ(read.get_tag(name), expected_back(tag));
        }
        // Writing what was read gives the same document.
        EXPECT_EQ(serialized(back), text);
    }
}

// Reading into a non-empty meta merges internal tags by name: width is replaced, while height and
// own stay. A block named in the document replaces the target's block of that format, and blocks
// not named, such as TIFF, are left as they were.
TEST(MetaXml, ReadingMergesIntoTheTarget) {
    _test_meta target(10, 20);
    target.put_tag("own", _meta_tag_write_int::create_tag(1));
    target.get_format_blocks()["EXIF"].put_tag("old", _meta_tag_write_int::create_tag(1));
    target.get_format_blocks()["TIFF"].put_tag("kept", _meta_tag_write_int::create_tag(1));

    const std::string text =
        "<meta><internal>"
        "<tag name=\"width\" type=\"meta::type::integer\" size=\"1\">99\t</tag>"
        "</internal>"
        "<external format=\"EXIF\">"
        "<tag name=\"new\" type=\"meta::type::integer\" size=\"1\">2\t</tag>"
        "</external></meta>";
    deserialize_text(text, target);
    EXPECT_EQ(target.get_width(), 99);
    EXPECT_EQ(target.get_height(), 20);
    EXPECT_EQ(target.count("own"), 1u);
    // The block is replaced whole, not tag by tag.
    EXPECT_EQ(target.get_format("EXIF").count("old"), 0u);
    EXPECT_EQ(_meta_tag_read_int::get(target.get_format("EXIF").get_tag("new")), 2);
    EXPECT_EQ(target.get_format("TIFF").count("kept"), 1u);
}

TEST(MetaXml, ToleratesLayoutButNotMissingElements) {
    // No header, other indentation, text between elements, CR LF lines, an
    // "external" before "internal" (passed over), and a last block cut off.
    const std::string text =
        "\r\n<meta>\r\n junk\t<internal> <tag name=\"a\" type=\"t\" size=\"1\">x</tag>\r\n"
        "</internal> more junk\n"
        "<external format=\"B1\"><tag name=\"b\" type=\"t\" size=\"2\">y</tag></external>\n"
        "<external><tag name=\"c\" type=\"t\" size=\"1\">z</tag></external>\n"
        "<external format=\"B3\"><tag name=\"d\" type=\"t\" size=\"1\">w</tag>\n"
        "</meta>";
    _test_meta meta(1, 1);
    deserialize_text(text, meta);
    EXPECT_EQ(meta.get_tag("a"), make_tag("t", 1, "x"));
    EXPECT_EQ(meta.get_format("B1").get_tag("b"), make_tag("t", 2, "y"));
    // An external element without a format attribute is stored under the empty format name.
    EXPECT_EQ(meta.get_format("").get_tag("c"), make_tag("t", 1, "z"));
    // Only B1 and the unnamed block are kept; B3, whose element is never closed, is dropped.
    EXPECT_EQ(meta.get_format_blocks().size(), 2u);

    const std::string passed_over =
        "<meta><external format=\"E\"></external><internal></internal></meta>";
    _test_meta other(1, 1);
    deserialize_text(passed_over, other);
    // The external before internal is passed over, so no block is read at all.
    EXPECT_TRUE(other.get_format_blocks().empty());

    // Dropping the last three characters removes the end of </meta> and the final newline.
    const std::string seven = kSevenLines;
    // Each of these lacks a required element, so reading throws. The serialization check after it
    // shows that the target kept its size and gained nothing.
    const std::string failing[] = {
        "",
        "<meta><external format=\"E\"></external></meta>",  // no internal
        seven.substr(0, seven.size() - 3),                   // cut before "</meta>"
        "<meta><internal></meta>",
        "</meta><meta><internal></internal>",
    };
    for (const auto& f : failing) {
        SCOPED_TRACE(f);
        // Given a 3 by 4 size so that a partial read would show in the comparison below.
        _test_meta untouched(3, 4);
        try {
            deserialize_text(f, untouched);
            ADD_FAILURE() << "read";
        } catch (const vov::_brxerror_runtime& e) {
            EXPECT_STREQ(e.what(), "Can't find node");
        }
        EXPECT_EQ(serialized(untouched), serialized(_test_meta(3, 4)));
    }
}

// copy_meta copies only some internal tags: thumbnail and DPI travel, while the target keeps its
// own size and other is not brought over. A source block replaces the target's block of the same
// format, dropping stale here. TIFF, absent from the source, stays.
TEST(MetaXml, FormatsAndCopies) {
    _test_meta from(100, 50);
    from.put_tag(VOV_META_THUMBNAIL, _meta_tag_write_object::create_tag(Blob("abc")));
    from.put_tag(VOV_META_DPI, _meta_tag_write_float::create_tag(300.f));
    from.put_tag("other", _meta_tag_write_int::create_tag(7));
    from.get_format_blocks()["EXIF"].put_tag("Make", _meta_tag_write_string::create_tag(L"A"));

    _test_meta to(640, 480);
    to.get_format_blocks()["TIFF"].put_tag("x", _meta_tag_write_int::create_tag(1));
    to.get_format_blocks()["EXIF"].put_tag("stale", _meta_tag_write_int::create_tag(1));
    _generic_image_meta::copy_meta(from, to);
    EXPECT_EQ(to.get_width(), 640);
    EXPECT_EQ(to.get_height(), 480);
    EXPECT_EQ(to.get_tag(VOV_META_THUMBNAIL), from.get_tag(VOV_META_THUMBNAIL));
    EXPECT_EQ(to.get_tag(VOV_META_DPI), from.get_tag(VOV_META_DPI));
    EXPECT_EQ(to.count(VOV_META_B0), 0u);
    EXPECT_EQ(to.count("other"), 0u);
    EXPECT_EQ(to.get_format("TIFF").count("x"), 1u);
    EXPECT_EQ(to.get_format("EXIF").count("stale"), 0u);
    EXPECT_EQ(to.get_format("EXIF").count("Make"), 1u);

    const std::string before = serialized(to);
    // Copying a meta onto itself must leave its document unchanged.
    _generic_image_meta::copy_meta(to, to);
    EXPECT_EQ(serialized(to), before);

    try {
        // Asking for an absent format throws a runtime error naming it and its location.
        to.get_format("CIFF");
        ADD_FAILURE() << "found a missing block";
    } catch (const vov::_brxerror_runtime& e) {
        EXPECT_STREQ(e.what(), "Metadata format 'CIFF' not found");
        EXPECT_STREQ(e.where(), "zuzivu/vivirovar/generic_meta, 74");
    }

    // get_width throws when its tag has the wrong kind, and get_height throws when its tag is
    // gone.
    _test_meta broken(1, 1);
    broken.put_tag(VOV_META_WIDTH, _meta_tag_write_float::create_tag(1.f));
    EXPECT_THROW(broken.get_width(), vov::_brxerror_runtime);
    broken.erase(VOV_META_HEIGHT);
    EXPECT_THROW(broken.get_height(), vov::_brxerror_runtime);
}

TEST(MetaXml, XmllintAcceptsTheDocument) {
    // Writes a document with each tag kind, an empty tag and non-ASCII text, and expects xmllint
    // to accept it; skipped when the tool is not installed.
    if (!vov_test::have_tool("xmllint")) GTEST_SKIP() << "no xmllint";
    std::wstring software = L"REV", version = L"4", when = L"2010-05-04 12:30:00";
    std::vector<std::wstring> operations = {L"crop(1, 2) & 'so' <on>", L"\u044f"};
    _test_meta meta(640, 480);
    meta.put_tag(VOV_META_DPI, _meta_tag_write_float::create_tag(72.f));
    meta.put_tag(VOV_META_B0, _meta_tag_write_float::create_tag(-1.f));
    // A default-constructed tag, written among the others.
    meta.put_tag("secret", _meta_tag());
    auto& exif = meta.get_format_blocks()["EXIF"];
    exif.put_tag("Make", _meta_tag_write_string::create_tag(L"A&B \"q\" <x> \u00e9"));
    exif.put_tag("Exposure", _meta_tag_write_rational::create_tag(_rational(1, 250)));
    exif.put_tag("Raw", _meta_tag_write_binary::create_tag("\x01\x02\xff"));
    meta.get_format_blocks()["Operations History"].put_tag(
        "1", _meta_tag_write_history::create_tag(_history_op(software, version, when, operations)));

    vov_test::TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string path = folder.path() + "/meta.xml";
    {
        // Binary mode keeps the bytes as written; the stream closes at the end of this block,
        // flushing the file before xmllint reads it.
        std::ofstream out(path, std::ios::binary);
        meta.serialize(out);
    }
    // A zero status means xmllint ran and reported no error.
    const int status = std::system(("xmllint --noout " + vov_test::quoted(path)).c_str());
    EXPECT_EQ(status, 0);
}

// Reads every tag of a metadata object with the reader of its kind; the
// readers either decode or raise the library's error.
void read_every_tag(const _generic_image_meta& meta) {
    // Decodes a tag with the reader for its type name, so tags of other types, hidden ones
    // included, are not decoded. A library error counts as refusal; any other exception escapes
    // and fails the test.
    auto read = [](const _meta_tag& tag) {
        try {
            if (tag.type() == G_MTT_INTEGER) _meta_tag_read_int::mget(tag);
            if (tag.type() == G_MTT_FLOAT) _meta_tag_read_float::mget(tag);
            if (tag.type() == G_MTT_RATIONAL) _meta_tag_read_rational::mget(tag);
            if (tag.type() == G_MTT_STRING) _meta_tag_read_string::wget(tag);
            if (tag.type() == G_MTT_BINARY) _meta_tag_read_binary::get(tag);
            if (tag.type() == G_MTT_HISTORY) _meta_tag_read_history::get(tag);
        } catch (const vov::_brxerror&) {
            // refused: what a reader must do with a damaged tag
        }
    };
    // Covers the internal tags first, then every tag of every block.
    for (const auto& [name, tag] : meta) read(tag);
    for (const auto& [format, block] : meta.get_format_blocks())
        for (const auto& [name, tag] : block) read(tag);
}

// Reads a damaged document: it either reads (partly) or fails with the
// library's error; any other exception fails the test.
void read_damaged(const std::string& text) {
    // A document that cannot be read may fail only with "Can't find node". One that reads, fully
    // or partly, must then let every tag be decoded or refused through the library's error.
    _test_meta meta(1, 1);
    try {
        deserialize_text(text, meta);
    } catch (const vov::_brxerror_runtime& e) {
        EXPECT_STREQ(e.what(), "Can't find node");
        return;
    }
    read_every_tag(meta);
}

// Damages a valid document holding each decodable kind in three ways: handmade broken inputs,
// every prefix of the document, and 2000 copies with one to four bits flipped. Each must end in a
// read or the library's error, never in another exception.
TEST(MetaXml, MalformedInputEndsWithTheLibrarysError) {
    std::wstring software = L"S", version = L"1", when = L"t";
    std::vector<std::wstring> operations = {L"a & b", L"c"};
    _test_meta meta(640, 480);
    meta.put_tag(VOV_META_DPI, _meta_tag_write_float::create_tag({72.f, 72.f}));
    meta.put_tag("r", _meta_tag_write_rational::create_tag(_rational(1, 3)));
    meta.get_format_blocks()["EXIF"].put_tag("Make", _meta_tag_write_string::create_tag(L"A&B"));
    meta.get_format_blocks()["EXIF"].put_tag("Raw", _meta_tag_write_binary::create_tag("xyz"));
    meta.get_format_blocks()["Operations History"].put_tag(
        "0", _meta_tag_write_history::create_tag(_history_op(software, version, when, operations)));
    const std::string valid = serialized(meta);

    const std::string handmade[] = {
        "<meta><internal><tag name>x</tag></internal></meta>",
        "<meta><internal><tag name=\"a>x</tag></internal></meta>",
        "<meta><internal></tag><tag name=\"a\">x</internal></meta>",
        "<meta><internal><tag name=\"a\" type=\"meta::type::integer\" size=\"-1\">1</tag>"
        "</internal></meta>",
        "<meta><internal><tag name=\"a\" type=\"meta::type::float\" size=\"2000000000\">1\t"
        "</tag></internal></meta>",
        "<meta><internal><tag name=\"a\" type=\"meta::type::history\" size=\"1\">Software "
        "&#10;</tag></internal></meta>",
        "<meta><internal><tag name=\"a\" type=\"meta::type::string\" size=\"1\">\xff\xfe</tag>"
        "</internal></meta>",
        "<meta><internal><tag name=\"a\" type=\"meta::type::binary\" size=\"1\">A=B=</tag>"
        "</internal></meta>",
        "<meta></internal><internal></meta>",
        "<meta><internal></internal><external format=\"E\"</external></meta>",
        "<meta><internal></internal></external><external format=\"E\"></meta>",
        std::string("<meta>\0<internal>\0</internal></meta>", 36),
    };
    for (const auto& text : handmade) {
        SCOPED_TRACE(text);
        read_damaged(text);
    }
    // Every cut from the empty text up to one character short of the whole document.
    for (std::size_t cut = 0; cut < valid.size(); ++cut) {
        SCOPED_TRACE(cut);
        read_damaged(valid.substr(0, cut));
    }
    std::mt19937 rng(4242);
    for (int round = 0; round < 2000; ++round) {
        std::string damaged = valid;
        // Flips one to four bits, each a random bit of a random byte; for example, 1u << 7 toggles
        // a byte's top bit.
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < flips; ++k)
            damaged[rng() % damaged.size()] ^= static_cast<char>(1u << (rng() % 8));
        SCOPED_TRACE(damaged);
        read_damaged(damaged);
    }
}

}  // namespace
