/*
 * Converts between wide strings and byte encodings: UTF-8, Latin-1, ASCII, UCS-2 with a byte-order
 * mark, and the current locale's multibyte form. The encoders size their result before writing it.
 * wcs2utf8 sums utf8_length over the text first, and wcs2mbs runs the same walk twice, once to
 * count and once to write. Checks that refuse input throw through brxthrowif_impl, with kSource
 * and one of the kLine values as the origin. Latin-1 and ASCII narrowing share narrow_checked, and
 * their widening shares widen_bytes. The multibyte pair puts '?' in place of what it cannot
 * convert instead of throwing.
 */
#include "vivirovar/utils/charconv.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <vector>

#include "zuzivu/throwif.h"

namespace vov::utils {

namespace {

// Passed with a line value to every error this unit raises, so each refusal reports the same
// origin.
constexpr const char* kSource = "zuzivu/vivirovar/utils/charconv";

// Each refusal passes its own one of these values as the line argument of the error it raises.
constexpr int kLineUtf8Leader = 268;
constexpr int kLineUtf8Incomplete = 279;
constexpr int kLineUtf8Continuation = 289;
constexpr int kLineUcs2Length = 410;
constexpr int kLineLatin1 = 493;
constexpr int kLineAscii = 518;

// Number of bytes wcs2utf8 writes for the value.
std::size_t utf8_length(std::int32_t v) {
    if (v < 0x80) return 1;  // negative values included
    // Each added byte holds more bits: two bytes hold 11 (up to 0x7FF), three hold 16 (up to
    // 0xFFFF), four hold 21.
    if (v < 0x800) return 2;
    if (v < 0x10000) return 3;
    if (v < 0x200000) return 4;
    if (v < 0x4000000) return 5;
    return 6;
}

// Indexed by the sequence length n that utf8_length returns. Entries 0 and 1 are never read,
// because wcs2utf8 writes single bytes directly.
constexpr unsigned char kUtf8Lead[7] = {0, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};

// Decodes one character starting at bytes[pos]; advances pos past it.
std::uint32_t utf8_decode(const std::string& bytes, std::size_t& pos) {
    // Requires pos < bytes.size(); the loop in utf82wcs guarantees this.
    const auto b = static_cast<unsigned char>(bytes[pos++]);
    if (b < 0x80) return b;
    int follow;
    std::uint32_t value;
    // The lead byte's range gives the number of continuation bytes and the bits the lead
    // contributes. The bytes 0x80 to 0xBF and the bytes 0xFE and 0xFF reach the final else and are
    // refused.
    if (b >= 0xC0 && b <= 0xDF) {
        follow = 1;
        value = b & 0x1Fu;
    } else if (b >= 0xE0 && b <= 0xEF) {
        follow = 2;
        value = b & 0x0Fu;
    } else if (b >= 0xF0 && b <= 0xF7) {
        follow = 3;
        value = b & 0x07u;
    } else if (b >= 0xF8 && b <= 0xFB) {
        follow = 4;
        value = b & 0x03u;
    } else if (b == 0xFC || b == 0xFD) {
        follow = 5;
        value = b & 0x01u;
    } else {
        brxthrowif_impl<_brxerror_runtime>(kSource, kLineUtf8Leader,
                                           "Incorrect UTF-8 character leader");
    }
    // Each continuation adds six bits. For C3 A9, the lead gives 0x03, and then (0x03 << 6) | 0x29
    // = 0xE9.
    for (int k = 0; k < follow; ++k) {
        // A sequence cut off by the end of the string is refused rather than read past the end.
        if (pos >= bytes.size())
            brxthrowif_impl<_brxerror_runtime>(kSource, kLineUtf8Incomplete,
                                               "Incomplete UTF-8 character");
        const auto c = static_cast<unsigned char>(bytes[pos++]);
        if (c < 0x80 || c > 0xBF)
            brxthrowif_impl<_brxerror_runtime>(kSource, kLineUtf8Continuation,
                                               "Incorrect UTF-8 character continuation");
        value = (value << 6) | (c & 0x3Fu);
    }
    return value;
}

std::uint32_t as_unsigned(wchar_t c) { return static_cast<std::uint32_t>(c); }

// The whole text is checked before anything is allocated. Going through as_unsigned turns a
// negative wchar_t into a large value, so it is refused as above the limit.
std::string narrow_checked(const std::wstring& text, std::uint32_t limit, int line,
                           const char* message) {
    for (wchar_t c : text)
        if (as_unsigned(c) > limit) brxthrowif_impl<_brxerror_runtime>(kSource, line, message);
    std::string result(text.size(), '\0');
    for (std::size_t k = 0; k < text.size(); ++k)
        result[k] = static_cast<char>(static_cast<unsigned char>(as_unsigned(text[k])));
    return result;
}

// Each byte passes through unsigned char, so bytes 0x80 to 0xFF become 128 to 255 instead of
// negative values.
std::wstring widen_bytes(const std::string& bytes) {
    std::wstring result(bytes.size(), L'\0');
    for (std::size_t k = 0; k < bytes.size(); ++k)
        result[k] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[k]));
    return result;
}

}  // namespace

std::string _charconv::wcs2utf8(const std::wstring& text) {
    std::size_t total = 0;
    for (wchar_t c : text) total += utf8_length(static_cast<std::int32_t>(c));
    std::string result(total, '\0');
    std::size_t out = 0;
    for (wchar_t c : text) {
        const auto v = static_cast<std::int32_t>(c);
        const std::size_t n = utf8_length(v);
        if (n == 1) {
            result[out++] = static_cast<char>(static_cast<std::uint32_t>(v) & 0xFFu);
            continue;
        }
        const auto u = static_cast<std::uint32_t>(v);
        // The lead byte ORs kUtf8Lead[n] with the bits above the low 6(n-1). For é (0xE9), n is 2,
        // and 0xC0 | (0xE9 >> 6) gives 0xC3; the loop then writes 0x80 | 0x29 = 0xA9.
        result[out++] = static_cast<char>(kUtf8Lead[n] | (u >> (6 * (n - 1))));
        // k counts down from n-2 to 0, so the higher six-bit groups come first.
        for (std::size_t k = n - 1; k-- > 0;)
            result[out++] = static_cast<char>(0x80u | ((u >> (6 * k)) & 0x3Fu));
    }
    return result;
}

