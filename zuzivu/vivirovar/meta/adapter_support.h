#pragma once
// Shared machinery of the tag adapters (private to vivirovar/meta/).
//
// Each kind describes its kind name and its error sites; the helpers check a
// tag against the kind and encode and decode the numeric kinds: every value
// followed by one TAB, written and read in the classic locale.

#include <climits>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "vivirovar/meta_tag.h"

namespace vov::image::meta_support {

struct _error_site {
    int line;
    const char* message;
};

struct _kind {
    const char* type;    // the kind name
    const char* source;  // the adapter's source file, for the where text
    _error_site type_error;
    _error_site size_error;  // line 0: the kind does not look at the size
    _error_site data_error;  // line 0: the kind has no data error of its own
};

// Raises _brxerror_runtime with the message translated in the core domain.
[[noreturn]] void throw_error(const _kind& kind, const _error_site& site);

// The reader's check: the type must be the kind name, and for kinds with a
// size error the size must not be 0.
void check(const _meta_tag& tag, const _kind& kind);

// Resets the tag to an empty tag of the kind.
inline void reset(_meta_tag& tag, const std::string& type) {
    tag.type() = type;
    tag.size() = 0;
    tag.data().clear();
}

inline void write_value(std::ostream& out, int value) { out << value; }
inline void write_value(std::ostream& out, float value) { out << static_cast<double>(value); }
inline void write_value(std::ostream& out, const _rational& value) {
    out << value.numerator << '/' << value.denominator;
}

inline bool read_value(std::istream& in, int& value) { return !(in >> value).fail(); }
inline bool read_value(std::istream& in, float& value) { return !(in >> value).fail(); }
inline bool read_value(std::istream& in, _rational& value) {
    long numerator = 0;
    unsigned long denominator = 0;
    in >> numerator;
    const int slash = in.get();
    in >> denominator;
    if (in.fail() || in.bad() || slash != '/' || denominator == 0) return false;
    value.numerator = numerator;
    value.denominator = denominator;
    return true;
}

// Stores the values in the tag: the kind name, their number and each value
// followed by a TAB.
template <class T>
void encode(_meta_tag& tag, const _kind& kind, const T* values, std::size_t count) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    for (std::size_t k = 0; k < count; ++k) {
        write_value(out, values[k]);
        out << '\t';
    }
    tag.type() = kind.type;
    tag.size() = count;
    tag.data() = out.str();
}

// A size that no data text can back: a negative count that wrapped around,
// or more values than the text has room for (each takes a character and a
// separator). Such tags are refused before anything is allocated.
inline bool implausible_size(const _meta_tag& tag, bool whole) {
    if (tag.size() > static_cast<unsigned long>(LONG_MAX)) return true;
    return whole && tag.size() > (tag.data().size() + 1) / 2;
}

template <class T>
T decode_first(const _meta_tag& tag, const _kind& kind) {
    check(tag, kind);
    if (implausible_size(tag, false)) throw_error(kind, kind.data_error);
    std::istringstream in(tag.data());
    in.imbue(std::locale::classic());
    T value{};
    if (!read_value(in, value)) throw_error(kind, kind.data_error);
    return value;
}

template <class T>
std::vector<T> decode_all(const _meta_tag& tag, const _kind& kind) {
    check(tag, kind);
    if (implausible_size(tag, true)) throw_error(kind, kind.data_error);
    std::istringstream in(tag.data());
    in.imbue(std::locale::classic());
    std::vector<T> values(tag.size());
    for (auto& value : values)
        if (!read_value(in, value)) throw_error(kind, kind.data_error);
    return values;
}

}  // namespace vov::image::meta_support
