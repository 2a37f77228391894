/*
 * Reads and writes the presets file, each in two ways. readPresetsXml first checks that the whole
 * text is plain UTF-8, and plainScanner then walks it once. The scanner keeps a stack of open
 * names and hands each start tag to the sink as plainAttributes, views into the text that are
 * cleared at the next tag. At the first construct the scanner does not handle, it gives up; the
 * sink is cleared and Qt's reader goes over the text again. Writing appends every preset into one
 * std::string, and Qt's writer rewrites the whole list when any character needs it.
 */
#include "core/presets/presets_xml.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// ---- reading ---------------------------------------------------------------

// Classes of the bytes the scan looks at, one table lookup each.
enum : unsigned char { kSpace = 1, kNameStart = 2, kNameChar = 4 };
// Built at compile time. The four white-space bytes get kSpace only, letters and '_' may start and
// continue a name, and digits, '.' and '-' may only continue one. Bytes from 0x80 up get no class,
// so a non-ASCII name ends the plain scan.
constexpr auto kByteClass = [] {
    std::array<unsigned char, 256> classes{};
    for (const char c : {' ', '\t', '\n', '\r'}) classes[static_cast<unsigned char>(c)] = kSpace;
    for (int c = 0; c < 256; ++c) {
        const bool start = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        if (start) classes[c] |= kNameStart | kNameChar;
        if ((c >= '0' && c <= '9') || c == '.' || c == '-') classes[c] |= kNameChar;
    }
    return classes;
}();
bool isSpace(char c) { return kByteClass[static_cast<unsigned char>(c)] & kSpace; }
bool isNameStart(char c) { return kByteClass[static_cast<unsigned char>(c)] & kNameStart; }
bool isNameChar(char c) { return kByteClass[static_cast<unsigned char>(c)] & kNameChar; }

// A character the plain form carries: no control characters (C0 but tab,
// line feed and carriage return are checked by the callers), no surrogates,
// no non-characters.
bool plainCodePoint(char32_t c) {
    // DEL and the C1 controls 0x80 to 0x9F are refused along with C0.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return false;
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    if (c >= 0xFDD0 && c <= 0xFDEF) return false;
    // Matches U+FFFE, U+FFFF and the last two code points of every other plane, e.g. 0x1FFFF &
    // 0xFFFE == 0xFFFE.
    if ((c & 0xFFFE) == 0xFFFE) return false;
    // Lead 0xF4 can still decode past U+10FFFF (F4 90 80 80 is 0x110000), and numeric references
    // can reach 0xFFFFFF or 9999999; those values end here.
    return c <= 0x10FFFF;
}

// The whole text is UTF-8 (shortest forms) of plain characters, tab, line
// feed and carriage return.
bool plainBytes(QByteArrayView text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    while (p < end) {
        // Eight printable ASCII characters at a time, the bulk of the text.
        constexpr std::uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u;
        // Each 64-bit word is checked lane by lane: a set high bit in `word` marks a byte from
        // 0x80, in `below20` a byte under 0x20, in `is7F` a byte equal to 0x7F. For byte 0x0A,
        // 0x0A - 0x20 borrows to 0xEA and 0xEA & ~0x0A is 0xE0, high bit set; for 'A' (0x41) it is
        // 0x21 & 0xBE = 0x20, clear. A flagged word only leaves the fast loop; the byte-wise
        // checks below decide, so tab, line feed and carriage return pass there.
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            const std::uint64_t below20 = (word - 0x20 * kOnes) & ~word;
            const std::uint64_t is7F = ((word ^ 0x7F * kOnes) - kOnes) & ~(word ^ 0x7F * kOnes);
            if ((word | below20 | is7F) & kHigh) break;
            p += 8;
        }
        // Fewer than eight bytes left, or a flagged byte, go through the byte-wise path; after one
        // character the fast loop is tried again.
        if (p == end) break;
        const unsigned lead = *p;
        if (lead < 0x80) {
            if (lead == 0x7F || (lead < 0x20 && lead != '\t' && lead != '\n' && lead != '\r')) return false;
            ++p;
            continue;
        }
        int more = 0;
        char32_t c = 0;
        // Leads 0xC0 and 0xC1 (overlong two-byte forms), 0xF5 and above, and stray continuation
        // bytes 0x80 to 0xBF reach the else and fail.
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            c = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            c = lead & 0x07;
        } else {
            return false;
        }
        // The lead and its `more` continuation bytes must all lie before `end`: with two bytes
        // left and more == 2 this fails.
        if (end - p <= more) return false;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            c = (c << 6) | (p[i] & 0x3F);
        }
        // Three- and four-byte overlong forms are caught by value, e.g. E0 80 80 decodes to 0;
        // encoded surrogates such as ED A0 80 (U+D800) decode and then fail in plainCodePoint.
        if ((more == 2 && c < 0x800) || (more == 3 && c < 0x10000)) return false;
        if (!plainCodePoint(c)) return false;
        p += more + 1;
    }
    return true;
}

