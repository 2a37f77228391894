/*
 * Implements the big-endian reads. Each decode_* builds a fresh cursor over its span with over()
 * and reads one value through the matching read_*, so the address form and the cursor form share
 * one arithmetic. The cursor's failure callback is fail_u8, so any number read past the bytes
 * becomes the "Can't decode u8" error. Signatures check their length first so they can fail with
 * their own message. Device classes are found in a signature table that is scanned up to its empty
 * closing row.
 */
#include "vivirovar/cmss/icc_profile_decoders.h"

#include <algorithm>
#include <string_view>

#include "vivirovar/cmss/cmss_errors.h"

namespace vov::cmss {

namespace {

using utils::_byte_cursor;

constexpr const char* kSource = "zuzivu/vivirovar/cmss/icc_profile_decoders";
constexpr int kLineU8 = 60;
constexpr int kLineSignature = 112;

// The cursor's failure callback: every number read that does not fit in the remaining bytes ends
// here and throws.
[[noreturn]] void fail_u8() { cmss_fail(kSource, kLineU8, cmss_tr("Can't decode u8")); }

struct _signature_row {
    std::string_view signature;
    int value;
};

// Device classes; the closing row carries the no-match value.
constexpr _signature_row STRING2CLASS[] = {
    {"scnr", 0}, {"mntr", 1}, {"prtr", 2}, {"link", 3},
    {"spac", 4}, {"abst", 5}, {"nmcl", 6}, {"", G_ICC_NO_CLASS},
};

// Scans rows until the one with an empty signature, which must close the table; a match returns
// its value, and no match returns the closing row's value, so "abcd" in STRING2CLASS gives
// G_ICC_NO_CLASS.
template <std::size_t N>
int lookup(const _signature_row (&table)[N], const std::string& signature) {
    const _signature_row* row = table;
    for (; !row->signature.empty(); ++row)
        if (row->signature == signature) return row->value;
    return row->value;
}

// The bytes at data of which `length` remain; none when length <= 0.
_byte_cursor over(const char* data, long length) {
    // A negative length is clamped to zero before the size_t cast, which would otherwise turn -4
    // into a huge size; the empty cursor then fails on its first read.
    return icc_cursor(utils::as_bytes(reinterpret_cast<const unsigned char*>(data),
                                      static_cast<std::size_t>(std::max(length, 0L))));
}

// One value read by `read` from the bytes at data.
template <class Read>
auto decode_with(const char* data, long length, Read read) {
    _byte_cursor cur = over(data, length);
    return read(cur);
}

}  // namespace

_byte_cursor icc_cursor(std::span<const std::byte> bytes) {
    return _byte_cursor(bytes, utils::_byte_order::big, fail_u8);
}

_byte_cursor icc_tail(const _byte_cursor& data, std::uint64_t offset) {
    // Clamping the start keeps size - start from wrapping: offset 20 on 16 bytes gives start 16
    // and an empty cursor.
    const std::uint64_t start = std::min(offset, data.size());
    return data.sub(start, data.size() - start);
}

std::string read_signature(_byte_cursor& cur) {
    // The length is checked before reading so that a short signature reports its own message
    // rather than the cursor's u8 failure.
    if (cur.remaining() < 4) cmss_fail(kSource, kLineSignature, cmss_tr("Can't decode signature"));
    const auto bytes = cur.bytes(4);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Example: stored 0x0233 is 563, and 563 / 256 gives 2.19921875.
float read_u8f8(_byte_cursor& cur) { return static_cast<float>(cur.u16()) / 256.0f; }

float read_s15f16(_byte_cursor& cur) {
    // Example: 0x00010000 gives 1.0, and 0xFFFF8000 (-32768) gives -0.5.
    return static_cast<float>(cur.i32()) * (1.0f / 65536.0f);
}

_xyz read_XYZ(_byte_cursor& cur) {
    // Separate statements fix the order of the three reads, X first.
    const float x = read_s15f16(cur);
    const float y = read_s15f16(cur);
    const float z = read_s15f16(cur);
    return _xyz{x, y, z};
}

unsigned char decode_u8(const char* data, long length) { return over(data, length).u8(); }

unsigned short decode_u16(const char* data, long length) { return over(data, length).u16(); }

std::uint32_t decode_u32(const char* data, long length) { return over(data, length).u32(); }

std::int32_t decode_s32(const char* data, long length) { return over(data, length).i32(); }

float decode_u8f8(const char* data, long length) {
    return decode_with(data, length, read_u8f8);
}

float decode_u1f15(const char* data, long length) {
    // Example: 0x8000 gives 1.0 and 0x4000 gives 0.5.
    return static_cast<float>(decode_u16(data, length)) / 32768.0f;
}

float decode_u16f16(const char* data, long length) {
    return static_cast<float>(decode_u32(data, length)) * (1.0f / 65536.0f);
}

float decode_s15f16(const char* data, long length) {
    return decode_with(data, length, read_s15f16);
}

_xyz decode_XYZ(const char* data, long length) {
    return decode_with(data, length, read_XYZ);
}

std::string decode_signature(const char* data, long length) {
    return decode_with(data, length, read_signature);
}

color::_colorspace::_type read_colorspace(_byte_cursor& cur) {
    return color::_colorspace::signature_space(read_signature(cur));
}

int read_deviceclass(_byte_cursor& cur) { return lookup(STRING2CLASS, read_signature(cur)); }

int read_versionmajor(_byte_cursor& cur) {
    const int b = cur.u8();
    // Tens come from the high four bits and units from the low four: 0x04 gives 4, 0x12 gives 12.
    return (b >> 4) * 10 + (b & 0x0F);
}

color::_colorspace::_type decode_colorspace(const char* data, long length) {
    return decode_with(data, length, read_colorspace);
}

int decode_deviceclass(const char* data, long length) {
    return decode_with(data, length, read_deviceclass);
}

int decode_versionmajor(const char* data, long length) {
    return decode_with(data, length, read_versionmajor);
}

}  // namespace vov::cmss
