/*
 * Length-prefixed string routines built on append_bytes. It normalises the target, cuts what is
 * appended at kPStringCapacity and rewrites the zero byte after the last character. Routines whose
 * input may be their own output (PStrInsert, CToPStr, PIParamText) build into a local Str255 and
 * copy back length plus 2 bytes, so the zero byte comes along. Both match routines share
 * same_characters, and the type-code routines pack four characters with the first in the top byte.
 */
#include "host_strings.h"

#include <algorithm>
#include <cstring>

namespace vov::velmora {

namespace {

// Truncation example: out holding 250 characters and count 10 gives taken 4, a length of 254 and
// the zero byte at out[255]. memmove is used because bytes may lie inside out.
void append_bytes(unsigned char* out, const unsigned char* bytes, std::size_t count) {
    const int length = terminate_pstring(out);
    const std::size_t taken = std::min<std::size_t>(count, std::size_t(kPStringCapacity - length));
    std::memmove(out + 1 + length, bytes, taken);
    out[0] = static_cast<unsigned char>(length + int(taken));
    out[out[0] + 1] = 0;
}

unsigned char lowered(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Counts the characters from the first that match, optionally ignoring
// ASCII case; true when all count match.
bool same_characters(const unsigned char* a, const unsigned char* b, std::size_t count,
                     bool ignoreCase) {
    // Stops at the first mismatch, so the loop never reads past a differing character.
    std::size_t matched = 0;
    while (matched < count && (ignoreCase ? lowered(a[matched]) == lowered(b[matched])
                                          : a[matched] == b[matched]))
        ++matched;
    return matched == count;
}

}  // namespace

int terminate_pstring(unsigned char* s) {
    // A length of 255 becomes 254 so that the zero byte at s[length + 1] still falls within the
    // 256-byte buffer.
    const int length = std::min<int>(s[0], kPStringCapacity);
    s[0] = static_cast<unsigned char>(length);
    s[length + 1] = 0;
    return length;
}

void PIResetString(unsigned char* s) {
    s[0] = 0;
    s[1] = 0;
}

void AppendString(unsigned char* out, const unsigned char* in, int16 start, int16 count) {
    // A start below 1 counts as 1. With in "abcd", start 3 and count 5: first is 3 and last is
    // min(4, 7) = 4, so "cd" is appended.
    const int first = std::max<int>(start, 1);
    const int last = std::min<int>(in[0], first + int(count) - 1);
    // A count of zero or less, or a start past the end of in, leaves out unchanged apart from its
    // normalisation.
    if (count <= 0 || last < first) {
        terminate_pstring(out);
        return;
    }
    append_bytes(out, in + first, std::size_t(last - first + 1));
}

void AppendCharToString(unsigned char* out, unsigned char c) { append_bytes(out, &c, 1); }

void PStrInsert(unsigned char* out, const unsigned char* prefix) {
    Str255 joined;
    PIResetString(joined);
    append_bytes(joined, prefix + 1, prefix[0]);
    // The prefix goes in first, so when the total exceeds capacity, the characters dropped are the
    // tail of out's old text.
    append_bytes(joined, out + 1, std::size_t(terminate_pstring(out)));
    // Plus 2 copies the length byte, the characters and the trailing zero.
    std::memcpy(out, joined, std::size_t(joined[0]) + 2);
}

void PStrCat(unsigned char* out, const unsigned char* in) { append_bytes(out, in + 1, in[0]); }

void PToCStr(const unsigned char* in, char* out) {
    const std::size_t length = in[0];
    std::memmove(out, in + 1, length);
    out[length] = 0;
}

void CToPStr(const char* in, unsigned char* out) {
    // in and out may be the same buffer.
    Str255 copy;
    PIResetString(copy);
    // Input longer than kPStringCapacity is cut to it.
    append_bytes(copy, reinterpret_cast<const unsigned char*>(in), PIstrlen(in));
    std::memcpy(out, copy, std::size_t(copy[0]) + 2);
}

std::size_t PIstrlen(const char* s) {
    std::size_t length = 0;
    while (length < kCStringLimit && s[length] != 0) ++length;
    return length;
}

void HostStringCat(unsigned char* out, const char* in) {
    append_bytes(out, reinterpret_cast<const unsigned char*>(in), PIstrlen(in));
}

void UpperToLower(unsigned char* s) {
    const int length = terminate_pstring(s);
    for (int i = 1; i <= length; ++i) s[i] = lowered(s[i]);
}

int16 HostMatch(const char* text, const char* pattern, bool ignoreCase, std::size_t textLength) {
    const std::size_t length = std::min(textLength, kCStringLimit);
    // Example: with textLength 3 and text "abcdef", pattern "abc" answers 0 while "ab" answers -1,
    // because the lengths must be equal before any character is compared.
    if (PIstrlen(pattern) != length) return -1;
    return same_characters(reinterpret_cast<const unsigned char*>(text),
                           reinterpret_cast<const unsigned char*>(pattern), length, ignoreCase)
               ? 0
               : -1;
}

int16 HostStringMatch(const unsigned char* text, const unsigned char* pattern, bool ignoreCase) {
    // Different lengths answer -1 without comparing any character.
    if (text[0] != pattern[0]) return -1;
    return same_characters(text + 1, pattern + 1, text[0], ignoreCase) ? 0 : -1;
}

void PIType2Char(ResType type, char* out) {
    // i = 0 takes bits 31 to 24, so the first character is the top byte.
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((type >> (24 - 8 * i)) & 0xFF);
    out[4] = 0;
}

ResType PIChar2Type(const char* in) {
    ResType type = 0;
    bool ended = false;
    for (int i = 0; i < 4; ++i) {
        // After the first zero, every later byte of the code is zero; "AB" gives 'A', 'B', 0, 0
        // from the top byte down.
        ended = ended || in[i] == 0;
        type = (type << 8) | (ended ? 0u : static_cast<unsigned char>(in[i]));
    }
    return type;
}

void HostBlockMove(const void* source, void* destination, std::size_t count) {
    // A zero count skips memmove altogether.
    if (count) std::memmove(destination, source, count);
}

void HostCopy(void* destination, const void* source, std::size_t count) {
    HostBlockMove(source, destination, count);
}

void PIParamText(unsigned char* s, const unsigned char* p0, const unsigned char* p1,
                 const unsigned char* p2) {
    const unsigned char* params[] = {p0, p1, p2};
    Str255 result;
    PIResetString(result);
    const int length = terminate_pstring(s);
    for (int i = 1; i <= length; ++i) {
        // A '^' in the last position, or followed by anything other than 0 to 2, is copied
        // literally, so "a^3" stays "a^3". "^1" with p1 null drops both characters.
        if (s[i] == '^' && i < length && s[i + 1] >= '0' && s[i + 1] <= '2') {
            if (const unsigned char* p = params[s[i + 1] - '0']) PStrCat(result, p);
            ++i;
        } else {
            AppendCharToString(result, s[i]);
        }
    }
    std::memcpy(s, result, std::size_t(result[0]) + 2);
}

OSErr HostReportError(Str255* hostErrorString, const unsigned char* message) {
    // Nothing is copied when the host gave no string.
    if (!hostErrorString) return vav_host::kHostInsufficient;
    Str255 text;
    PIResetString(text);
    // The message is cut to kPStringCapacity, then all 256 bytes are copied, including the zero
    // byte.
    PStrCat(text, message);
    std::memcpy(*hostErrorString, text, sizeof text);
    return vav_host::kReportString;
}

}  // namespace vov::velmora
