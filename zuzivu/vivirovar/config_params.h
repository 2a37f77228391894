#pragma once
// Option values as text.
//
// A _config_params is an ordered map from a narrow dotted key to a wide
// text value. Typed setters write a canonical text form, typed getters parse
// it strictly (leading blanks allowed, nothing after the value):
//
//   string   the text unchanged
//   bool     "true"/"false" written; "true", "yes", "false", "no" read
//   int      signed decimal
//   float    10 significant digits (0.1f is "0.1000000015"), read back exactly
//   pointer  lower-case hexadecimal without prefix, null as "0"
//
// Numbers are written and read in the classic locale, whatever the user's.
// Getters without a default throw: a missing key is _brxerror_runtime
// "Parameter <key> was not set", an unparsable text _brxerror_bad_argument
// ("Not integer value", ...). Getters with a default return it in both cases.

#include <map>
#include <string>

namespace vov::configuration {

class _config_params : public std::map<std::string, std::wstring> {
public:
    void set_string(const std::string& key, const std::wstring& value);
    void set_bool(const std::string& key, bool value);
    void set_int(const std::string& key, int value);
    void set_float(const std::string& key, float value);
    void set_pointer(const std::string& key, const void* value);

    bool has(const std::string& key) const;
    bool has_string(const std::string& key) const;
    bool has_bool(const std::string& key) const;
    bool has_int(const std::string& key) const;
    bool has_float(const std::string& key) const;
    bool has_pointer(const std::string& key) const;

    const std::wstring& get_string(const std::string& key) const;
    bool get_bool(const std::string& key) const;
    int get_int(const std::string& key) const;
    float get_float(const std::string& key) const;
    const void* get_pointer(const std::string& key) const;

    const std::wstring& get_string(const std::string& key, const std::wstring& def) const;
    bool get_bool(const std::string& key, bool def) const;
    int get_int(const std::string& key, int def) const;
    float get_float(const std::string& key, float def) const;
    const void* get_pointer(const std::string& key, const void* def) const;

    // The entries under "prefix." with the prefix removed, in key order.
    _config_params subparams(const std::string& prefix) const;
};

}  // namespace vov::configuration
