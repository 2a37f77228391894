#pragma once
// Big-endian numbers and signatures of ICC profiles.
//
// Every read goes through one bounded cursor (utils/byte_cursor.h) in big-
// endian order: icc_cursor() makes it over a profile's bytes, and the read_*
// functions consume one value each. The decode_* functions read one value at
// an address given with the number of bytes that remain from there. That
// length is signed: a caller that has run past its data may pass zero or a
// negative length, and the decoder then fails instead of reading. Nothing
// ever reads a byte at or beyond the end.
//
//   utils::_byte_cursor cur = icc_cursor(bytes);
//   const std::uint32_t size = cur.u32();
//   const std::string tag = read_signature(cur);
//   const float gamma = decode_u8f8(tag + 12, length - 12);
//
// Failures are _brxerror_runtime "Can't decode u8" (a number that does not
// fit) and "Can't decode signature" (fewer than four bytes for a signature).
// A signature that is in no table is not an error here: decode_colorspace
// answers G_ICC_NO_SPACE and decode_deviceclass G_ICC_NO_CLASS.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "vivirovar/cmss/transformation_op.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/utils/byte_cursor.h"

namespace vov::cmss {

// What decode_colorspace answers when a signature names no known space.
constexpr color::_colorspace::_type G_ICC_NO_SPACE = color::_colorspace::SPACE_UNKNOWN;
// Device classes: 0 "scnr", 1 "mntr", 2 "prtr", 3 "link", 4 "spac",
// 5 "abst", 6 "nmcl"; 7 when a signature names no known class.
constexpr int G_ICC_NO_CLASS = 7;

// ---- reads from a cursor ----

// A big-endian cursor over profile bytes; a number that does not fit fails
// with "Can't decode u8".
utils::_byte_cursor icc_cursor(std::span<const std::byte> bytes);
// The bytes of `data` from `offset` to its end, as a cursor of their own
// starting at 0. An offset at or past the end gives an empty cursor, on
// which every read fails.
utils::_byte_cursor icc_tail(const utils::_byte_cursor& data, std::uint64_t offset);

// The next four bytes exactly as stored ("Can't decode signature" when fewer
// are left).
std::string read_signature(utils::_byte_cursor& cur);
// u8Fixed8Number: the unsigned 16-bit value / 256.
float read_u8f8(utils::_byte_cursor& cur);
// s15Fixed16Number: the signed 32-bit value as float, times 2^-16.
float read_s15f16(utils::_byte_cursor& cur);
// XYZNumber: three s15Fixed16 numbers X, Y, Z (12 bytes).
_xyz read_XYZ(utils::_byte_cursor& cur);
// A colour-space signature as decode_colorspace reads it.
color::_colorspace::_type read_colorspace(utils::_byte_cursor& cur);
// A device-class signature as decode_deviceclass reads it.
int read_deviceclass(utils::_byte_cursor& cur);
// The major version byte as decode_versionmajor reads it.
int read_versionmajor(utils::_byte_cursor& cur);

// ---- single values at an address ----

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
