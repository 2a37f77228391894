#pragma once
// Test support: the ICC profiles Debian installs (icc-profiles-free,
// colord-data, libgs-common), for tests that read real profiles.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace vov_test {

// Every .icc or .icm file under /usr/share/color/icc, sorted; empty when
// the folder is missing.
inline std::vector<std::filesystem::path> debian_profiles() {
    namespace fs = std::filesystem;
    std::vector<fs::path> found;
    const fs::path root = "/usr/share/color/icc";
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