// Encodes a code point up to U+10FFFF as UTF-8; U+00E9 becomes 0xC0 | 3 = 0xC3 followed by 0x80 |
// 0x29 = 0xA9.
template <class Bytes>
void appendUtf8(Bytes& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The entity or character reference at `p`, just after its '&', of those the
// plain form has; `p` moves past its ';'. False for anything else.
bool entity(const char*& p, const char* end, QByteArray* out) {
    // Each name includes its ';', so "&amp" without one is not taken.
    static constexpr struct {
        QByteArrayView name;
        char c;
    } kNamed[] = {{"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"quot;", '"'}, {"apos;", '\''}};
    const QByteArrayView rest(p, end - p);
    for (const auto& named : kNamed)
        if (rest.startsWith(named.name)) {
            if (out) *out += named.c;
            p += named.name.size();
            return true;
        }
    // The shortest numeric reference, "#1;", is three bytes.
    if (rest.size() < 3 || rest[0] != '#') return false;
    // Only a lower-case 'x' marks hexadecimal; in "&#X41;" the 'X' is no decimal digit and the
    // reference is refused.
    const bool hex = rest[1] == 'x';
    const int base = hex ? 16 : 10;
    // The digit limits keep `c` far from overflow: six hex digits reach at most 0xFFFFFF, seven
    // decimal ones 9999999. Leading zeros count, so "&#x0000041;" is refused.
    const qsizetype maxDigits = hex ? 6 : 7;
    char32_t c = 0;
    qsizetype i = hex ? 2 : 1;
    const qsizetype first = i;
    for (; i < rest.size() && rest[i] != ';'; ++i) {
        const char d = rest[i];
        int v = -1;
        if (d >= '0' && d <= '9') v = d - '0';
        else if (hex && d >= 'a' && d <= 'f') v = d - 'a' + 10;
        else if (hex && d >= 'A' && d <= 'F') v = d - 'A' + 10;
        // The length is checked before the digit is added, so at most maxDigits digits are read.
        if (v < 0 || i - first >= maxDigits) return false;
        c = c * base + char32_t(v);
    }
    // Refuses "&#;", a reference with no ';' before the end of the text, and any character
    // plainCodePoint refuses. Those include tab, line feed and carriage return, so the "&#9;",
    // "&#10;" and "&#13;" the writer emits send a file to Qt's reader.
    if (i == first || i == rest.size() || !plainCodePoint(c)) return false;
    if (out) appendUtf8(*out, c);
    // `i` is the index of the ';' in `rest`, so `p` ends just after it.
    p += i + 1;
    return true;
}

// Attributes of the start tag just scanned, held as views into the scanned text. The scanner
// reuses one object and clears it at each tag, so a sink can read values only during startElement.
class plainAttributes final : public presetsXmlAttributes {
public:
    // A tag with more attributes than this is left to Qt's reader.
    static constexpr std::size_t kMost = 64;

    void clear() { m_list.clear(); }
    bool full() const { return m_list.size() >= kMost; }
    // A name already seen makes readAttributes fail, so a repeated attribute ends the plain scan.
    bool has(QByteArrayView name) const {
        for (const auto& a : m_list)
            if (a.name == name) return true;
        return false;
    }
    void add(QByteArrayView name, QByteArrayView raw, bool entities) { m_list.push_back({name, raw, entities}); }

    // Straight from the bytes when the value holds no references (they were
    // checked to be UTF-8 of plain characters).
    std::string utf8Value(QLatin1StringView name) const override {
        const attribute* a = find(name);
        if (!a) return std::string();
        // Values with references are decoded by value() through the base class.
        if (a->entities) return presetsXmlAttributes::utf8Value(name);
        return std::string(a->raw.data(), std::size_t(a->raw.size()));
    }
    std::wstring wideValue(QLatin1StringView name) const override {
        const attribute* a = find(name);
        if (!a) return std::wstring();
        if (a->entities) return presetsXmlAttributes::wideValue(name);
        // The bytes passed plainBytes, so the lead alone gives the sequence length and no check is
        // repeated; each code point becomes one wchar_t.
        std::wstring wide;
        wide.reserve(std::size_t(a->raw.size()));
        const auto* p = reinterpret_cast<const unsigned char*>(a->raw.data());
        const auto* const end = p + a->raw.size();
        while (p < end) {
            const unsigned lead = *p;
            const int more = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
            char32_t c = more == 0 ? lead : more == 1 ? lead & 0x1F : more == 2 ? lead & 0x0F : lead & 0x07;
            for (int i = 1; i <= more; ++i) c = (c << 6) | (p[i] & 0x3F);
            wide += static_cast<wchar_t>(c);
            p += more + 1;
        }
        return wide;
    }

    QString value(QLatin1StringView name) const override {
        for (const auto& a : m_list) {
            if (a.name != QByteArrayView(name.data(), name.size())) continue;
            if (!a.entities) return QString::fromUtf8(a.raw);
            QByteArray text;
            text.reserve(a.raw.size());
            const char* p = a.raw.data();
            const char* const end = p + a.raw.size();
            while (p < end) {
                if (*p != '&') {
                    text += *p++;
                    continue;
                }
                ++p;
                // readValue already accepted each reference, so the result is not checked here;
                // "a&amp;b" becomes "a&b".
                entity(p, end, &text);  // checked while scanning
            }
            return QString::fromUtf8(text);
        }
        return QString();
    }

private:
    struct attribute {
        QByteArrayView name;
        QByteArrayView raw;
        bool entities;
    };
    const attribute* find(QLatin1StringView name) const {
        for (const auto& a : m_list)
            if (a.name == QByteArrayView(name.data(), name.size())) return &a;
        return nullptr;
    }
    std::vector<attribute> m_list;
};

// The characters of an attribute value the scan stops at.
constexpr auto kValueStop = [] {
    // Both quotes stop the fast skip so the closing one is seen; the other quote is then stepped
    // over as an ordinary byte.
    std::array<bool, 256> stop{};
    for (const char c : {'"', '\'', '<', '&', '\t', '\n', '\r'}) stop[static_cast<unsigned char>(c)] = true;
    return stop;
}();

class plainScanner {
public:
    explicit plainScanner(QByteArrayView text) : m_p(text.data()), m_end(text.data() + text.size()) {}

    plainXmlScan run(presetsXmlSink& sink) {
        // A declaration is optional, but one that starts the text must pass declaration().
        if (QByteArrayView(m_p, m_end - m_p).startsWith("<?xml") && !declaration()) return plainXmlScan::notPlain;
        skipSpace();
        // Names of the open elements, innermost last, matched against end tags.
        std::vector<QByteArrayView> open;
        plainAttributes attributes;
        // The loop ends when the root element closes, so a text has exactly one root; anything but
        // white space after it is notPlain.
        do {
            if (m_p == m_end || *m_p != '<') return plainXmlScan::notPlain;  // text, or an unclosed element
            ++m_p;
            // After '<', a '!' or '?' fails readName, so comments, CDATA, document types and
            // processing instructions go to Qt's reader.
            if (m_p < m_end && *m_p == '/') {
                ++m_p;
                QByteArrayView name;
                if (!readName(name)) return plainXmlScan::notPlain;
                skipSpace();
                // An end tag must name the innermost open element.
                if (m_p == m_end || *m_p != '>' || open.empty() || open.back() != name) return plainXmlScan::notPlain;
                ++m_p;
                // Reported with the depth its start had, before the pop.
                sink.endElement(int(open.size()));
                open.pop_back();
            } else {
                QByteArrayView name;
                bool empty = false;
                if (!readName(name) || !readAttributes(attributes, empty)) return plainXmlScan::notPlain;
                open.push_back(name);
                sink.startElement(int(open.size()), QLatin1StringView(name.data(), name.size()), attributes);
                // `<a/>` gives startElement and endElement at the same depth.
                if (empty) {
                    sink.endElement(int(open.size()));
                    open.pop_back();
                }
            }
            skipSpace();
        } while (!open.empty());
        return m_p == m_end ? plainXmlScan::read : plainXmlScan::notPlain;
    }

private:
    // True when at least one space was skipped; readAttributes and declaration() need that before
    // each attribute.
    bool skipSpace() {
        const char* const from = m_p;
        while (m_p < m_end && isSpace(*m_p)) ++m_p;
        return m_p != from;
    }

    bool take(char c) {
        if (m_p == m_end || *m_p != c) return false;
        ++m_p;
        return true;
    }

    // An ASCII name without a prefix, not beginning with "xml" in any case.
    bool readName(QByteArrayView& name) {
        const char* const from = m_p;
        if (m_p == m_end || !isNameStart(*m_p)) return false;
        while (m_p < m_end && isNameChar(*m_p)) ++m_p;
        name = QByteArrayView(from, m_p - from);
        // Names starting with "xml" in any case are refused, which also covers "xmlns"; ':' is no
        // name character, so in `<a:b>` the scan stops after "a" and the tag fails.
        return !(name.size() >= 3 && (name[0] | 0x20) == 'x' && (name[1] | 0x20) == 'm' && (name[2] | 0x20) == 'l');
    }

    // `= "value"`, either quote, after an attribute's name; `entities` when
    // the value holds references.
    bool readValue(QByteArrayView& value, bool& entities) {
        skipSpace();
        if (!take('=')) return false;
        skipSpace();
        if (m_p == m_end || (*m_p != '"' && *m_p != '\'')) return false;
        const char quote = *m_p++;
        const char* const from = m_p;
        entities = false;
        while (m_p < m_end && *m_p != quote) {
            const char c = *m_p;
            if (!kValueStop[static_cast<unsigned char>(c)]) {
                ++m_p;
                continue;
            }
            // White space in a value is normalised by readers; '<' is an error.
            if (c == '<' || c == '\t' || c == '\n' || c == '\r') return false;
            if (c == '&') {
                ++m_p;
                if (!entity(m_p, m_end, nullptr)) return false;
                entities = true;
                continue;
            }
            ++m_p;
        }
        // The text ended before the closing quote.
        if (m_p == m_end) return false;
        // `value` excludes both quotes and keeps references undecoded.
        value = QByteArrayView(from, m_p - from);
        ++m_p;
        return true;
    }

    // The rest of a start tag after its name, up to and with its '>' or '/>'.
    bool readAttributes(plainAttributes& attributes, bool& empty) {
        attributes.clear();
        for (;;) {
            // Each attribute needs white space before it, so `<a b="1"c="2">` fails.
            const bool spaced = skipSpace();
            if (take('>')) return true;
            // '/' must be followed at once by '>'; `empty` tells run() to close the element
            // straight away.
            if (take('/')) return empty = take('>');
            QByteArrayView name, value;
            bool entities = false;
            // Beyond kMost attributes the tag is left to Qt's reader.
            if (!spaced || attributes.full() || !readName(name) || attributes.has(name) ||
                !readValue(value, entities))
                return false;
            attributes.add(name, value, entities);
        }
    }

    // The declaration, `<?xml version="1.0"` with an optional UTF-8 encoding
    // and standalone flag, in that order.
    bool declaration() {
        // Skips "<?xml", which run() already matched.
        m_p += 5;
        static constexpr QLatin1StringView kNames[] = {QLatin1StringView("version"), QLatin1StringView("encoding"),
                                                       QLatin1StringView("standalone")};
        // `next` is the index in kNames of the first pseudo-attribute still allowed; it only moves
        // forward.
        int next = 0;
        for (;;) {
            const bool spaced = skipSpace();
            if (QByteArrayView(m_p, m_end - m_p).startsWith("?>")) {
                m_p += 2;
                // Without a version (next still 0) the declaration fails.
                return next > 0;
            }
            if (!spaced || m_p == m_end) return false;
            const char* const from = m_p;
            while (m_p < m_end && isNameChar(*m_p)) ++m_p;
            const QLatin1StringView name(from, m_p - from);
            // Optional names may be skipped but not revisited. After version, "standalone" moves
            // next from 1 past encoding to 2. "encoding" after "standalone", or a second
            // "version", runs next to 3 and fails.
            while (next < 3 && kNames[next] != name) {
                if (next == 0) return false;  // the version comes first
                ++next;
            }
            if (next == 3) return false;
            QByteArrayView value;
            bool entities = false;
            // References are refused in declaration values.
            if (!readValue(value, entities) || entities) return false;
            const QLatin1StringView text(value.data(), value.size());
            // The version must be exactly "1.0", the encoding UTF-8 in any case, and standalone
            // "yes" or "no".
            const bool known = next == 0   ? text == QLatin1StringView("1.0")
                               : next == 1 ? text.compare(QLatin1StringView("UTF-8"), Qt::CaseInsensitive) == 0
                                           : text == QLatin1StringView("yes") || text == QLatin1StringView("no");
            if (!known) return false;
            ++next;
        }
    }

    const char* m_p;
    const char* const m_end;
};

// Wraps Qt's attributes of the current start tag by reference; utf8Value and wideValue come from
// the base class through value().
class qtAttributes final : public presetsXmlAttributes {
public:
    explicit qtAttributes(const QXmlStreamAttributes& attributes) : m_attributes(attributes) {}
    QString value(QLatin1StringView name) const override {
        for (const QXmlStreamAttribute& a : m_attributes)
            if (a.qualifiedName() == name) return a.value().toString();
        return QString();
    }

private:
    const QXmlStreamAttributes& m_attributes;
};

// ---- writing ---------------------------------------------------------------

constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// One character of an attribute value, escaped as Qt's writer escapes it;
// false for a character left to that writer.
bool appendEscaped(std::string& out, char32_t c) {
    switch (c) {
    case '<': out += "&lt;"; return true;
    case '>': out += "&gt;"; return true;
    case '&': out += "&amp;"; return true;
    case '"': out += "&quot;"; return true;
    // Tab, line feed and carriage return are written as references, so a reader gets them back
    // rather than spaces.
    case '\t': out += "&#9;"; return true;
    case '\n': out += "&#10;"; return true;
    case '\r': out += "&#13;"; return true;
    default: break;
    }
    // Other C0 controls, surrogates, U+FFFE, U+FFFF and values past U+10FFFF return false, which
    // drops the plain text of the whole list.
    if (c < 0x20 || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF || c > 0x10FFFF) return false;
    appendUtf8(out, c);
    return true;
}

// Bytes copied unchanged: ' ' up to 0x7F, except the four that appendEscaped replaces.
bool plainAscii(char32_t c) { return c >= 0x20 && c < 0x80 && c != '<' && c != '>' && c != '&' && c != '"'; }

void openAttribute(std::string& out, const char* name) {
    out += ' ';
    out += name;
    out += "=\"";
}

// ` name="value"`, the value escaped as Qt's writer escapes it; false for a
// character left to that writer.
bool appendAttribute(std::string& out, const char* name, const QString& value) {
    openAttribute(out, name);
    const char16_t* p = reinterpret_cast<const char16_t*>(value.utf16());
    const char16_t* const end = p + value.size();
    // Most texts are printable ASCII with nothing to escape: copied as is.
    const char16_t* plain = p;
    while (plain < end && plainAscii(*plain)) ++plain;
    // Each char16_t of the prefix is below 0x80, so narrowing it to char keeps it.
    out.append(p, plain);
    for (p = plain; p < end; ++p) {
        char32_t c = *p;
        // A valid pair becomes one code point; a lone surrogate stays in D800 to DFFF and fails
        // appendEscaped.
        if (QChar::isHighSurrogate(*p) && p + 1 < end && QChar::isLowSurrogate(p[1])) {
            c = QChar::surrogateToUcs4(*p, p[1]);
            ++p;
        }
        if (!appendEscaped(out, c)) return false;
    }
    out += '"';
    return true;
}

// A parameter's name (UTF-8) as the same attribute of its QString.
bool appendAttribute(std::string& out, const char* name, const std::string& value) {
    // Bytes are widened as unsigned, so UTF-8 bytes from 0x80 fail plainAscii, and the name then
    // goes through QString, decoded as UTF-8.
    if (!std::all_of(value.begin(), value.end(), [](char c) { return plainAscii(static_cast<unsigned char>(c)); }))
        return appendAttribute(out, name, QString::fromStdString(value));
    openAttribute(out, name);
    out += value;
    out += '"';
    return true;
}

// A parameter's value (one code point per character) as the same attribute
// of its QString; a character that is no Unicode scalar value is left to
// Qt's writer.
bool appendAttribute(std::string& out, const char* name, const std::wstring& value) {
    openAttribute(out, name);
    // A wchar_t holding a surrogate, paired or not, is taken as one code point and fails
    // appendEscaped.
    for (const wchar_t c : value)
        if (!appendEscaped(out, static_cast<char32_t>(c))) return false;
    out += '"';
    return true;
}

}  // namespace

