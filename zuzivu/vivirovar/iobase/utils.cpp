/*
 * Splits wide paths without touching the system, and converts each name through system_name before
 * any system call. A name the locale cannot encode fails like a refused call, with errno set, so
 * rename and remove raise "Renaming failed" or "Remove failed" for it too.
 */
#include "vivirovar/iobase/utils.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "vivirovar/iobase/zorfstream.h"
#include "vivirovar/utils/charconv.h"
#include "vivirovar/iobase/io_errors.h"

namespace vov::io::utils {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/iobase/utils";

// Stripping first makes "a/b/" split like "a/b"; "/" becomes empty, so dirname gives "." and
// basename gives "".
std::wstring strip_trailing_slashes(const std::wstring& path) {
    std::wstring s = path;
    while (!s.empty() && s.back() == L'/') s.pop_back();
    return s;
}

// The narrow name, or false with errno set when the locale cannot encode it.
bool system_name(const std::wstring& name, std::string& narrow) {
    try {
        narrow = zorfstream::wcs2mbs(name);
        return true;
    } catch (const _brxerror_runtime&) {
        // EILSEQ leaves a reason in errno, as a refused system call would, for the caller's
        // failure report.
        errno = EILSEQ;
        return false;
    }
}

}  // namespace

std::wstring dirname(const std::wstring& path) {
    const std::wstring s = strip_trailing_slashes(path);
    const std::size_t slash = s.rfind(L'/');
    // "name" has no slash and gives "."; "/x" has its slash at 0 and gives "".
    if (slash == std::wstring::npos) return L".";
    return s.substr(0, slash);
}

std::wstring basename(const std::wstring& path) {
    const std::wstring s = strip_trailing_slashes(path);
    const std::size_t slash = s.rfind(L'/');
    if (slash == std::wstring::npos) return s;
    return s.substr(slash + 1);
}

std::wstring get_executable_path() {
    // readlink neither terminates the text nor reports a cut, so a result that fills all 257
    // offered bytes is retried with 256 more.
    std::string buffer(258, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
        // Any failure to read the link gives "."; no error is raised.
        if (n < 0) return L".";
        if (std::size_t(n) < buffer.size() - 1) {
            buffer.resize(std::size_t(n));
            return vov::utils::_charconv::mbs2wcs(buffer);
        }
        // The link text may have been cut: try a larger buffer.
        buffer.assign(buffer.size() + 256, '\0');
    }
}

std::vector<std::wstring> listdir(const std::wstring& folder) {
    std::vector<std::wstring> names;
    std::string narrow;
    if (!system_name(folder, narrow)) return names;
    // The deleter closes the folder on every return, also when a decoding throws midway.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(narrow.c_str()), ::closedir);
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir.get()))
        names.push_back(vov::utils::_charconv::mbs2wcs(entry->d_name));
    return names;
}

void rename(const std::wstring& from, const std::wstring& to) {
    std::string a, b;
    // The operators stop at the first failure, so std::rename runs only when both names encode.
    if (!system_name(from, a) || !system_name(to, b) || std::rename(a.c_str(), b.c_str()) != 0)
        VOV_IO_FAIL("Renaming failed");
}

void remove(const std::wstring& path) {
    std::string narrow;
    if (!system_name(path, narrow) || std::remove(narrow.c_str()) != 0)
        VOV_IO_FAIL("Remove failed");
}

}  // namespace vov::io::utils
