#include "vivirovar/cmss/icc_profile_decoders.h"

#include <string_view>

#include "zuzivu/throwif.h"

namespace vov::cmss {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/cmss/icc_profile_decoders";
constexpr int kLineU8 = 60;
constexpr int kLineSignature = 112;

struct _signature_row {
    std::string_view signature;
    int value;
};

// Device classes; the closing row carries the no-match value.
constexpr _signature_row STRING2CLASS[] = {
    {"scnr", 0}, {"mntr", 1}, {"prtr", 2}, {"link", 3},
    {"spac", 4}, {"abst", 5}, {"nmcl", 6}, {"", G_ICC_NO_CLASS},
};

template <std::size_t N>
int lookup(const _signature_row (&table)[N], const std::string& signature) {
    const _signature_row* row = table;
    for (; !row->signature.empty(); ++row)
        if (row->signature == signature) return row->value;
    return row->value;
}

// Big-endian unsigned number of `bytes` bytes, one checked byte at a time.
std::uint32_t decode_be(const char* data, long length, int bytes) {
    std::uint32_t v = 0;
    for (int k = 0; k < bytes; ++k) v = (v << 8) | decode_u8(data + k, length - k);
    return v;
}

}  // namespace

unsigned char decode_u8(const char* data, long length) {
    if (length <= 0) brxthrowif_impl<_brxerror_runtime>(kSource, kLineU8, "Can't decode u8");
    return static_cast<unsigned char>(*data);
}

unsigned short decode_u16(const char* data, long length) {
    return static_cast<unsigned short>(decode_be(data, length, 2));
}

std::uint32_t decode_u32(const char* data, long length) { return decode_be(data, length, 4); }

std::int32_t decode_s32(const char* data, long length) {
    return static_cast<std::int32_t>(decode_be(data, length, 4));
}

float decode_u8f8(const char* data, long length) {
    return static_cast<float>(decode_u16(data, length)) / 256.0f;
}

float decode_u1f15(const char* data, long length) {
    return static_cast<float>(decode_u16(data, length)) / 32768.0f;
}

float decode_u16f16(const char* data, long length) {
    return static_cast<float>(decode_u32(data, length)) * (1.0f / 65536.0f);
}

float decode_s15f16(const char* data, long length) {
    return static_cast<float>(decode_s32(data, length)) * (1.0f / 65536.0f);
}

_xyz decode_XYZ(const char* data, long length) {
    const float x = decode_s15f16(data, length);
    const float y = decode_s15f16(data + 4, length - 4);
    const float z = decode_s15f16(data + 8, length - 8);
    return _xyz{x, y, z};
}

std::string decode_signature(const char* data, long length) {
    if (length <= 3)
        brxthrowif_impl<_brxerror_runtime>(kSource, kLineSignature, "Can't decode signature");
    return std::string(data, 4);
}

color::_colorspace::_type decode_colorspace(const char* data, long length) {
    return color::_colorspace::signature_space(decode_signature(data, length));
}

int decode_deviceclass(const char* data, long length) {
    return lookup(STRING2CLASS, decode_signature(data, length));
}

int decode_versionmajor(const char* data, long length) {
    const int b = decode_u8(data, length);
    return (b >> 4) * 10 + (b & 0x0F);
}

}  // namespace vov::cmss
