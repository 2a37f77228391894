#pragma once
// Test support for saving and loading: file contents, the temporary folder
// of a test, and the files a save may leave behind.

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/temp_folder.h"
#include "vivirovar/iobase/write_failure.h"
#include "vivirovar/utils/logger.h"
#include "vivirovar/zorerror.h"

namespace vov_test {

inline bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// An ASCII path as the wide string the drivers take.
inline std::wstring wide(const std::string& path) { return std::wstring(path.begin(), path.end()); }

// The message of the runtime error the call throws, or "" when it throws none.
template <class F>
std::string runtime_error_of(F&& call) {
    try {
        call();
    } catch (const vov::_brxerror_runtime& e) {
        return e.what();
    }
    return "";
}

// A save the system refused: the message, and the error number of the
// _write_failure (-1 for another runtime error, 0 when nothing was thrown).
struct Refusal {
    std::string message;
    int error = 0;
};

template <class F>
Refusal refusal_of(F&& call) {
    try {
        call();
    } catch (const vov::io::_write_failure& e) {
        return {e.what(), e.system_error()};
    } catch (const vov::_brxerror_runtime& e) {
        return {e.what(), -1};
    }
    return {};
}

// The permission bits of the file.
inline unsigned mode_of(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : ~0u;
}

// Sets the file-creation mask for the life of the object.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t old_;
};

// Entries of the folder whose names begin with the prefix.
inline std::vector<std::string> entries_with_prefix(const std::string& folder,
                                                    const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(prefix, 0) == 0) found.push_back(name);
    }
    return found;
}

// Points TMPDIR at a folder for the life of the object.
class ScopedTmpdir {
public:
    explicit ScopedTmpdir(const std::string& folder) {
        if (const char* old = std::getenv("TMPDIR")) old_ = old;
        setenv("TMPDIR", folder.c_str(), 1);
    }
    ~ScopedTmpdir() {
        if (old_)
            setenv("TMPDIR", old_->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    ScopedTmpdir(const ScopedTmpdir&) = delete;
    ScopedTmpdir& operator=(const ScopedTmpdir&) = delete;

private:
    std::optional<std::string> old_;
};

// A fresh folder on another file system than the folder for temporary
// files, or an empty path when /dev/shm is missing or lies on the same file
// system.
class OtherDeviceFolder {
public:
    OtherDeviceFolder() {
        struct stat shm {
        }, tmp{};
        if (::stat("/dev/shm", &shm) == 0 && ::stat(temp_root().c_str(), &tmp) == 0 &&
            shm.st_dev != tmp.st_dev)
            folder_.emplace("/dev/shm");
    }

    const std::string& path() const {
        static const std::string none;
        return folder_ ? folder_->path() : none;
    }

private:
    std::optional<TempFolder> folder_;
};

// Collects the library's log lines while it lives.
class ScopedLogCapture {
public:
    ScopedLogCapture() {
        auto* logger = new Logger;
        lines_ = &logger->lines;
        vov::utils::logger::register_logger(logger);
    }
    ~ScopedLogCapture() { vov::utils::logger::unregister_logger(); }
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    const std::vector<std::string>& lines() const { return *lines_; }

private:
    struct Logger : vov::utils::logger::_logger {
        void log(const std::string& text) override { lines.push_back(text); }
        void log(const std::string& text, const vov::image::_generic_image&) override {
            lines.push_back(text);
        }
        std::vector<std::string> lines;
    };
    std::vector<std::string>* lines_;
};

}  // namespace vov_test
