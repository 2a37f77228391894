/*
 * Tests of the metadata tag collection: storing and looking up tags by name, dumping them one
 * XML-like line per tag, and the `_node` locator that finds a named element in text and splits out
 * its attributes, content and consumed prefix. The reading tests locate an `internal` element,
 * hand it to node2collection and check the type, size and data of the tag it produces. Failures
 * are checked by both the message and the location text that the thrown error carries.
 */
#include "vivirovar/meta_collection.h"

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/meta/meta_adapter_history.h"
#include "vivirovar/meta/meta_adapter_int.h"
#include "vivirovar/meta/meta_adapter_string.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov::image;

// Captures what _dump writes into a string so whole dumps can be compared as text.
std::string dump(const _meta_collection& c) {
    std::ostringstream out;
    c._dump(out);
    return out.str();
}

TEST(MetaCollection, StoresAndFindsTags) {
    _meta_collection c;
    c.put_tag("width", _meta_tag_write_int::create_tag(1));
    // A second put under the same name replaces the first value, so the lookup below yields 2.
    c.put_tag("width", _meta_tag_write_int::create_tag(2));
    // The empty string is an ordinary key and can be stored and found like any other.
    c.put_tag("", _meta_tag_write_float::create_tag(0.5f));
    EXPECT_EQ(_meta_tag_read_int::get(c.get_tag("width")), 2);
    EXPECT_EQ(_meta_tag_read_float::get(c.get_tag("")), 0.5f);

    // A missing name must throw; reaching ADD_FAILURE means get_tag returned instead.
    try {
        c.get_tag("height");
        ADD_FAILURE() << "found a missing tag";
    } catch (const vov::_brxerror_runtime& e) {
        EXPECT_STREQ(e.what(), "Non-existent meta tag 'height' requested");
        EXPECT_STREQ(e.where(), "zuzivu/vivirovar/meta_collection, 172");
    }
}

TEST(MetaCollection, DumpsOneLinePerTagInNameOrder) {
    _meta_collection c;
    c.put_tag("width", _meta_tag_write_int::create_tag(640));
    c.put_tag("ZUZ::B0", _meta_tag_write_float::create_tag(-1.f));
    c.put_tag("Make", _meta_tag_write_string::create_tag(L"x<y & 'z'"));
    c.put_tag("secret", _meta_tag());
    _meta_tag bare_object;
    bare_object.type() = "meta::type::object";
    bare_object.size() = 1;
    bare_object.data() = "AAAA";
    c.put_tag("obj", bare_object);
    _meta_tag other = bare_object;
    other.type() = "meta::type::object::rgb24";
    c.put_tag("thumb", other);
    // Lines come in byte order of the names, so uppercase names sort before lowercase ones.
    // Numbers end with a tab, and string data is escaped. A default tag ("unknown TYPE", size 0)
    // and a tag typed exactly meta::type::object print ***hidden***, while the rgb24 subtype
    // prints its data.
    EXPECT_EQ(dump(c),
              "    <tag name=\"Make\" type=\"meta::type::string\" size=\"1\">"
              "x&lt;y &amp; &apos;z&apos;</tag>\n"
              "    <tag name=\"ZUZ::B0\" type=\"meta::type::float\" size=\"1\">-1\t</tag>\n"
              "    <tag name=\"obj\" type=\"meta::type::object\" size=\"1\">***hidden***</tag>\n"
              "    <tag name=\"secret\" type=\"unknown TYPE\" size=\"0\">***hidden***</tag>\n"
              "    <tag name=\"thumb\" type=\"meta::type::object::rgb24\" size=\"1\">AAAA</tag>\n"
              "    <tag name=\"width\" type=\"meta::type::integer\" size=\"1\">640\t</tag>\n");
    // An empty collection writes nothing at all, with no enclosing element.
    EXPECT_EQ(dump(_meta_collection()), "");
}

TEST(MetaCollection, LocatesElements) {
    // The content stops at the first closing tag, so "rest</tag>" is left out. The consumed text
    // includes the junk before the element.
    const std::string text = "junk<tag name=\"a\" type=\"t\" size=\"1\">x y\n</tag>rest</tag>";
    const _meta_collection::_node node("tag", text);
    EXPECT_EQ(node.content, "x y\n");
    EXPECT_EQ(node.consumed, "junk<tag name=\"a\" type=\"t\" size=\"1\">x y\n</tag>");
    EXPECT_EQ(node.attributes.size(), 3u);
    EXPECT_EQ(node.attributes.at("name"), "a");
    EXPECT_EQ(node.attributes.at("type"), "t");
    EXPECT_EQ(node.attributes.at("size"), "1");

    const _meta_collection::_node meta("meta", "<meta></meta>");
    EXPECT_TRUE(meta.attributes.empty());
    EXPECT_EQ(meta.content, "");

    // Searching from an offset: consumed starts there.
    const std::string two = "<a k=\"1\">x</a><a k=\"2\">y</a>";
    // Offset 14 is the length of the first element "<a k=\"1\">x</a>" (9 + 1 + 4 characters), so
    // the search starts at the second one.
    const _meta_collection::_node second("a", two, 14);
    EXPECT_EQ(second.attributes.at("k"), "2");
    EXPECT_EQ(second.content, "y");
    EXPECT_EQ(second.consumed, "<a k=\"2\">y</a>");

    // An element whose name begins with the searched one is taken for it.
    EXPECT_EQ(_meta_collection::_node("tag", "<tags k=\"1\">z</tag>").content, "z");
    // A later attribute of the same name wins.
    EXPECT_EQ(_meta_collection::_node("e", "<e a=\"1\" a=\"2\"></e>").attributes.at("a"), "2");
}

