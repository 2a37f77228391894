#pragma once
// Test support: the ICC profiles Debian installs (icc-profiles-free,
// colord-data, libgs-common), for the tests, benchmarks and fuzz seeds that
// read real profiles.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vov_test {

// The folder of the profiles.
inline constexpr const char* kDebianProfileFolder = "/usr/share/color/icc";

// A profile by its name below that folder ("colord/sRGB.icc").
inline std::string debian_profile(std::string_view name) {
    return std::string(kDebianProfileFolder) + "/" + std::string(name);
}

// The same path as the wide string that the library's parameters take.
inline std::wstring debian_profile_w(std::string_view name) {
    const std::string path = debian_profile(name);
    return std::wstring(path.begin(), path.end());
}

// Every .icc or .icm file below the folder, sorted; empty when the folder
// is missing.
inline std::vector<std::filesystem::path> debian_profiles() {
    namespace fs = std::filesystem;
    std::vector<fs::path> found;
    const fs::path root = kDebianProfileFolder;
    if (!fs::exists(root)) return found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (entry.is_regular_file() && (ext == ".icc" || ext == ".icm")) found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace vov_test
