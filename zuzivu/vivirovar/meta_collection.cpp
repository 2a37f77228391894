/*
 * Writes a meta collection as XML-like text, one tag element per entry, and rebuilds entries from
 * such text. The reading side is a small scanner that only understands the layout the writer
 * produces. _node finds one element by name from an offset and splits it into attributes, inner
 * content and the span it consumed. node2collection walks the tag elements of a node's content one
 * after another. Tags of types not listed in written_data are written with a placeholder instead
 * of their data, so they read back with the placeholder as their data.
 */
#include "vivirovar/meta_collection.h"

#include <charconv>
#include <climits>

#include "vivirovar/history_op.h"
#include "vivirovar/intl/gettext.h"
#include "zuzivu/throwif.h"
#include "zuzivu/utils/mformat.h"

namespace vov::image {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/meta_collection";
// Written in place of the data of any tag type that written_data does not list.
constexpr const char* kHidden = "***hidden***";

[[noreturn]] void node_not_found() {
    brxthrowif_impl<_brxerror_runtime>(kSource, 127, "Can't find node");
}

// The data of a tag as the XML carries it.
std::string written_data(const _meta_tag& tag) {
    // Integer, float, rational, binary and object data are written unchanged. String and history
    // data go through escape_xml. Every other type is replaced by kHidden.
    const std::string& type = tag.type();
    if (type == G_MTT_INTEGER || type == G_MTT_FLOAT || type == G_MTT_RATIONAL ||
        type == G_MTT_BINARY)
        return tag.data();
    const std::string object_prefix = std::string(G_MTT_OBJECT) + "::";
    // compare(0, n, prefix) matches only when the type begins with the prefix; a type shorter than
    // the prefix compares unequal and does not throw.
    if (type.compare(0, object_prefix.size(), object_prefix) == 0) return tag.data();
    if (type == G_MTT_STRING || type == G_MTT_HISTORY) return escape_xml(tag.data());
    return kHidden;
}

// The "size" attribute: a decimal integer at the start of the text (blanks
// skipped, optional sign), read as a 32-bit signed number and widened with
// its sign. No digits, or a number beyond 32 bits, read as 0.
unsigned long parse_size(const std::string& text) {
    // For example, " 42x" gives 42, and "2147483648" is above INT_MAX and gives 0. "-1" gives -1,
    // which the widening step turns into the largest unsigned long.
    std::size_t pos = 0;
    // Space and '\t' through '\r' are the characters that isspace accepts in the C locale.
    while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r')))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    long long value = 0;
    bool digits = false;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        digits = true;
        value = value * 10 + (text[pos] - '0');
        // Stopping just past INT_MAX + 1 keeps value far from long long overflow, while still
        // letting "-2147483648" through as INT_MIN.
        if (value > static_cast<long long>(INT_MAX) + 1) return 0;
    }
    if (!digits) return 0;
    if (negative) value = -value;
    if (value > INT_MAX) return 0;
    return static_cast<unsigned long>(static_cast<long>(static_cast<int>(value)));
}

std::string attribute_or_empty(const _meta_collection::_node& node, const char* name) {
    const auto it = node.attributes.find(name);
    return it == node.attributes.end() ? std::string() : it->second;
}

}  // namespace

_meta_collection::_node::_node(const std::string& name, const std::string& text)
    : _node(name, text, 0) {}

