#include "vivirovar/iobase/tmpofile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "vivirovar/intl/gettext.h"
#include "vivirovar/iobase/io_errors.h"
#include "vivirovar/iobase/utils.h"
#include "vivirovar/utils/charconv.h"

namespace vov::io {

_tmpofile::~_tmpofile() = default;

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/iobase/tmpofile";

constexpr const char* kPrefix = "zorl_";
// Fresh names are drawn again only while the one drawn is taken; any other
// failure of the exclusive creation is final.
constexpr int kCreateAttempts = 64;
constexpr int kBackupCount = 100;
constexpr std::size_t kCopyBlock = 1 << 20;

std::string utf8(const std::wstring& name) { return vov::utils::_charconv::wcs2utf8(name); }

// The folder of temporary files: TMPDIR when set and not empty, else /tmp.
std::string temp_folder() {
    const char* dir = std::getenv("TMPDIR");
    std::string folder = (dir && *dir) ? dir : "/tmp";
    if (folder.back() != '/') folder += '/';
    return folder;
}

// Six letters or digits, different from call to call and between processes.
std::string random_suffix(std::mt19937_64& random) {
    static constexpr char kAlphabet[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uniform_int_distribution<int> pick(0, int(sizeof kAlphabet) - 2);
    std::string s(6, '0');
    for (char& c : s) c = kAlphabet[pick(random)];
    return s;
}

std::mt19937_64 seeded_generator() {
    std::uint64_t seed = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    seed ^= std::uint64_t(::getpid()) << 32;
    try {
        std::random_device device;
        seed ^= (std::uint64_t(device()) << 32) ^ device();
    } catch (const std::exception&) {
        // No entropy source: the clock and the process id still differ
        // between calls, and exclusive creation settles any collision.
    }
    return std::mt19937_64(seed);
}

// Creates a new empty file exclusively; its narrow name, or the empty string
// when no file could be made.
std::string create_exclusive() {
    const std::string folder = temp_folder();
    std::mt19937_64 random = seeded_generator();
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        const std::string name = folder + kPrefix + random_suffix(random);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST) break;
    }
    return std::string();
}

// Whether the target names a plain file (following a symbolic link) that a
// replacement would destroy: such a file is moved aside first, readable or
// not.
bool target_exists(const std::wstring& target) {
    try {
        struct stat st {};
        return ::stat(zorfstream::wcs2mbs(target).c_str(), &st) == 0 && S_ISREG(st.st_mode);
    } catch (const std::exception&) {
        return false;  // a name the system cannot be given names no file
    }
}

// Copies the file to the target, which is created anew; true only when the
// source was read to its end and every byte reached the target's file.
// A target this call created is removed again when the copy fails.
bool copy_file(const std::wstring& from, const std::wstring& to) {
    _basic_zorifstream in(from, std::ios_base::in | std::ios_base::binary);
    if (!in) return false;
    _basic_zorofstream out(to, std::ios_base::out | std::ios_base::trunc | std::ios_base::binary);
    if (!out) return false;
    std::vector<char> block(kCopyBlock);
    for (;;) {
        in.read(block.data(), std::streamsize(block.size()));
        const std::streamsize n = in.gcount();
        if (n > 0) out.write(block.data(), n);
        if (!in || n == 0 || !out) break;
    }
    const bool read_all = in.eof() && !in.bad();
    out.close();
    const bool written = !out.fail() && !out.bad();
    if (read_all && written) return true;
    try {
        utils::remove(to);
    } catch (const std::exception&) {
        // The partial copy stays; the caller reports the failure.
    }
    return false;
}

class _tmpofile_impl final : public _tmpofile {
public:
    _tmpofile_impl() = default;
    ~_tmpofile_impl() override;

    void rename_to(const std::wstring& target) override;

    bool _try_open();

private:
    // Restores the target from its backup after a failed move or copy.
    void restore(const std::wstring& backup, const std::wstring& target);
    [[noreturn]] void fail_rename(const std::wstring& target);

    std::wstring name_;  // non-empty while this object owns a temporary file
};

_tmpofile_impl::~_tmpofile_impl() {
    if (name_.empty()) return;
    close();
    try {
        utils::remove(std::wstring(name_));
    } catch (const std::exception&) {
        // A stray temporary file is harmless; destruction must not fail.
    }
}

bool _tmpofile_impl::_try_open() {
    const std::string narrow = create_exclusive();
    if (narrow.empty()) return false;
    const std::wstring wide = vov::utils::_charconv::mbs2wcs(narrow);
    name_ = wide;
    // The stream opens by the wide name; a folder name that does not survive
    // the locale's round trip would open another file and fails here.
    open(wide, std::ios_base::out | std::ios_base::binary);
    if (!is_open() || !good()) {
        name_.clear();
        ::unlink(narrow.c_str());
        return false;
    }
    return true;
}

void _tmpofile_impl::restore(const std::wstring& backup, const std::wstring& target) {
    if (backup.empty()) return;
    try {
        utils::rename(backup, target);
    } catch (const std::exception&) {
        // The previous content stays under the backup name; the error that
        // follows is the one the caller needs.
    }
}

void _tmpofile_impl::fail_rename(const std::wstring& target) {
    VOV_IO_FAIL(utf8((vov::utils::_wmformat(vov::intl::_gettext::wdtr(
                          G_IO_DOMAIN, "Can''t rename file ''{0}'' to ''{1}''")) %
                      name_ % target)
                         .str()));
}

void _tmpofile_impl::rename_to(const std::wstring& target) {
    // A second call owns no file: nothing may happen to the target.
    if (name_.empty()) fail_rename(target);

    // Every byte must be in the temporary file before the target is touched:
    // a write that failed earlier (a full disk) or a final flush that fails
    // on closing would otherwise replace the user's file by a truncated one.
    const bool written = !fail() && !bad();
    close();
    if (!written || fail() || bad())
        VOV_IO_FAIL(vov::utils::_mformat(tr("Can''t write temporary file ''{0}''")) % utf8(name_));

    std::wstring backup;
    if (target_exists(target)) {
        for (int n = 0; n < kBackupCount && backup.empty(); ++n) {
            const std::wstring candidate = target + L".bak" + std::to_wstring(n);
            try {
                utils::rename(target, candidate);
                backup = candidate;
            } catch (const std::exception&) {
                // This name cannot be used (a folder of that name, ...): next.
            }
        }
        if (backup.empty())
            VOV_IO_FAIL(vov::utils::_mformat(tr("Can''t backup file ''{0}''")) % utf8(target));
    }

    bool moved = false;
    try {
        utils::rename(name_, target);
        moved = true;
    } catch (const std::exception&) {
        if (errno == EXDEV && copy_file(name_, target)) {
            try {
                utils::remove(name_);
            } catch (const std::exception&) {
                // A stray temporary file is left; the target is complete.
            }
            moved = true;
        }
    }
    if (!moved) {
        restore(backup, target);
        fail_rename(target);
    }

    if (!backup.empty()) {
        try {
            utils::remove(backup);
        } catch (const std::exception&) {
            // The old content stays under the backup name; the save succeeded.
        }
    }
    name_.clear();
}

}  // namespace

_tmpofile* _tmpofile::create() {
    auto file = std::make_unique<_tmpofile_impl>();
    if (!file->_try_open())
        VOV_IO_FAIL(tr("Can't create temporary file"));
    return file.release();
}

}  // namespace vov::io
