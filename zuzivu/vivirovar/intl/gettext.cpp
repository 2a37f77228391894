/*
 * Routes every library message through one process-wide provider pointer, and returns the message
 * itself when none is installed or the provider throws a standard exception. The narrow dtr and
 * dtrc forms build a key (the text, or context + U+0004 + text) and call lookup. The const char*
 * overloads first turn null pointers into empty strings. The wide forms convert wide input to
 * UTF-8, run the narrow lookup and widen the result.
 */
#include "vivirovar/intl/gettext.h"

#include <exception>

#include "vivirovar/utils/charconv.h"

namespace vov::intl {

namespace {

// The installed provider; owned by the slot, never deleted at exit.
_gettext_provider* g_provider = nullptr;

// Null becomes an empty string, so every pointer overload accepts null.
std::string safe(const char* text) { return text ? std::string(text) : std::string(); }

// Looks up the key; falls back to the message when there is no provider or
// the provider fails with a standard exception.
std::string lookup(const std::string& domain, const std::string& key, const std::string& text) {
    // Read once into a local, so the pointer that is tested is the one that is called.
    _gettext_provider* provider = g_provider;
    if (!provider) return text;
    // An empty domain is sent as "global", so a provider never receives an empty domain.
    const std::string sent_domain = domain.empty() ? std::string("global") : domain;
    // Only std::exception is caught; any other throw passes on to the caller.
    try {
        return provider->translate(sent_domain.c_str(), key.c_str());
    } catch (const std::exception&) {
        // A broken catalogue must not hide the message: show it untranslated.
        return text;
    }
}

std::string context_key(const std::string& context, const std::string& text) {
    // The \x04 separator follows the gettext context convention: context "menu" and text "Open"
    // give the key "menu\x04Open".
    return context + '\x04' + text;
}

std::wstring widen(const std::string& utf8) { return utils::_charconv::utf82wcs(utf8); }
std::string narrow(const wchar_t* text) {
    return utils::_charconv::wcs2utf8(text ? std::wstring(text) : std::wstring());
}

}  // namespace

void _gettext::set_provider(_gettext_provider* provider) {
    // Without this return, installing the current provider again would delete it and leave the
    // slot pointing at freed memory.
    if (provider == g_provider) return;
    _gettext_provider* old = g_provider;
    g_provider = provider;
    // The slot already holds the new provider when the old one is deleted.
    delete old;
}

void _gettext::remove_provider() { set_provider(nullptr); }

std::string _gettext::dtr(const char* domain, const char* text) {
    return dtr(safe(domain), safe(text));
}

std::string _gettext::dtr(const std::string& domain, const std::string& text) {
    return lookup(domain, text, text);
}

std::string _gettext::dtrc(const char* domain, const char* context, const char* text) {
    return dtrc(safe(domain), safe(context), safe(text));
}

std::string _gettext::dtrc(const std::string& domain, const std::string& context,
                           const std::string& text) {
    return lookup(domain, context_key(context, text), text);
}

// Wide text is converted to UTF-8 for the key, so providers only ever see UTF-8.
std::wstring _gettext::wdtr(const char* domain, const wchar_t* text) {
    return widen(dtr(safe(domain), narrow(text)));
}

std::wstring _gettext::wdtr(const char* domain, const char* text) {
    return widen(dtr(safe(domain), safe(text)));
}

std::wstring _gettext::wdtr(const std::string& domain, const std::wstring& text) {
    return widen(dtr(domain, utils::_charconv::wcs2utf8(text)));
}

std::wstring _gettext::wdtr(const std::string& domain, const std::string& text) {
    return widen(dtr(domain, text));
}

std::wstring _gettext::wdtrc(const char* domain, const char* context, const wchar_t* text) {
    return widen(dtrc(safe(domain), safe(context), narrow(text)));
}

std::wstring _gettext::wdtrc(const char* domain, const char* context, const char* text) {
    return widen(dtrc(safe(domain), safe(context), safe(text)));
}

std::wstring _gettext::wdtrc(const std::string& domain, const std::string& context,
                             const std::wstring& text) {
    return widen(dtrc(domain, context, utils::_charconv::wcs2utf8(text)));
}

std::wstring _gettext::wdtrc(const std::string& domain, const std::string& context,
                             const std::string& text) {
    return widen(dtrc(domain, context, text));
}

}  // namespace vov::intl
