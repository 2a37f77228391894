#pragma once
// The XML text of the presets file, read and written fast.
//
// A presets file may hold thousands of presets and is read each time a
// Presets menu opens and written at each OK. Its text is plain XML: a
// declaration, elements with attributes and whitespace between them. That
// form is scanned here in one pass over the bytes and written straight into
// one buffer; any other text (comments, a document type, CDATA, character
// data, prefixed names, other encodings, anything malformed) goes to Qt's
// XML reader and writer, which judge it as they always did. The plain scan
// accepts only text that Qt's reader accepts too, and reports the same
// elements and attribute values.
//
//   struct mine : presetsXmlSink { ... };
//   mine sink;
//   if (!readPresetsXml(bytes, sink)) return false;   // not well-formed

#include <optional>
#include <string>

#include <QAnyStringView>
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include "core/presets/preset_item.h"

// The attributes of one start tag.
class presetsXmlAttributes {
public:
    virtual ~presetsXmlAttributes() = default;
    // The value of the attribute of that name, entities resolved; a null
    // string when the tag has none.
    virtual QString value(QLatin1StringView name) const = 0;
    // The same values as UTF-8 and as wide text (one character per code
    // point), what a preset's parameters keep.
    virtual std::string utf8Value(QLatin1StringView name) const { return value(name).toStdString(); }
    virtual std::wstring wideValue(QLatin1StringView name) const { return value(name).toStdWString(); }
};

// Receives the elements of a document in order; `depth` is 1 for the root.
class presetsXmlSink {
public:
    virtual ~presetsXmlSink() = default;
    virtual void startElement(int depth, QAnyStringView name, const presetsXmlAttributes& attributes) = 0;
    virtual void endElement(int depth) = 0;
    // Forget what was received: the text is read again from its start.
    virtual void clear() = 0;
};

// Reads a document into the sink; false when the text is no well-formed XML
// (the sink may have seen part of it then).
bool readPresetsXml(QByteArrayView text, presetsXmlSink& sink);

// The two ways of reading, apart for the tests that hold them to each other.
enum class plainXmlScan { read, notPlain };
// Reads plain text; notPlain, as soon as anything else is seen (the sink may
// have seen part of the text then).
plainXmlScan readPlainPresetsXml(QByteArrayView text, presetsXmlSink& sink);
// Reads any text with Qt's XML reader.
bool readPresetsXmlWithQt(QByteArrayView text, presetsXmlSink& sink);

// The file text of a list of presets, indented by four spaces per level;
// nothing when a text holds a character XML cannot carry.
std::optional<QByteArray> writePresetsXml(const QList<_preset_item>& presets);
// The two ways of writing: the plain writer gives nothing for texts with
// characters it leaves to Qt's writer (control characters, unpaired
// surrogates, U+FFFE and U+FFFF); where it writes, the bytes are Qt's.
std::optional<QByteArray> writePlainPresetsXml(const QList<_preset_item>& presets);
std::optional<QByteArray> writePresetsXmlWithQt(const QList<_preset_item>& presets);
