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

// Creates a new empty file exclusively in the folder (which ends in '/')
// and returns its descriptor, open for writing, with its name in `name`;
// -1 when no file could be made.
int create_exclusive(const std::string& folder, std::string& name) {
    std::mt19937_64 random = seeded_generator();
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        name = folder + kPrefix + random_suffix(random);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    name.clear();
    return -1;
}

// A descriptor closed when it goes out of scope; close() reports the result.
class _io_file {
public:
    explicit _io_file(int fd) : fd_(fd) {}
    ~_io_file() {
        if (fd_ >= 0) ::close(fd_);
    }
    _io_file(const _io_file&) = delete;
    _io_file& operator=(const _io_file&) = delete;

    int get() const { return fd_; }
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// A file made here, removed when the object goes unless released: a
// failure part way (memory exhausted too) leaves no stray file. The name is
// the caller's, who keeps it alive; removing takes no memory.
class _made_file {
public:
    _made_file() = default;
    explicit _made_file(const std::string& name) : m_name(&name) {}
    ~_made_file() {
        if (m_name) ::unlink(m_name->c_str());
    }
    _made_file(const _made_file&) = delete;
    _made_file& operator=(const _made_file&) = delete;

    void own(const std::string& name) { m_name = &name; }
    void release() { m_name = nullptr; }

private:
    const std::string* m_name = nullptr;
};

// The folder of a narrow file name, ending in '/'.
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// Whether the target names a plain file (following a symbolic link) that a
// replacement would destroy: such a file gets a backup first, readable or
// not.
bool target_exists(const std::string& target) {
    struct stat st {};
    return ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// Copies the whole content of the file `from` into the open descriptor.
bool copy_into(const std::string& from, int to) {
    const _io_file in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) return false;
    std::vector<char> block(kCopyBlock);
    for (;;) {
        const ssize_t n = ::read(in.get(), block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (!write_all(to, block.data(), std::size_t(n))) return false;
    }
}

// Flushes the file's content to the disk. A file that cannot be opened is
// left to the rename that follows, which reports it.
bool sync_file(const std::string& name) {
    _io_file file(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) return true;
    const bool synced = ::fsync(file.get()) == 0;
    return file.close() && synced;
}

// Flushes the folder's entries to the disk, so that a rename in it survives
// a power cut.
void sync_folder(const std::string& folder) {
    const _io_file dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Some file systems cannot sync a folder; the rename itself succeeded.
    if (dir.get() >= 0) ::fsync(dir.get());
}

// Copies the file into a new temporary file in the target's folder and
// flushes it to the disk when asked; its name, or the empty string when the
// copy failed (a partial copy is removed).
std::string copy_beside(const std::string& from, const std::string& target, bool flush) {
    std::string name;
    _io_file out(create_exclusive(folder_of(target), name));
    if (out.get() < 0) return std::string();
    _made_file made(name);
    bool copied = copy_into(from, out.get());
    copied = copied && (!flush || ::fsync(out.get()) == 0);
    copied = out.close() && copied;
    if (!copied) return std::string();
    made.release();
    return name;
}

// Makes `backup` a second name of the target's file without moving the
// target. On a file system without hard links the target is copied.
bool link_backup(const std::string& target, const std::string& backup) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (::link(target.c_str(), backup.c_str()) == 0) return true;
        if (errno == EEXIST) {
            // A backup left over from earlier is replaced; a folder of that
            // name is not.
            struct stat st {};
            if (::lstat(backup.c_str(), &st) != 0 || S_ISDIR(st.st_mode) ||
                ::unlink(backup.c_str()) != 0)
                return false;
            continue;
        }
        if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) return false;
        _io_file out(::open(backup.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (out.get() < 0) return false;
        _made_file made(backup);
        const bool copied = copy_into(target, out.get());
        if (!(out.close() && copied)) return false;
        made.release();
        return true;
    }
    return false;
}

class _tmpofile_impl final : public _tmpofile {
public:
    _tmpofile_impl() = default;
    ~_tmpofile_impl() override;

    void rename_to(const std::wstring& target, _flush flush) override;