TEST(MetaCollection, ElementsThatCannotBeLocated) {
    // Every text must fail with the same message. Together they show that the syntax is strict:
    // values need double quotes, and blanks are not allowed around "=" or before ">".
    const char* texts[] = {
        "",
        "<tag name=\"a\">x",                // no closing tag
        "x</tag>",                          // no opening tag
        "</tag><tag name=\"a\">x",          // closing tag before the opening one
        "<tag name=\"a\"",                  // opening tag without its end
        "<tag name=\"a\"</tag>",            // ... ended by the closing tag
        "<tag name>x</tag>",                // attribute without "="
        "<tag name=>x</tag>",               // "=" at the end
        "<tag name=\"a>x</tag>",            // value without its closing quote
        "<tag name='a'>x</tag>",            // single quotes
        "<tag name=\"a\" >x</tag>",         // blank before ">"
        "<tag name = \"a\">x</tag>",        // blanks around "="
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        try {
            _meta_collection::_node("tag", text);
            ADD_FAILURE() << "located";
        } catch (const vov::_brxerror_runtime& e) {
            EXPECT_STREQ(e.what(), "Can't find node");
            EXPECT_STREQ(e.where(), "zuzivu/vivirovar/meta_collection, 127");
        }
    }
    // A start offset past the end of the 12-character text also throws.
    EXPECT_THROW(_meta_collection::_node("tag", "<tag>x</tag>", 13), vov::_brxerror_runtime);
}

// The size is read with a leading blank and a sign allowed and trailing text ignored. A
// non-number, a missing size or a value beyond 32 bits gives 0, and "-1" wraps to the largest
// unsigned long. A missing name or type gives an empty string, and string data comes back
// unescaped.
TEST(MetaCollection, ReadsTagLists) {
    struct Case {
        const char* name;
        const char* content;
        const char* tag_name;
        const char* type;
        unsigned long size;
        const char* data;
    };
    const Case cases[] = {
        {"plain", "<tag name=\"w\" type=\"meta::type::integer\" size=\"1\">7\t</tag>", "w",
         "meta::type::integer", 1, "7\t"},
        {"unescaped", "<tag name=\"s\" type=\"meta::type::string\" size=\"1\">a&amp;b&lt;</tag>",
         "s", "meta::type::string", 1, "a&b<"},
        {"size abc", "<tag name=\"s\" type=\"t\" size=\"abc\">x</tag>", "s", "t", 0, "x"},
        {"no size", "<tag name=\"s\" type=\"t\">x</tag>", "s", "t", 0, "x"},
        {"size with blanks and text", "<tag name=\"s\" type=\"t\" size=\" +12xyz\">x</tag>", "s",
         "t", 12, "x"},
        {"negative size wraps", "<tag name=\"s\" type=\"t\" size=\"-1\">x</tag>", "s", "t",
         static_cast<unsigned long>(-1), "x"},
        {"size beyond 32 bits", "<tag name=\"s\" type=\"t\" size=\"99999999999\">x</tag>", "s",
         "t", 0, "x"},
        {"no type", "<tag name=\"s\" size=\"1\">x</tag>", "s", "", 1, "x"},
        {"no name", "<tag type=\"t\" size=\"1\">x</tag>", "", "t", 1, "x"},
        {"no attributes", "<tag>x</tag>", "", "", 0, "x"},
        {"later wins",
         "<tag name=\"s\" type=\"a\" size=\"1\">1</tag>\n<tag name=\"s\" type=\"b\" size=\"2\">2</tag>",
         "s", "b", 2, "2"},
        {"text between", "junk <other/> <tag name=\"s\" type=\"t\" size=\"3\">\n x\n</tag> junk",
         "s", "t", 3, "\n x\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        _meta_collection collection;
        // Each case is wrapped in an internal element because node2collection reads the tag list
        // inside that node.
        const std::string text = std::string("<internal>") + c.content + "</internal>";
        collection.node2collection(_meta_collection::_node("internal", text));
        // ASSERT rather than EXPECT, because get_tag below would throw if the tag were absent.
        ASSERT_EQ(collection.size(), 1u);
        const _meta_tag& tag = collection.get_tag(c.tag_name);
        EXPECT_EQ(tag.type(), c.type);
        EXPECT_EQ(tag.size(), c.size);
        EXPECT_EQ(tag.data(), c.data);
    }
}

TEST(MetaCollection, TagListEndsAtTheFirstBrokenElement) {
    _meta_collection c;
    c.put_tag("kept", _meta_tag_write_int::create_tag(1));
    const std::string text =
        "<internal>"
        "<tag name=\"a\" type=\"t\" size=\"1\">1</tag>"
        "<tag name=\"b\" type=\"t\" size=\"1>2</tag>"  // value without its closing quote
        "<tag name=\"c\" type=\"t\" size=\"1\">3</tag>"
        "</internal>";
    // Reading stops at the broken "b" element, so "c" is never added. Tags already in the
    // collection stay, which gives the count of 2: "kept" and "a".
    c.node2collection(_meta_collection::_node("internal", text));
    EXPECT_EQ(c.size(), 2u);
    EXPECT_EQ(c.get_tag("a").data(), "1");
    EXPECT_EQ(c.count("kept"), 1u);
}

}  // namespace
