#pragma once
// Big-endian numbers and signatures of ICC profiles.
//
// Every decoder takes the address of the first byte and the number of bytes
// that remain from there. The length is signed: a caller that has run past
// its data may pass zero or a negative length, and the decoder then fails
// instead of reading. No decoder ever reads a byte at or beyond the length.
//
//   const std::uint32_t size = decode_u32(bytes.data(), long(bytes.size()));
//   const float gamma = decode_u8f8(tag + 12, length - 12);
//
// Failures are _brxerror_runtime "Can't decode u8" (a number that does not
// fit) and "Can't decode signature" (fewer than four bytes for a signature).
// A signature that is in no table is not an error here: decode_colorspace
// answers G_ICC_NO_SPACE and decode_deviceclass G_ICC_NO_CLASS.

#include <cstdint>
#include <string>

#include "vivirovar/cmss/transformation_op.h"
#include "vivirovar/colorspace.h"

namespace vov::cmss {

// What decode_colorspace answers when a signature names no known space.
constexpr color::_colorspace::_type G_ICC_NO_SPACE = color::_colorspace::SPACE_UNKNOWN;
// Device classes: 0 "scnr", 1 "mntr", 2 "prtr", 3 "link", 4 "spac",
// 5 "abst", 6 "nmcl"; 7 when a signature names no known class.
constexpr int G_ICC_NO_CLASS = 7;

// One byte.
unsigned char decode_u8(const char* data, long length);
// Unsigned 16- and 32-bit numbers, most significant byte first.
unsigned short decode_u16(const char* data, long length);
std::uint32_t decode_u32(const char* data, long length);
// Signed 32-bit number, two's complement.
std::int32_t decode_s32(const char* data, long length);
// u8Fixed8Number: the unsigned 16-bit value / 256.
float decode_u8f8(const char* data, long length);
// u1Fixed15Number: the unsigned 16-bit value / 32768.
float decode_u1f15(const char* data, long length);
// u16Fixed16Number: the unsigned 32-bit value as float, times 2^-16.
float decode_u16f16(const char* data, long length);
// s15Fixed16Number: the signed 32-bit value as float, times 2^-16.
float decode_s15f16(const char* data, long length);
// XYZNumber: three s15Fixed16 numbers X, Y, Z (12 bytes).
_xyz decode_XYZ(const char* data, long length);
// The four bytes exactly as stored (a trailing blank stays).
std::string decode_signature(const char* data, long length);
// The data space of a colour-space signature ("RGB ", "CMYK", ...), exact
// match, as the colour-space descriptors number it; G_ICC_NO_SPACE when none
// matches.
color::_colorspace::_type decode_colorspace(const char* data, long length);
// The device class of a class signature ("mntr", ...), exact match;
// G_ICC_NO_CLASS when none matches.
int decode_deviceclass(const char* data, long length);
// The major version byte read as binary-coded decimal (0x21 gives 21).
int decode_versionmajor(const char* data, long length);

}  // namespace vov::cmss
