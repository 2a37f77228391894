/*
 * Builds four-character version strings from 32-bit version numbers and compares stored strings
 * with those this build writes.
 */
#include "vivirovar/io/LinLogVav/metalayer.h"

#include <cstring>

namespace vov::iVav {

namespace {

int compare_version(const std::string& version, const std::string& ours) {
    // Any other length compares as newer, so callers refusing results above 0 refuse it.
    if (version.size() != 4) return 1;
    return std::memcmp(version.data(), ours.data(), 4);
}

}  // namespace

std::string metalayer::_mkascii(std::uint32_t n) {
    std::string s(4, '\0');
    for (int k = 0; k < 4; ++k)
        s[std::size_t(k)] = char(static_cast<unsigned char>(((n >> (24 - 8 * k)) & 0xFFu) + 0x30u));
    return s;
}

std::string metalayer::internal_format_version() { return _mkascii(u32FormatVersion); }

std::string metalayer::internal_vav_version() { return _mkascii(u32VavVersion); }

int metalayer::check_format(const std::string& version) const {
    return compare_version(version, internal_format_version());
}

int metalayer::check_vav(const std::string& version) const {
    return compare_version(version, internal_vav_version());
}

bool metalayer::is_ivrx() const { return m_format_version == _mkascii(u32iVav); }

}  // namespace vov::iVav