plainXmlScan readPlainPresetsXml(QByteArrayView text, presetsXmlSink& sink) {
    // The whole text is checked first, so the scanner and plainAttributes can decode without
    // checks.
    if (!plainBytes(text)) return plainXmlScan::notPlain;
    return plainScanner(text).run(sink);
}

bool readPresetsXmlWithQt(QByteArrayView text, presetsXmlSink& sink) {
    // The reader gets its own copy of the bytes.
    QXmlStreamReader xml(text.toByteArray());
    // `depth` is raised before each start and lowered after each end, so the root is 1 and an end
    // tag gets its start's depth.
    int depth = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QXmlStreamAttributes attributes = xml.attributes();
            sink.startElement(++depth, xml.qualifiedName(), qtAttributes(attributes));
        } else if (token == QXmlStreamReader::EndElement) {
            sink.endElement(depth--);
        }
    }
    return !xml.hasError();
}

bool readPresetsXml(QByteArrayView text, presetsXmlSink& sink) {
    if (readPlainPresetsXml(text, sink) == plainXmlScan::read) return true;
    // The plain scan may have delivered part of the elements before giving up, so the sink starts
    // over.
    sink.clear();
    return readPresetsXmlWithQt(text, sink);
}

std::optional<QByteArray> writePlainPresetsXml(const QList<_preset_item>& presets) {
    // Written into a plain string, whose appends are inline, and copied once.
    std::string out;
    // About 256 bytes a preset as a first guess; the string grows if more are needed.
    out.reserve(std::size_t(presets.size()) * 256 + 128);
    out += kDeclaration;
    // An empty list gives a self-closed root.
    if (presets.isEmpty()) {
        out += "<operations/>\n";
        return QByteArray::fromStdString(out);
    }
    out += "<operations>\n";
    for (const _preset_item& item : presets) {
        out += "    <operation";
        // Attributes go in the same order as in writePresetsXmlWithQt; get_crc computes the
        // checksum here if it is not cached.
        bool plain = appendAttribute(out, "description", item.get_description()) &&
                     appendAttribute(out, "kind", _preset_item::get_kind(item.get_kind())) &&
                     appendAttribute(out, "name", item.get_name()) &&
                     appendAttribute(out, "version", item.get_version()) &&
                     appendAttribute(out, "data", item.get_crc());
        const auto& params = item.get_params();
        if (params.empty()) {
            out += "/>\n";
        } else {
            out += ">\n";
            for (const auto& [name, value] : params) {
                out += "        <param";
                // Once `plain` is false, && skips further attributes; the tags still close, and
                // the text is dropped after this preset.
                plain = plain && appendAttribute(out, "name", name) && appendAttribute(out, "value", value);
                out += "/>\n";
            }
            out += "    </operation>\n";
        }
        if (!plain) return std::nullopt;
    }
    out += "</operations>\n";
    return QByteArray::fromStdString(out);
}

