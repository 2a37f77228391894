#pragma once
// Test support: a fresh folder for swap files, and the swap files this
// process holds open.

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace vov_test {

// The folder for temporary files: TMPDIR, or /tmp when it is unset or empty.
inline std::string temp_root() {
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}

// Makes an empty folder in `parent` (by default the folder for temporary
// files) and removes it with everything in it; the path is empty when the
// folder cannot be made.
class TempFolder {
public:
    explicit TempFolder(const std::string& parent = temp_root()) {
        std::string pattern = parent + "/vov-test-XXXXXX";
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;  // a failed clean-up must not fail a test
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }

    // Names of the entries of the folder.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path_))
            names.push_back(e.path().filename().string());
        return names;
    }

private:
    std::string path_;
};

// Link targets of this process's open descriptors that name deleted swap
// files in the folder, such as "/tmp/vov-test-ab12/swap-3.tmp (deleted)".
inline std::vector<std::string> open_deleted_swap_files(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string target = std::filesystem::read_symlink(e.path(), ec).string();
        if (ec) continue;
        if (target.rfind(folder + "/swap-", 0) == 0 && target.size() > 10 &&
            target.compare(target.size() - 10, 10, " (deleted)") == 0)
            found.push_back(target);
    }
    return found;
}

// Points TEMP at the folder and clears TMP.
inline void use_swap_folder(const std::string& folder) {
    setenv("TEMP", folder.c_str(), 1);
    unsetenv("TMP");
}

}  // namespace vov_test