    bool _try_open();

private:
    // Puts the temporary file's content under the target's name in one
    // rename, through a copy beside the target when the temporary folder
    // lies on another file system.
    bool replace(const std::string& temporary, const std::string& target, bool flush);
    [[noreturn]] void fail_rename(const std::wstring& target);

    // The temporary file's name; non-empty while this object owns the file.
    // Kept as the system's name too, so that the file goes without taking
    // memory (which may be what ran out).
    std::string path_;
    std::wstring name_;
};

_tmpofile_impl::~_tmpofile_impl() {
    if (path_.empty()) return;
    close();
    // A stray temporary file is harmless; its removal is not checked.
    ::unlink(path_.c_str());
}

bool _tmpofile_impl::_try_open() {
    const int fd = create_exclusive(temp_folder(), path_);
    if (fd < 0) return false;
    ::close(fd);
    name_ = vov::utils::_charconv::mbs2wcs(path_);
    // The stream opens by the wide name; a folder name that does not survive
    // the locale's round trip would open another file and fails here.
    open(name_, std::ios_base::out | std::ios_base::binary);
    if (!is_open() || !good()) {
        ::unlink(path_.c_str());
        path_.clear();
        name_.clear();
        return false;
    }
    return true;
}

void _tmpofile_impl::fail_rename(const std::wstring& target) {
    VOV_IO_FAIL(utf8((vov::utils::_wmformat(vov::intl::_gettext::wdtr(
                          G_IO_DOMAIN, "Can''t rename file ''{0}'' to ''{1}''")) %
                      name_ % target)
                         .str()));
}

bool _tmpofile_impl::replace(const std::string& temporary, const std::string& target,
                             bool flush) {
    if (::rename(temporary.c_str(), target.c_str()) == 0) return true;
    if (errno != EXDEV) return false;
    // Copying straight into the target would leave it cut short when the
    // copy is interrupted: the copy is made beside it and renamed over it.
    const std::string copy = copy_beside(temporary, target, flush);
    if (copy.empty()) return false;
    if (::rename(copy.c_str(), target.c_str()) != 0) {
        ::unlink(copy.c_str());
        return false;
    }
    // A stray temporary file may stay behind; the target is complete.
    ::unlink(temporary.c_str());
    return true;
}

void _tmpofile_impl::rename_to(const std::wstring& target, _flush flush) {
    // A second call owns no file: nothing may happen to the target.
    if (path_.empty()) fail_rename(target);

    // Every byte must be in the file (and on the disk, when flushing) before
    // the target is touched: a write that failed earlier (a full disk), a
    // final flush that fails on closing or a failed sync would otherwise let
    // the target be replaced by a truncated or empty file.
    const bool to_disk = flush == _flush::to_disk;
    const bool written = !fail() && !bad();
    close();
    const std::string& temporary = path_;
    if (!written || fail() || bad() || (to_disk && !sync_file(temporary)))
        VOV_IO_FAIL(vov::utils::_mformat(tr("Can''t write temporary file ''{0}''")) % utf8(name_));

    std::string narrow_target;
    try {
        narrow_target = zorfstream::wcs2mbs(target);
    } catch (const std::exception&) {
        fail_rename(target);  // no file can bear a name the system cannot be given
    }

    // The backup is a second name of the target's file: the target keeps
    // its name and content until the rename replaces it in one step. It
    // goes however the rename ends: after a failure the target still holds
    // its previous content. One that cannot be removed stays.
    std::string backup;
    _made_file backup_file;
    if (target_exists(narrow_target)) {
        for (int n = 0; n < kBackupCount && backup.empty(); ++n) {
            std::string candidate = narrow_target + ".bak" + std::to_string(n);
            if (link_backup(narrow_target, candidate)) {
                backup = std::move(candidate);
                backup_file.own(backup);
            }
        }
        if (backup.empty())
            VOV_IO_FAIL(vov::utils::_mformat(tr("Can''t backup file ''{0}''")) % utf8(target));
    }

    const bool replaced = replace(temporary, narrow_target, to_disk);
    if (replaced && to_disk) sync_folder(folder_of(narrow_target));
    if (!replaced) fail_rename(target);
    path_.clear();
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