// Finds the first "<name" at or after from and, separately, the first "</name>" after from.
// Nesting of same-named elements is not tracked: the first closing tag found ends the element.
_meta_collection::_node::_node(const std::string& name, const std::string& text,
                               std::size_t from) {
    const std::string open = "<" + name;
    const std::string close = "</" + name + ">";
    // An offset beyond the text is reported as not found, the same as a missing element.
    if (from > text.size()) node_not_found();
    const std::size_t p = text.find(open, from);
    const std::size_t q = text.find(close, from);
    if (p == std::string::npos || q == std::string::npos) node_not_found();
    const std::size_t attr_begin = p + open.size();
    const std::size_t g = text.find('>', attr_begin);
    // An opening tag without its end, or a closing tag before it.
    if (g == std::string::npos || g > q) node_not_found();

    // Attributes in the writer's form: one separating character, the name,
    // "=", a double-quoted value.
    const std::string_view attrs(text.data() + attr_begin, g - attr_begin);
    std::map<std::string, std::string> found;
    std::size_t i = 0;
    // Each pass skips one separator character, reads the name up to '=', skips '=' and the opening
    // quote, and reads the value up to the next quote. For example, ` name="w" type="x"` yields
    // name→w and then type→x, with i ending at 18.
    while (i < attrs.size()) {
        const std::size_t eq = attrs.find('=', i + 1);
        if (eq == std::string_view::npos || eq + 2 > attrs.size()) node_not_found();
        const std::size_t end = attrs.find('"', eq + 2);
        if (end == std::string_view::npos) node_not_found();
        // If an attribute name repeats, its last value is kept.
        found[std::string(attrs.substr(i + 1, eq - i - 1))] =
            std::string(attrs.substr(eq + 2, end - eq - 2));
        i = end + 1;
    }

    attributes = std::move(found);
    // content lies between the opening '>' and the close tag. consumed runs from the start offset
    // through the close tag, so node2collection can add its length to its offset and resume after
    // this element.
    content.assign(text, g + 1, q - g - 1);
    consumed.assign(text, from, q + close.size() - from);
}

// Lookup never adds an entry. A missing name throws a runtime error whose localized message
// includes the name.
const _meta_tag& _meta_collection::get_tag(const std::string& name) const {
    const auto it = find(name);
    if (it == end()) {
        const utils::_mformat pattern(intl::_dgettext(G_CORE_DOMAIN).tr("Non-existent meta tag ''{0}'' requested"));
        brxthrowif_impl<_brxerror_runtime>(kSource, 172, pattern % name);
    }
    return it->second;
}

// An existing entry with the same name is replaced.
void _meta_collection::put_tag(const std::string& name, const _meta_tag& tag) {
    (*this)[name] = tag;
}

namespace {

// For example, name "w", type "meta::type::integer" and size 2 give `    <tag name="w"
// type="meta::type::integer" size="2">`, then the data and `</tag>`. Name and type go in
// unescaped, so they read back unchanged only if they contain no '"' or '>'.
std::string tag_line(const std::string& name, const _meta_tag& tag) {
    char size[24];
    const auto [size_end, ec] = std::to_chars(size, size + sizeof size, tag.size());
    (void)ec;  // 24 characters hold every 64-bit number
    std::string line = "    <tag name=\"";
    line += name;
    line += "\" type=\"";
    line += tag.type();
    line += "\" size=\"";
    line.append(size, size_end);
    line += "\">";
    line += written_data(tag);
    line += "</tag>\n";
    return line;
}

}  // namespace

// The lines are gathered into one string and written with a single insertion, in the collection's
// iteration order.
void _meta_collection::_dump(std::ostream& os) const {
    std::string text;
    for (const auto& [name, tag] : *this) text += tag_line(name, tag);
    os << text;
}

// Each search starts where the previous element's consumed span ended. A missing name, type or
// size attribute becomes an empty string, and an empty size reads as 0.
void _meta_collection::node2collection(const _node& node) {
    std::size_t offset = 0;
    for (;;) {
        _meta_tag tag;
        std::string name;
        try {
            // Any _brxerror raised inside the try ends the loop, so a malformed element stops
            // reading and keeps the tags already added.
            const _node element("tag", node.content, offset);
            offset += element.consumed.size();
            tag.type() = attribute_or_empty(element, "type");
            tag.size() = parse_size(attribute_or_empty(element, "size"));
            tag.data() = unescape_xml(element.content);
            name = attribute_or_empty(element, "name");
        } catch (const _brxerror&) {
            return;  // the list ends at the first element that cannot be located
        }
        // put_tag is outside the try, so its errors propagate. When two elements share a name, the
        // later one wins.
        put_tag(name, tag);
    }
}

}  // namespace vov::image
