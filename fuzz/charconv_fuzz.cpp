// Feeds arbitrary bytes to the text decoders: UTF-8, UCS-2, the locale's
// multibyte encoding, and (as wide text) to the encoders. Decoders either
// refuse with the library's runtime error or give text that survives a
// round trip through the matching encoder.

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vivirovar/utils/charconv.h"
#include "vivirovar/zorerror.h"

using vov::utils::_charconv;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::setlocale(LC_ALL, "C.UTF-8");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    try {
        const std::wstring text = _charconv::utf82wcs(bytes);
        if (_charconv::utf82wcs(_charconv::wcs2utf8(text)) != text) std::abort();
    } catch (const vov::_brxerror_runtime&) {
        // Malformed UTF-8 is refused: that is the expected outcome.
    }

    for (auto order : {_charconv::UCS2_LITTLE_ENDIAN, _charconv::UCS2_BIG_ENDIAN}) {
        try {
            const std::wstring text = _charconv::ucs22wcs(bytes, order);
            if (_charconv::ucs22wcs(_charconv::wcs2ucs2(text, order), order) != text) std::abort();
        } catch (const vov::_brxerror_runtime&) {
            // An odd length is refused.
        }
    }

    const std::wstring local = _charconv::mbs2wcs(bytes);
    _charconv::wcs2mbs(local);

    // The bytes as wide characters, for the encoders.
    std::wstring wide(size / sizeof(wchar_t), L'\0');
    if (!wide.empty()) std::memcpy(wide.data(), data, wide.size() * sizeof(wchar_t));
    bool non_negative = true;
    for (wchar_t c : wide) non_negative = non_negative && c >= 0;
    const std::string utf8 = _charconv::wcs2utf8(wide);
    if (non_negative && _charconv::utf82wcs(utf8) != wide) std::abort();
    _charconv::wcs2mbs(wide);
    try {
        _charconv::wcs2latin1(wide);
    } catch (const vov::_brxerror_runtime&) {
        // Characters above 255 are refused.
    }
    return 0;
}
