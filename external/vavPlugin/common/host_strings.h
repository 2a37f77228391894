#pragma once
// The string routines of host plug-ins. A length-prefixed string is a
// length byte followed by its characters in a buffer of 256 bytes (Str255);
// every routine that writes one keeps it at most kPStringCapacity characters
// long with a zero byte after the last, so that it also reads as a
// zero-terminated string. Zero-terminated input is read to at most
// kCStringLimit characters.
//
//   Str255 s;
//   CToPStr("Exposure ^0", s);
//   PIParamText(s, reinterpret_cast<const unsigned char*>("\x03+1 "), nullptr, nullptr);

#include <cstddef>

#include "host_interface.h"

namespace vov::velmora {

inline constexpr int kPStringCapacity = 254;
inline constexpr std::size_t kCStringLimit = 32767;

// Cuts a length of 255 to kPStringCapacity and writes the zero byte after
// the last character; the length.
int terminate_pstring(unsigned char* s);

// Empties the string.
void PIResetString(unsigned char* s);
// Appends count characters of in, from its character start (counted from
// 1), as far as in has them.
void AppendString(unsigned char* out, const unsigned char* in, int16 start, int16 count);
void AppendCharToString(unsigned char* out, unsigned char c);
// Puts prefix in front of out.
void PStrInsert(unsigned char* out, const unsigned char* prefix);
void PStrCat(unsigned char* out, const unsigned char* in);
// The characters of in as a zero-terminated string; out holds 256 bytes.
void PToCStr(const unsigned char* in, char* out);
void CToPStr(const char* in, unsigned char* out);
// The length of a zero-terminated string, at most kCStringLimit.
std::size_t PIstrlen(const char* s);
// Appends a zero-terminated string to a length-prefixed one.
void HostStringCat(unsigned char* out, const char* in);
// Lowers the ASCII letters A to Z and leaves every other character.
void UpperToLower(unsigned char* s);

// 0 when the first textLength characters of text are the whole of pattern,
// optionally ignoring ASCII case; -1 otherwise.
int16 HostMatch(const char* text, const char* pattern, bool ignoreCase, std::size_t textLength);
// The same for two length-prefixed strings.
int16 HostStringMatch(const unsigned char* text, const unsigned char* pattern, bool ignoreCase);

// A four-character code as text (out holds 5 bytes) and back; the first
// character is the most significant byte. Text shorter than four
// characters ends the code with zero bytes.
void PIType2Char(ResType type, char* out);
ResType PIChar2Type(const char* in);

// Copies count bytes; the two blocks may overlap.
void HostBlockMove(const void* source, void* destination, std::size_t count);
void HostCopy(void* destination, const void* source, std::size_t count);

// Replaces every ^0, ^1 and ^2 in s by p0, p1 and p2 (null: by nothing).
void PIParamText(unsigned char* s, const unsigned char* p0, const unsigned char* p1,
                 const unsigned char* p2);

// Copies message into the host's error string and answers -30904, which
// makes the host show it; -30900 when the host gave no error string.
OSErr HostReportError(Str255* hostErrorString, const unsigned char* message);

}  // namespace vov::velmora
