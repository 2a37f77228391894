#pragma once
// The translation hook of the library's messages.
//
// Every user-visible text of the library is looked up by message domain
// before it is used:
//
//   throw_it(_dgettext(G_CORE_DOMAIN).tr("Bad char in base64 alphabet"));
//   std::wstring label = _dgettext("vov_io").wtr(L"Quality");
//
// The library has no catalogue of its own. A host may install one
// _gettext_provider for the whole process; until it does, every lookup
// returns its message (the context forms return the message without the
// context). A provider that throws a std::exception is ignored for that
// lookup and the message is returned.
//
// The provider slot is not locked: install the provider before the library
// is used from several threads; the provider must allow concurrent calls.

#include <string>

namespace vov {

// Message domain of the foundation, the image model and metadata, the
// colour-space descriptors and the driver pools.
inline constexpr const char* G_CORE_DOMAIN = "vov_core";

}  // namespace vov

namespace vov::intl {

class _gettext_provider {
public:
    virtual ~_gettext_provider() = default;
    // Translates the key in the domain. The key is the message, or the
    // context, U+0004 and the message; an empty domain arrives as "global".
    virtual std::string translate(const char* domain, const char* key) = 0;
};

class _gettext {
public:
    // Installs the provider (the slot takes ownership) after deleting the
    // installed one; installing the installed provider again keeps it.
    static void set_provider(_gettext_provider* provider);
    // Deletes the installed provider, if any.
    static void remove_provider();

    static std::string dtr(const char* domain, const char* text);
    static std::string dtr(const std::string& domain, const std::string& text);
    static std::string dtrc(const char* domain, const char* context, const char* text);
    static std::string dtrc(const std::string& domain, const std::string& context,
                            const std::string& text);

    // Wide forms: wide texts travel as UTF-8, narrow ones are UTF-8.
    static std::wstring wdtr(const char* domain, const wchar_t* text);
    static std::wstring wdtr(const char* domain, const char* text);
    static std::wstring wdtr(const std::string& domain, const std::wstring& text);
    static std::wstring wdtr(const std::string& domain, const std::string& text);
    static std::wstring wdtrc(const char* domain, const char* context, const wchar_t* text);
    static std::wstring wdtrc(const char* domain, const char* context, const char* text);
    static std::wstring wdtrc(const std::string& domain, const std::string& context,
                              const std::wstring& text);
    static std::wstring wdtrc(const std::string& domain, const std::string& context,
                              const std::string& text);
};

// A translator bound to one domain; cheap to build on the spot.
class _dgettext {
public:
    explicit _dgettext(const char* domain) : domain_(domain ? domain : "") {}
    explicit _dgettext(const std::string& domain) : domain_(domain) {}

    std::string tr(const char* text) const { return _gettext::dtr(domain_.c_str(), text); }
    std::string tr(const std::string& text) const { return _gettext::dtr(domain_, text); }
    std::string trc(const char* context, const char* text) const {
        return _gettext::dtrc(domain_.c_str(), context, text);
    }
    std::string trc(const std::string& context, const std::string& text) const {
        return _gettext::dtrc(domain_, context, text);
    }

    std::wstring wtr(const char* text) const { return _gettext::wdtr(domain_.c_str(), text); }
    std::wstring wtr(const wchar_t* text) const { return _gettext::wdtr(domain_.c_str(), text); }
    std::wstring wtr(const std::string& text) const { return _gettext::wdtr(domain_, text); }
    std::wstring wtr(const std::wstring& text) const { return _gettext::wdtr(domain_, text); }
    std::wstring wtrc(const char* context, const wchar_t* text) const {
        return _gettext::wdtrc(domain_.c_str(), context, text);
    }
    std::wstring wtrc(const char* context, const char* text) const {
        return _gettext::wdtrc(domain_.c_str(), context, text);
    }
    std::wstring wtrc(const std::string& context, const std::wstring& text) const {
        return _gettext::wdtrc(domain_, context, text);
    }
    std::wstring wtrc(const std::string& context, const std::string& text) const {
        return _gettext::wdtrc(domain_, context, text);
    }

private:
    std::string domain_;
};

}  // namespace vov::intl
