// The presets file's fast XML reading and writing, held to Qt's reader and
// writer: whatever the fast scan reads, Qt's reader reads the same way, and
// whatever it leaves alone is judged by Qt's reader.

#include <QStringList>
#include <gtest/gtest.h>

#include "core/presets/presets_xml.h"

namespace {

// Every element and the attributes the presets reader asks for, as text.
class xmlEventRecorder final : public presetsXmlSink {
public:
    // Lines are written as depth, tag name and those of the six attributes present, in a fixed
    // order. An absent attribute is a null QString and is left out, so an empty value still shows
    // as [].
    void startElement(int depth, QAnyStringView name, const presetsXmlAttributes& attributes) override {
        QString line = QString::number(depth) + " <" + name.toString();
        for (const char* key : {"name", "description", "kind", "version", "data", "value"}) {
            const QString value = attributes.value(QLatin1StringView(key));
            if (!value.isNull()) line += QString(" %1=[%2]").arg(QLatin1String(key), value);
            // The texts a preset keeps are the same values.
            EXPECT_EQ(attributes.utf8Value(QLatin1StringView(key)), value.toStdString());
            EXPECT_EQ(attributes.wideValue(QLatin1StringView(key)), value.toStdWString());
        }
        events << line;
    }
    void endElement(int depth) override { events << QString::number(depth) + " >"; }
    // Whatever the reader discards through clear vanishes here too. The later test of a scan that
    // gives up midway relies on this.
    void clear() override { events.clear(); }
    QStringList events;
};

struct xmlReadCase {
    const char* what;
    QByteArray text;
    // When false, Qt's reader alone decides whether the text is read at all.
    bool plain;  // read by the fast scan, else left to Qt's reader
};

// The size comes from the literal, so a NUL byte inside it stays in the QByteArray instead of
// ending the text.
QByteArray operator""_b(const char* text, std::size_t size) { return QByteArray(text, qsizetype(size)); }

// Only a narrow subset is scanned fast: UTF-8, version 1.0, elements and attributes, the five
// named entities and in-range references. Everything else, well-formed or not, must be handed to
// Qt's reader.
const xmlReadCase kXmlReadCases[] = {
    {"as written", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<operations>\n    <operation name=\"Tint\" "
                   "description=\"W &amp; &lt;&gt;&quot;&apos;\" data=\"1f\">\n        <param name=\"hue\" "
                   "value=\"\xD0\x96 &#x416;&#1046;&#x1F600;\"/>\n    </operation>\n</operations>\n"_b, true},
    {"no declaration, single quotes, spaces around =", "<a><b name = 'x\"y' value=\"1\" /></a>"_b, true},
    {"declaration with standalone", "<?xml version='1.0' encoding='utf-8' standalone='yes'?><a/>"_b, true},
    {"empty value", "<a name=\"\" kind=''/>"_b, true},
    {"greater-than in a value", "<a name=\"1>2\"/>"_b, true},
    {"CRLF between tags", "<a>\r\n<b/>\r\n</a>\r\n"_b, true},
    {"comment", "<a><!-- x --><b/></a>"_b, false},
    {"document type", "<!DOCTYPE a><a/>"_b, false},
    {"CDATA", "<a><![CDATA[x]]></a>"_b, false},
    {"character data", "<a>x<b/></a>"_b, false},
    {"processing instruction", "<a><?p x?></a>"_b, false},
    {"prefixed name", "<a xmlns:p=\"u\"><p:b/></a>"_b, false},
    {"namespace declaration", "<a xmlns=\"u\"/>"_b, false},
    {"Latin-1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a name=\"\xE9\"/>"_b, false},
    {"version 1.1", "<?xml version=\"1.1\"?><a/>"_b, false},
    {"encoding before version", "<?xml encoding=\"UTF-8\" version=\"1.0\"?><a/>"_b, false},
    {"declaration after space", " <?xml version=\"1.0\"?><a/>"_b, false},
    {"byte-order mark", "\xEF\xBB\xBF<a/>"_b, false},
    {"invalid UTF-8", "<a name=\"\xC3\x28\"/>"_b, false},
    {"overlong UTF-8", "<a name=\"\xC0\xAF\"/>"_b, false},
    {"encoded surrogate", "<a name=\"\xED\xA0\x80\"/>"_b, false},
    {"U+FFFE", "<a name=\"\xEF\xBF\xBE\"/>"_b, false},
    {"control character", "<a name=\"\x01\"/>"_b, false},
    {"NUL byte", "<a/>\0"_b, false},
    {"line feed in a value", "<a name=\"x\ny\"/>"_b, false},
    {"tab in a value", "<a name=\"x\ty\"/>"_b, false},
    {"reference to a line feed", "<a name=\"x&#10;y\"/>"_b, false},
    {"reference to NUL", "<a name=\"&#0;\"/>"_b, false},
    {"reference out of range", "<a name=\"&#x110000;\"/>"_b, false},
    {"long reference", "<a name=\"&#00000065;\"/>"_b, false},
    {"upper-case X reference", "<a name=\"&#X41;\"/>"_b, false},
    {"unknown entity", "<a name=\"&nbsp;\"/>"_b, false},
    {"bare ampersand", "<a name=\"&\"/>"_b, false},
    {"less-than in a value", "<a name=\"<\"/>"_b, false},
    {"duplicate attribute", "<a name=\"1\" name=\"2\"/>"_b, false},
    {"attributes without space", "<a name=\"1\"kind=\"2\"/>"_b, false},
    {"unquoted value", "<a name=1/>"_b, false},
    {"mismatched end tag", "<a><b></a></b>"_b, false},
    {"unclosed root", "<a><b/>"_b, false},
    {"two roots", "<a/><b/>"_b, false},
    {"text after the root", "<a/>x"_b, false},
    {"empty", ""_b, false},
    {"only a declaration", "<?xml version=\"1.0\"?>"_b, false},
    {"non-ASCII name", "<\xC3\xA9/>"_b, false},
    {"name beginning with xml", "<XMLa/>"_b, false},
    {"space after <", "< a/>"_b, false},
    {"end tag with attribute", "<a></a x=\"1\">"_b, false},
};

TEST(PresetsXml, TheFastScanReadsWhatQtReadsTheSameWay) {
    for (const xmlReadCase& c : kXmlReadCases) {
        SCOPED_TRACE(c.what);
        xmlEventRecorder plain, qt;
        // Only the `read` result counts as a fast read; any other result means the text was left
        // to Qt.
        const bool plainRead = readPlainPresetsXml(c.text, plain) == plainXmlScan::read;
        EXPECT_EQ(plainRead, c.plain);
        const bool qtRead = readPresetsXmlWithQt(c.text, qt);
        // A fast read must also be accepted by Qt and produce the same events. When the fast scan
        // declines, its partial events are not compared.
        if (plainRead) {
            EXPECT_TRUE(qtRead);
            EXPECT_EQ(plain.events, qt.events);
        }
        // The reader the editor uses judges and reports as Qt's reader does.
        xmlEventRecorder used;
        // The combined reader must accept exactly what Qt's reader accepts and, when it does,
        // report Qt's events.
        EXPECT_EQ(readPresetsXml(c.text, used), qtRead);
        if (qtRead) {
            EXPECT_EQ(used.events, qt.events);
        }
    }
}

TEST(PresetsXml, AFastScanThatGivesUpMidwayLeavesNothingBehind) {
    xmlEventRecorder sink;
    // The comment stops the fast scan after <b> has been reported. The events it sent must be
    // cleared, so that Qt's pass reports each element only once.
    ASSERT_TRUE(readPresetsXml("<a><b name=\"1\"/><!-- x --><c/></a>", sink));
    EXPECT_EQ(sink.events, QStringList({"1 <a", "2 <b name=[1]", "2 >", "2 <c", "2 >", "1 >"}));
}

_preset_item tintPresetWith(const QString& description, const QString& value) {
    _preset_item item(_preset_item::e_operation_type::OT_TINT);
    item.set_version("4.10.22.4387");
    item.set_description(description);
    item.set_kind(PKT_USER);
    item.set_param("hue", value);
    return item;
}

// The fast writer must refuse exactly the texts XML 1.0 cannot hold. Wherever it writes, its bytes
// must equal Qt's.
TEST(PresetsXml, TheFastWriterWritesQtsBytes) {
    const struct {
        const char* what;
        QString text;
        bool plain;
    } cases[] = {
        {"plain", "Warm", true},
        {"escaped", "<a> & \"b\" 'c'", true},
        {"white space", "a\tb\nc\rd", true},
        {"Cyrillic and an emoji", QString::fromUtf8("Ж \xF0\x9F\x98\x80"), true},
        {"empty", "", true},
        {"vertical tab", "a\vb", false},
        {"NUL", QString(QChar(0)), false},
        {"unpaired high surrogate", QString(QChar(0xD800)) + "a", false},
        {"unpaired low surrogate", QString(QChar(0xDC00)), false},
        {"U+FFFF", QString(QChar(0xFFFF)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A parameter's value passes through a wide string first, which
        // turns an unpaired surrogate into U+FFFD: only the description
        // keeps every text as it is.
        const QList<_preset_item> description{tintPresetWith(c.text, "1")};
        // Only the description is checked against `plain`, because a value passing through a wide
        // string may have been altered before writing.
        EXPECT_EQ(writePlainPresetsXml(description).has_value(), c.plain);
        for (const QList<_preset_item>& presets : {description, QList<_preset_item>{tintPresetWith("d", c.text)}}) {
            const auto plain = writePlainPresetsXml(presets);
            const auto qt = writePresetsXmlWithQt(presets);
            if (plain) {
                ASSERT_TRUE(qt.has_value());
                EXPECT_EQ(*plain, *qt);
            }
            // Whatever Qt's writer returns, including no result, must be what the editor's writer
            // returns.
            EXPECT_EQ(writePresetsXml(presets), qt);
        }
    }
}

TEST(PresetsXml, AnEmptyListIsAnEmptyRootAsQtWritesIt) {
    const auto plain = writePlainPresetsXml({});
    ASSERT_TRUE(plain.has_value());
    // An empty list still gets the declaration and a self-closing root, each ended by a line feed.
    EXPECT_EQ(*plain, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<operations/>\n");
    EXPECT_EQ(plain, writePresetsXmlWithQt({}));
}

}  // namespace
