/*
 * Stores option values as text and reads them back typed. Setters format in the classic locale and
 * assign into the map. The throwing getters reach the text through get_string and parse it with
 * value_or_throw. The getters with a default fall back on the default for a missing key and for
 * text that does not parse. The has_* checks need the key present and, except has_string, its text
 * parseable. subparams copies one contiguous key range of the sorted map.
 */
#include "vivirovar/config_params.h"

#include <cstdint>
#include <locale>
#include <optional>
#include <sstream>

#include "zuzivu/throwif.h"

namespace vov::configuration {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/config_params";

// The stream is imbued with the classic locale, so an int is written without grouping separators
// and a float with '.', whatever the global locale is.
std::wostringstream classic_out() {
    std::wostringstream out;
    out.imbue(std::locale::classic());
    return out;
}

// Reads one value of T from the whole text: leading blanks are skipped,
// nothing may follow.
template <class T>
std::optional<T> parse(const std::wstring& text, std::ios_base& (*base)(std::ios_base&)) {
    // The base manipulator is applied before extraction: std::dec for numbers, std::hex for
    // pointers. L" 12" gives 12 because operator>> skips leading blanks. L"12 " is refused because
    // peek() sees the blank, not eof. An empty text is refused, and so is an int out of range,
    // since extraction sets failbit.
    std::wistringstream in(text);
    in.imbue(std::locale::classic());
    T value{};
    in >> base >> value;
    if (in.fail() || in.peek() != std::char_traits<wchar_t>::eof()) return std::nullopt;
    return value;
}

// Exact, case-sensitive match with no blank skipping, so L"True" and L" true" both give nullopt.
std::optional<bool> parse_bool(const std::wstring& text) {
    if (text == L"true" || text == L"yes") return true;
    if (text == L"false" || text == L"no") return false;
    return std::nullopt;
}

std::optional<int> parse_int(const std::wstring& text) { return parse<int>(text, std::dec); }
std::optional<float> parse_float(const std::wstring& text) { return parse<float>(text, std::dec); }

// Read as hexadecimal unsigned long long, then narrowed through uintptr_t, the reverse of
// set_pointer's path; "0" gives a null pointer.
std::optional<const void*> parse_pointer(const std::wstring& text) {
    auto value = parse<unsigned long long>(text, std::hex);
    if (!value) return std::nullopt;
    return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(*value));
}

// Turns an empty optional into _brxerror_bad_argument carrying message; otherwise returns the
// parsed value.
template <class T>
T value_or_throw(const std::optional<T>& value, const char* message) {
    if (!value) brxthrowif_impl<_brxerror_bad_argument>("", 0, message);
    return *value;
}

}  // namespace

void _config_params::set_string(const std::string& key, const std::wstring& value) {
    (*this)[key] = value;
}

void _config_params::set_bool(const std::string& key, bool value) {
    (*this)[key] = value ? L"true" : L"false";
}

void _config_params::set_int(const std::string& key, int value) {
    auto out = classic_out();
    out << value;
    (*this)[key] = out.str();
}

void _config_params::set_float(const std::string& key, float value) {
    auto out = classic_out();
    // The float is widened to double before printing, so the digits are those of the float's exact
    // value; 10 significant digits are enough for parse_float to read back the same float.
    out.precision(10);
    out << double(value);
    (*this)[key] = out.str();
}

void _config_params::set_pointer(const std::string& key, const void* value) {
    auto out = classic_out();
    out << std::hex << static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(value));
    (*this)[key] = out.str();
}

bool _config_params::has(const std::string& key) const { return count(key) != 0; }
bool _config_params::has_string(const std::string& key) const { return has(key); }

// False both for a missing key and for a present key whose text is not a value of the type;
// has_string, by contrast, is true for any present key.
bool _config_params::has_bool(const std::string& key) const {
    auto it = find(key);
    return it != end() && parse_bool(it->second).has_value();
}

bool _config_params::has_int(const std::string& key) const {
    auto it = find(key);
    return it != end() && parse_int(it->second).has_value();
}

bool _config_params::has_float(const std::string& key) const {
    auto it = find(key);
    return it != end() && parse_float(it->second).has_value();
}

bool _config_params::has_pointer(const std::string& key) const {
    auto it = find(key);
    return it != end() && parse_pointer(it->second).has_value();
}

// Returns a reference into the map, usable only while that entry exists.
const std::wstring& _config_params::get_string(const std::string& key) const {
    auto it = find(key);
    if (it == end())
        brxthrowif_impl<_brxerror_runtime>(kSource, 185,
                                           utils::_mformat("Parameter {0} was not set") % key);
    return it->second;
}

bool _config_params::get_bool(const std::string& key) const {
    return value_or_throw(parse_bool(get_string(key)), "Not boolean value");
}

int _config_params::get_int(const std::string& key) const {
    return value_or_throw(parse_int(get_string(key)), "Not integer value");
}

float _config_params::get_float(const std::string& key) const {
    return value_or_throw(parse_float(get_string(key)), "Not float value");
}

const void* _config_params::get_pointer(const std::string& key) const {
    return value_or_throw(parse_pointer(get_string(key)), "Not pointer value");
}

// The result refers either to the stored text or to def itself, so the caller must keep def alive
// as long as it uses the result.
const std::wstring& _config_params::get_string(const std::string& key,
                                               const std::wstring& def) const {
    auto it = find(key);
    return it == end() ? def : it->second;
}

bool _config_params::get_bool(const std::string& key, bool def) const {
    auto it = find(key);
    // A missing key and an unparsable text give the same result, for example get_int("k", 5) with
    // L"abc" stored returns 5.
    return it == end() ? def : parse_bool(it->second).value_or(def);
}

int _config_params::get_int(const std::string& key, int def) const {
    auto it = find(key);
    return it == end() ? def : parse_int(it->second).value_or(def);
}

float _config_params::get_float(const std::string& key, float def) const {
    auto it = find(key);
    return it == end() ? def : parse_float(it->second).value_or(def);
}

const void* _config_params::get_pointer(const std::string& key, const void* def) const {
    auto it = find(key);
    return it == end() ? def : parse_pointer(it->second).value_or(def);
}

_config_params _config_params::subparams(const std::string& prefix) const {
    // A trailing dot is added unless present: "rotate" and "rotate." both select "rotate.angle"
    // (as "angle") but not "rotater.x". An empty prefix stays empty and copies the whole map. A
    // stored key equal to "rotate." itself becomes "".
    std::string p = prefix;
    if (!p.empty() && p.back() != '.') p += '.';
    _config_params result;
    // Keys sharing the prefix are contiguous in the sorted map from lower_bound on, so the loop
    // stops at the first key that does not match. Stripping a common prefix keeps the order, which
    // lets every insert be hinted at the end.
    for (auto it = lower_bound(p); it != end() && it->first.compare(0, p.size(), p) == 0; ++it)
        result.emplace_hint(result.end(), it->first.substr(p.size()), it->second);
    return result;
}

}  // namespace vov::configuration
