/*
 * Turns a parameter's text into its typed value each time the text is set, at construction or
 * through set(). _compute_values switches on the type. Numbers are read by string_to_value in the
 * classic locale and must take up the whole text. Bools accept words first and fall back to an
 * integer. A text that does not convert raises a runtime error, and a type outside the enumerators
 * raises a logic error.
 */
#include "vivirovar/config_param.h"

#include <locale>
#include <sstream>

#include "zuzivu/throwif.h"

namespace vov::configuration {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/config_param";
constexpr const char* kScanning = "while scanning command line argument";

// Reads a whole text as one number of type T: blanks around it, nothing
// else after it.
template <class T>
bool string_to_value(const std::wstring& text, T& out) {
    std::wistringstream in(text);
    // The classic locale makes "0.2" read the same under any process locale. "0,2" stops at the
    // comma, which the trailing check then rejects.
    in.imbue(std::locale::classic());
    T value{};
    // Fails on an empty or non-numeric text; for an int, a value outside its range also sets
    // failbit.
    if (!(in >> value)) return false;
    const std::locale& classic = std::locale::classic();
    // Only whitespace may follow the number: " 12 " is accepted, "12x" is rejected.
    for (wchar_t c; in.get(c);)
        if (!std::isspace(c, classic)) return false;
    // The caller's variable is written only on success.
    out = value;
    return true;
}

[[noreturn]] void bad_constant(int line, const char* what) {
    brxthrowif_impl<_brxerror_runtime>(kSource, line, what, kScanning);
}

}  // namespace

_config_param::_config_param(const std::string& name, _valuetype type,
                             const std::string& description, const std::wstring& value)
    : m_name(name), m_description(description), m_type(type), m_text(value) {
    _compute_values();
}

_config_param::_config_param(const std::string& name, const std::string& description,
                             const std::wstring& value)
    : _config_param(name, vt_string, description, value) {}

_config_param& _config_param::set(const std::wstring& value) {
    m_text = value;
    _compute_values();
    return *this;
}

void _config_param::_compute_values() {
    switch (m_type) {
        case vt_string:
            // Strings need no conversion, and their typed values stay at their defaults.
            return;
        case vt_float: {
            float value = 0.0f;
            if (!string_to_value(m_text, value)) bad_constant(__LINE__, "Bad float constant");
            m_float = value;
            return;
        }
        case vt_int: {
            int value = 0;
            if (!string_to_value(m_text, value)) bad_constant(__LINE__, "Bad integer constant");
            m_int = value;
            return;
        }
        case vt_bool: {
            const std::locale& classic = std::locale::classic();
            // Lower-cased in place, so that "YES" matches "yes" below and is kept as "yes".
            for (wchar_t& c : m_text) c = std::tolower(c, classic);
            if (m_text == L"true" || m_text == L"yes") {
                m_bool = true;
            } else if (m_text == L"false" || m_text == L"no") {
                m_bool = false;
            } else {
                // Other texts go through the integer reader: "2" gives true, "0" gives false, and
                // "maybe" raises the error.
                int value = 0;
                if (!string_to_value(m_text, value)) bad_constant(__LINE__, "Bad boolean constant");
                m_bool = value != 0;
            }
            return;
        }
    }
    // Reached only when no case returned, that is, for a type value outside 0 to 3.
    brxthrowif_impl<_brxerror_logic>(kSource, __LINE__, "Bad parameter type");
}

}  // namespace vov::configuration