std::optional<QByteArray> writePresetsXmlWithQt(const QList<_preset_item>& presets) {
    QByteArray text;
    QXmlStreamWriter xml(&text);
    // Automatic formatting with a four-space indent gives the layout the plain writer copies.
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(4);
    xml.writeStartDocument();
    xml.writeStartElement("operations");
    for (const _preset_item& item : presets) {
        xml.writeStartElement("operation");
        xml.writeAttribute("description", item.get_description());
        xml.writeAttribute("kind", _preset_item::get_kind(item.get_kind()));
        xml.writeAttribute("name", item.get_name());
        xml.writeAttribute("version", item.get_version());
        xml.writeAttribute("data", item.get_crc());
        for (const auto& [name, value] : item.get_params()) {
            xml.writeEmptyElement("param");
            // fromStdString decodes the name as UTF-8; fromStdWString takes the value from wide
            // text.
            xml.writeAttribute("name", QString::fromStdString(name));
            xml.writeAttribute("value", QString::fromStdWString(value));
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    if (xml.hasError()) return std::nullopt;
    return text;
}

std::optional<QByteArray> writePresetsXml(const QList<_preset_item>& presets) {
    // Qt's writer runs only when the plain writer gives nothing.
    if (auto text = writePlainPresetsXml(presets)) return text;
    return writePresetsXmlWithQt(presets);
}
