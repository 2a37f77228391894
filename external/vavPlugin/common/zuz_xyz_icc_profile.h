#pragma once
// The plug-in's built-in ICC profile: version 2.1.0, display class, RGB
// data whose primaries are the unit XYZ vectors and whose curves are the
// identity, so its device values are XYZ relative to D50 as they stand.
// Every image the plug-in opens is handed to the host tagged with it.

#include <array>
#include <cstddef>

namespace vov::velmora {

constexpr std::size_t kZuzXyzProfileSize = 464;

extern const std::array<unsigned char, kZuzXyzProfileSize> zuz_xyz_icc_profile;

}  // namespace vov::velmora
