#pragma once
// The metalayer of a Vav file: the image's size, the versions of the file
// format and of the codec, the image metadata as meta XML and the precision
// the encoder was given.
//
// Version strings are four bytes, one digit-like character per byte of a
// 32-bit version number (_mkascii): 0x00010000 is "0100". A reader accepts a
// version that is not newer than the one this build writes:
//
//   metalayer m;
//   m.format_version() = "0099";
//   m.check_format(m.format_version());   // < 0: older, accepted
//   m.check_format("0101");               // > 0: newer, refused
//   m.is_ivrx();                          // "0004" marks legacy iVav data

#include <cstdint>
#include <string>

namespace vov::iVav {

struct metalayer {
    // The format version this build writes ("0100").
    static constexpr std::uint32_t u32FormatVersion = 0x00010000;
    // The codec version this build writes ("0204").
    static constexpr std::uint32_t u32VavVersion = 0x00020004;
    // The format version of legacy iVav files ("0004").
    static constexpr std::uint32_t u32iVav = 4;

    int width = 0;
    int height = 0;
    std::string meta_xml;
    float precision = 0.0f;

    // The four characters of n, most significant byte first, each the byte
    // plus '0' (modulo 256).
    static std::string _mkascii(std::uint32_t n);
    static std::string internal_format_version();
    static std::string internal_vav_version();

    // 1 when the version is not four bytes long; otherwise the unsigned
    // byte-wise comparison with the version this build writes (0 equal,
    // negative older, positive newer). Readers refuse a result above 0.
    int check_format(const std::string& version) const;
    int check_vav(const std::string& version) const;

    // Whether the format version is exactly that of legacy iVav data.
    bool is_ivrx() const;

    std::string& format_version() { return m_format_version; }
    const std::string& format_version() const { return m_format_version; }
    std::string& vav_version() { return m_vav_version; }
    const std::string& vav_version() const { return m_vav_version; }

private:
    std::string m_format_version;
    std::string m_vav_version;
};

}  // namespace vov::iVav
