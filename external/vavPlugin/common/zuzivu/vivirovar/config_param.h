#pragma once
// One option of the plug-in's token configuration: a name, a description, a
// type and the value as text, with the typed value read from the text.
//
//   _config_param p("precision", _config_param::vt_float, "colour precision", L"1.0");
//   float x = p;                      // 1.0
//   p.set(L"0.2");                    // x is now 0.2
//   p.set(L"0,2");                    // _brxerror_runtime "Bad float constant"
//
// Number texts are read in the classic locale, whatever the process's
// locale: an int is decimal digits with an optional sign, a float may have a
// decimal point and an exponent; blanks may surround the number and nothing
// else may follow it. A bool text is lower-cased first (and stored so):
// "true"/"yes", "false"/"no", or an int (not 0 is true). A text that does not
// convert raises _brxerror_runtime ("Bad float constant", "Bad integer
// constant", "Bad boolean constant", why "while scanning command line
// argument"); the parameter then holds the new text and its previous typed
// value.

#include <string>

namespace vov::configuration {

class _config_param {
public:
    enum _valuetype : int { vt_string = 0, vt_float = 1, vt_int = 2, vt_bool = 3 };

    // A type outside 0 ... 3 raises _brxerror_logic "Bad parameter type".
    _config_param(const std::string& name, _valuetype type, const std::string& description,
                  const std::wstring& value);
    // A string parameter.
    explicit _config_param(const std::string& name = std::string(),
                           const std::string& description = std::string(),
                           const std::wstring& value = std::wstring());

    const std::string& name() const { return m_name; }
    const std::string& description() const { return m_description; }
    _valuetype type() const { return m_type; }

    operator const std::wstring&() const { return m_text; }
    // The typed values as last computed; 0 or false for another type.
    operator float() const { return m_float; }
    operator int() const { return m_int; }
    operator bool() const { return m_bool; }

    // Replaces the text and computes the typed value from it.
    _config_param& set(const std::wstring& value);

private:
    void _compute_values();

    std::string m_name;
    std::string m_description;
    _valuetype m_type = vt_string;
    std::wstring m_text;
    float m_float = 0.0f;
    int m_int = 0;
    bool m_bool = false;
};

}  // namespace vov::configuration
