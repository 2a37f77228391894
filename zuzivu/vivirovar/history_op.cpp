/*
 * Writes a history entry as a line-per-field UTF-8 text and reads it back, and escapes or
 * unescapes the five XML characters. On output, `field_line` builds each line from keyword plus
 * text, and the whole text is escaped once. On input, each line is unescaped, its keyword is cut
 * off with `scan_string`, and the rest is converted to a wide string. The first three lines are
 * fixed fields, and every remaining line is an operation. The one table `g_xmlmap` drives both
 * directions, so a character's place in entry 0 matches its entity's entry.
 */
#include "vivirovar/history_op.h"

#include <cstring>

#include "vivirovar/utils/charconv.h"
#include "zuzivu/throwif.h"

namespace vov::image {

namespace {

// Source name passed to the runtime error that `scan_string` throws.
constexpr const char* kSource = "zuzivu/vivirovar/history_op";

using utils::_charconv;

// A field as one line of the text form: UTF-8, with any line break replaced
// by a blank, since the form has no way to carry one.
std::string field_line(const char* keyword, const std::wstring& text) {
    std::string line = keyword;
    std::string utf8 = _charconv::wcs2utf8(text);
    // Replacing single bytes is sound because no UTF-8 multibyte sequence contains the byte 0x0A.
    for (char& c : utf8)
        if (c == '\n') c = ' ';
    line += utf8;
    line += '\n';
    return line;
}

std::string read_field(std::istream& is, const char* keyword) {
    std::string line;
    // A failed read leaves `line` empty, so the keyword search throws.
    std::getline(is, line);
    return scan_string(unescape_xml(line), keyword);
}

}  // namespace

const char* const g_xmlmap[6] = {"&<>'\"", "&amp;", "&lt;", "&gt;", "&apos;", "&quot;"};

std::string escape_xml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    const char* const special = g_xmlmap[0];
    for (char c : text) {
        // `strchr` would match the terminator for `'\0'`, which would map a NUL byte to the first
        // entity; NUL is therefore copied as it is.
        const char* hit = c != '\0' ? std::strchr(special, c) : nullptr;
        if (hit)
            out += g_xmlmap[hit - special + 1];
        else
            out += c;
    }
    return out;
}

std::string unescape_xml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        bool replaced = false;
        if (text[pos] == '&') {
            // A `'&'` that starts none of the five entities is copied unchanged. Example:
            // `"&lt;b"` becomes `"<b"`, while `"&x"` stays `"&x"`.
            for (int k = 1; k <= 5; ++k) {
                const std::size_t len = std::strlen(g_xmlmap[k]);
                if (text.compare(pos, len, g_xmlmap[k]) == 0) {
                    out += g_xmlmap[0][k - 1];
                    pos += len;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out += text[pos++];
    }
    return out;
}

std::string scan_string(const std::string& text, const std::string& key) {
    // Finds the first occurrence anywhere in the text and drops everything before it. Example:
    // `"Software Foo"` with key `"Software "` gives `"Foo"`.
    const std::size_t at = text.find(key);
    if (at == std::string::npos)
        brxthrowif_impl<_brxerror_runtime>(kSource, 145, "Can't find substring");
    return text.substr(at + key.size());
}

_history_op::_history_op(std::wstring& software, std::wstring& version, std::wstring& datetime,
                         std::vector<std::wstring>& operations)
    : software_(software), version_(version), datetime_(datetime), operations_(operations) {}

std::ostream& operator<<(std::ostream& os, const _history_op& op) {
    std::string text = field_line("Software ", op.get_software());
    text += field_line("Version ", op.get_version());
    text += field_line("Date and time ", op.get_datetime());
    for (const auto& operation : op.get_operations()) text += field_line("Operation ", operation);
    // Newlines are not among the escaped characters, so the line structure survives escaping.
    os << escape_xml(text);
    return os;
}

std::istream& operator>>(std::istream& is, _history_op& op) {
    const std::string software = read_field(is, "Software ");
    const std::string version = read_field(is, "Version ");
    const std::string datetime = read_field(is, "Date and time ");
    std::wstring wsoftware = _charconv::utf82wcs(software);
    std::wstring wversion = _charconv::utf82wcs(version);
    std::wstring wdatetime = _charconv::utf82wcs(datetime);
    // The setters run only after all three lines were read, so a throw on those lines leaves `op`
    // unchanged.
    op.set_software(wsoftware);
    op.set_version(wversion);
    op.set_datetime(wdatetime);

    std::vector<std::wstring> operations;
    std::string line;
    // Reads until the stream ends. Every remaining line must contain `"Operation "`, and a throw
    // here leaves the old operations in `op`.
    while (std::getline(is, line))
        operations.push_back(_charconv::utf82wcs(scan_string(unescape_xml(line), "Operation ")));
    op.set_operations(operations);
    return is;
}

}  // namespace vov::image
