/*
 * Encodes and decodes standard padded base64. encode rejects input above kMaxEncodeBytes and turns
 * each three-byte group into four alphabet characters. decode checks the length, every character
 * and the padding before building anything, then decodes into a string sized exactly from the
 * padding.
 */
#include "vivirovar/utils/base64.h"

#include <cstdint>

#include "vivirovar/intl/gettext.h"
#include "zuzivu/throwif.h"

namespace vov::utils::base64 {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/utils/base64";

constexpr int kLineEncodeSize = 59;
constexpr int kLineDecodeLength = 113;
constexpr int kLineDecodeChar = 133;
constexpr int kLineDecodePadding = 178;

constexpr std::size_t kMaxEncodeBytes = (std::size_t(1) << 31) - 3;

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Both lie outside 0..63, so neither can be taken for a digit's value.
constexpr int kPad = 64;
constexpr int kBad = -1;

// Value of each character: 0..63, kPad for "=", kBad otherwise.
struct DecodeTable {
    int value[256];
    constexpr DecodeTable() : value() {
        for (int& v : value) v = kBad;
        for (int k = 0; k < 64; ++k) value[static_cast<unsigned char>(kAlphabet[k])] = k;
        value[static_cast<unsigned char>('=')] = kPad;
    }
};
constexpr DecodeTable kDecode;

[[noreturn]] void decode_error(int line, const char* message) {
    brxthrowif_impl<_brxerror_runtime>(kSource, line, intl::_dgettext(G_CORE_DOMAIN).tr(message));
}

// The cast to unsigned char keeps bytes above 127 at indices 128..255 rather than negative ones.
int value_of(char c) { return kDecode.value[static_cast<unsigned char>(c)]; }

}  // namespace

std::string encode(const std::string& data) {
    if (data.size() > kMaxEncodeBytes)
        brxthrowif_impl<_brxerror_logic>(
            kSource, kLineEncodeSize,
            "Assertion 'static_cast< size_t >( _inbuffer.size() ) >= data.size()'");
    std::string out;
    // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.resize((data.size() + 2) / 3 * 4);
    std::size_t o = 0;
    std::size_t i = 0;
    // Past the end a byte reads as 0, so a short last group is filled with zero bits.
    const auto byte = [&data](std::size_t k) {
        return k < data.size() ? std::uint32_t(static_cast<unsigned char>(data[k])) : 0u;
    };
    for (; i < data.size(); i += 3) {
        const std::uint32_t group = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
        out[o++] = kAlphabet[(group >> 18) & 63];
        out[o++] = kAlphabet[(group >> 12) & 63];
        // One byte left (i + 1 == size) gives two characters and "=="; two bytes left give three
        // characters and "=".
        out[o++] = i + 1 < data.size() ? kAlphabet[(group >> 6) & 63] : '=';
        out[o++] = i + 2 < data.size() ? kAlphabet[group & 63] : '=';
    }
    return out;
}

std::string decode(const std::string& text) {
    if (text.size() % 4 != 0) decode_error(kLineDecodeLength, "Inconsistent base64 stream length");

    // Check everything before building the result.
    for (char c : text)
        if (value_of(c) == kBad) decode_error(kLineDecodeChar, "Bad char in base64 alphabet");
    std::size_t padding = 0;
    for (std::size_t g = 0; g < text.size(); g += 4) {
        const bool last = g + 4 == text.size();
        const int v0 = value_of(text[g]), v1 = value_of(text[g + 1]);
        const int v2 = value_of(text[g + 2]), v3 = value_of(text[g + 3]);
        const bool ok = v0 != kPad && v1 != kPad &&
                        (v2 == kPad ? v3 == kPad && last : v3 != kPad || last);
        if (!ok) decode_error(kLineDecodePadding, "Inconsistent padding in base64 stream");
        if (last) padding = v2 == kPad ? 2 : v3 == kPad ? 1 : 0;
    }

    // Three bytes per group minus the padding: "QQ==" gives 1 byte.
    std::string out(text.size() / 4 * 3 - padding, '\0');
    std::size_t o = 0;
    for (std::size_t g = 0; g < text.size(); g += 4) {
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const int v = value_of(text[g + k]);
            // Padding adds zero bits, so the group's real bytes keep their places.
            group = (group << 6) | std::uint32_t(v == kPad ? 0 : v);
        }
        const char three[3] = {static_cast<char>(group >> 16), static_cast<char>(group >> 8),
                               static_cast<char>(group)};
        // The bound on o stops before the bytes that stood for padding.
        for (std::size_t k = 0; k < 3 && o < out.size(); ++k) out[o++] = three[k];
    }
    return out;
}

}  // namespace vov::utils::base64