std::wstring _charconv::utf82wcs(const std::string& bytes) {
    // Every character takes at least one byte.
    std::wstring result;
    result.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();)
        result.push_back(static_cast<wchar_t>(utf8_decode(bytes, pos)));
    return result;
}

std::wstring _charconv::latin12wcs(const std::string& bytes) { return widen_bytes(bytes); }

std::wstring _charconv::ascii2wcs(const std::string& bytes) { return widen_bytes(bytes); }

std::string _charconv::wcs2latin1(const std::wstring& text) {
    return narrow_checked(text, 0xFF, kLineLatin1, "Incorrect Latin1 character");
}

std::string _charconv::wcs2ascii(const std::wstring& text) {
    return narrow_checked(text, 0x7F, kLineAscii, "Incorrect ASCII character");
}

std::string _charconv::wcs2ucs2(const std::wstring& text, ucs2order_t order) {
    const bool big = order == UCS2_BIG_ENDIAN;
    std::string result;
    result.reserve(2 + 2 * text.size());
    // The mark is always written, even for empty text. Each character then gives only its low 16
    // bits, so L'é' in little-endian order becomes E9 00.
    result += big ? "\xFE\xFF" : "\xFF\xFE";
    for (wchar_t c : text) {
        const auto hi = static_cast<char>((as_unsigned(c) >> 8) & 0xFFu);
        const auto lo = static_cast<char>(as_unsigned(c) & 0xFFu);
        result += big ? hi : lo;
        result += big ? lo : hi;
    }
    return result;
}

std::wstring _charconv::ucs22wcs(const std::string& bytes, ucs2order_t order) {
    // Refusing odd lengths first also means that bytes[1] exists whenever the input is non-empty.
    if (bytes.size() % 2 != 0)
        brxthrowif_impl<_brxerror_runtime>(kSource, kLineUcs2Length,
                                           "Invalid length of UCS-2 string");
    bool big = order == UCS2_BIG_ENDIAN;
    std::size_t pos = 0;
    // A mark is consumed and overrides the given order. Without one, pos stays 0 and the given
    // order applies.
    if (!bytes.empty()) {
        const auto b0 = static_cast<unsigned char>(bytes[0]);
        const auto b1 = static_cast<unsigned char>(bytes[1]);
        if (b0 == 0xFF && b1 == 0xFE) {
            big = false;
            pos = 2;
        } else if (b0 == 0xFE && b1 == 0xFF) {
            big = true;
            pos = 2;
        }
    }
    // For FE FF 00 41, the order becomes big-endian, pos is 2, and one character 0x0041 results.
    std::wstring result((bytes.size() - pos) / 2, L'\0');
    for (std::size_t k = 0; k < result.size(); ++k, pos += 2) {
        const auto first = static_cast<unsigned char>(bytes[pos]);
        const auto second = static_cast<unsigned char>(bytes[pos + 1]);
        result[k] = static_cast<wchar_t>(big ? (first << 8) | second : (second << 8) | first);
    }
    return result;
}

std::wstring _charconv::mbs2wcs(const std::string& bytes) {
    // An invalid or incomplete sequence gives "?" and the walk resumes at the
    // next byte. A NUL byte is a character. Every character takes at least
    // one byte, so the text's length bounds the result.
    std::wstring result(bytes.size(), L'\0');
    std::size_t count = 0;
    std::mbstate_t state{};
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        wchar_t c = L'\0';
        // The shift state in state carries from one call to the next. The length passed is only
        // what remains of the input.
        const std::size_t n = std::mbrtowc(&c, bytes.data() + pos, bytes.size() - pos, &state);
        if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2)) {
            c = L'?';
            // After an error the state is reset, so decoding at the next byte starts from the
            // initial shift state.
            state = std::mbstate_t{};
            pos += 1;
        } else {
            pos += n == 0 ? 1 : n;
        }
        result[count++] = c;
    }
    // Multibyte characters leave fewer characters than bytes; the string is shrunk to the count.
    result.resize(count);
    return result;
}

std::string _charconv::wcs2mbs(const std::wstring& text) {
    // Called with nullptr it only counts; called with a buffer it writes. Each call starts from a
    // fresh state and reads the same text, so the second pass writes exactly the number of bytes
    // the first one counted.
    const auto walk = [&text](char* out) {
        std::mbstate_t state{};
        // MB_CUR_MAX is the most bytes wcrtomb writes for one character. The fallback keeps
        // scratch[0] valid.
        std::vector<char> scratch(MB_CUR_MAX > 0 ? MB_CUR_MAX : 1);
        std::size_t total = 0;
        for (wchar_t c : text) {
            std::size_t n = std::wcrtomb(scratch.data(), c, &state);
            // An unconvertible character becomes one '?', and the state is reset before the next
            // character.
            if (n == static_cast<std::size_t>(-1)) {
                state = std::mbstate_t{};
                scratch[0] = '?';
                n = 1;
            }
            if (out)
                for (std::size_t k = 0; k < n; ++k) out[total + k] = scratch[k];
            total += n;
        }
        return total;
    };
    std::string result(walk(nullptr), '\0');
    walk(result.data());
    return result;
}

}  // namespace vov::utils
