#pragma once
// Character-set conversions at the library's edges.
//
// The library keeps user-visible text as wide strings of 32-bit characters
// and converts where text enters or leaves it:
//
//   UTF-8       metadata tags, XML, log lines    wcs2utf8 / utf82wcs
//   Latin-1     TIFF and EXIF fields             wcs2latin1 / latin12wcs
//   ASCII       TIFF and EXIF fields             wcs2ascii / ascii2wcs
//   UCS-2       EXIF 16-bit text (with a mark)   wcs2ucs2 / ucs22wcs
//   locale      file names for the system        wcs2mbs / mbs2wcs
//
// Every function is reentrant and returns a new string. Malformed input is
// refused with _brxerror_runtime before any result is built; the multibyte
// conversions never fail and put "?" in place of what they cannot convert.
//
//   std::string bytes = _charconv::wcs2utf8(L"caf\u00e9");   // 63 61 66 C3 A9
//   std::wstring text = _charconv::utf82wcs(bytes);

#include <string>

namespace vov::utils {

class _charconv {
public:
    // Byte order of UCS-2 text and its byte-order mark.
    enum ucs2order_t : int {
        UCS2_LITTLE_ENDIAN = 0,  // mark FF FE, low byte first
        UCS2_BIG_ENDIAN = 1,     // mark FE FF, high byte first
    };

    // UTF-8 with sequences of up to six bytes: every value from 0 to
    // 0x7FFFFFFF is written, surrogates included.
    static std::string wcs2utf8(const std::wstring& text);
    // Accepts what wcs2utf8 writes, overlong forms included; a bad lead byte,
    // a bad continuation byte or a truncated sequence is refused.
    static std::wstring utf82wcs(const std::string& bytes);

    // Each byte is the character of the same value.
    static std::wstring latin12wcs(const std::string& bytes);
    static std::wstring ascii2wcs(const std::string& bytes);
    // One byte per character; a character above 255 (127) is refused.
    static std::string wcs2latin1(const std::wstring& text);
    static std::string wcs2ascii(const std::wstring& text);

    // The mark of the order, then the low 16 bits of every character.
    static std::string wcs2ucs2(const std::wstring& text, ucs2order_t order);
    // A leading mark chooses the order; without one the given order applies.
    // An odd number of bytes is refused.
    static std::wstring ucs22wcs(const std::string& bytes, ucs2order_t order);

    // The current locale's multibyte encoding (LC_CTYPE).
    static std::wstring mbs2wcs(const std::string& bytes);
    static std::string wcs2mbs(const std::wstring& text);
};

}  // namespace vov::utils
