#include "vivirovar/iobase/tmpofile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "vivirovar/intl/gettext.h"
#include "vivirovar/iobase/descriptor_output_buffer.h"
#include "vivirovar/iobase/io_errors.h"
#include "vivirovar/iobase/save_system_calls.h"
#include "vivirovar/iobase/write_failure.h"
#include "vivirovar/iobase/zorfstream.h"
#include "vivirovar/utils/charconv.h"

namespace vov::io {

_tmpofile::_tmpofile() : std::ostream(nullptr) {}

_tmpofile::~_tmpofile() = default;

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/iobase/tmpofile";

// A save the system refused: the file the caller asked for and the system's
// reason; the second also names the temporary folder, when the refusal
// concerned it (a full /tmp while the target's disk has room).
constexpr const char* kRefused = "Can''t save file ''{0}'': {1}";
constexpr const char* kRefusedInTemporaryFolder = "Can''t save file ''{0}'': {1} (temporary folder ''{2}'')";
// The reason when bytes went missing without the system refusing a call.
constexpr const char* kIncomplete = "not all of its content was written";

constexpr const char* kPrefix = "zorl_";
// Fresh names are drawn again only while the one drawn is taken; any other
// failure of the exclusive creation is final.
constexpr int kCreateAttempts = 64;
constexpr int kBackupCount = 100;
constexpr std::size_t kCopyBlock = 1 << 20;
// A file being written is its owner's alone: it takes its final bits just
// before it takes the target's name.
constexpr mode_t kWhileWritten = S_IRUSR | S_IWUSR;
// The bits of a new file before the file-creation mask.
constexpr mode_t kNewFileBits = 0666;
constexpr mode_t kPermissionBits = 0777;

std::string utf8(const std::wstring& name) { return vov::utils::_charconv::wcs2utf8(name); }

// The system's text for an error number.
std::string system_reason(int error) {
    char text[256];
    // The GNU strerror_r, which returns its text (not always in `text`).
    return ::strerror_r(error, text, sizeof text);
}

[[noreturn]] void refuse(int line, const std::wstring& target, int error) {
    throw _write_failure((vov::utils::_mformat(tr(kRefused)) % utf8(target) % system_reason(error)).str(), "",
                         kSource, line, error);
}

// The folder (which ends in '/') without its final '/', for messages.
std::string shown_folder(const std::string& folder) {
    return folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
}

[[noreturn]] void refuse_in_temporary_folder(int line, const std::wstring& target, int error,
                                             const std::string& folder) {
    throw _write_failure((vov::utils::_mformat(tr(kRefusedInTemporaryFolder)) % utf8(target) %
                          system_reason(error) % shown_folder(folder))
                             .str(),
                         "", kSource, line, error);
}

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

// Creates a new empty file exclusively in the folder (which ends in '/'),
// readable and writable by its owner alone, and returns its descriptor,
// open for writing, with its name in `name`; -1 when no file could be made,
// with the system's reason in `error`.
int create_exclusive(const std::string& folder, std::string& name, int& error) {
    const _save_system_calls& calls = _save_system_calls::current();
    std::mt19937_64 random = seeded_generator();
    error = EEXIST;
    for (int attempt = 0; attempt < kCreateAttempts && error == EEXIST; ++attempt) {
        name = folder + kPrefix + random_suffix(random);
        const int fd = calls.open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kWhileWritten);
        if (fd >= 0) return fd;
        error = errno;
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
    // Hands the descriptor on, open.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // 0, or the system's reason for refusing to close.
    int close() {
        const int fd = fd_;
        fd_ = -1;
        return _save_system_calls::current().close(fd) == 0 ? 0 : errno;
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

// The plain file that the target names (following a symbolic link), which
// a replacement would destroy: such a file gets a backup first, readable or
// not, and hands its protection on.
std::optional<struct stat> replaced_file(const std::string& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return st;
}

// The process's file-creation mask. The process's status tells it without
// changing it; umask() reads it only by setting it, for every thread, for a
// moment, which is left for a system without that status.
mode_t creation_mask() {
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found) return mode_t(mask);
    }
    const mode_t mask = ::umask(S_IWGRP | S_IWOTH);
    ::umask(mask);
    return mask;
}

// What the new content takes from the file it replaces: its permission bits
// and its group; a new file gets the usual bits of a new file.
struct _protection {
    mode_t bits;
    std::optional<gid_t> group;
};

_protection protection_for(const std::optional<struct stat>& replaced) {
    if (replaced) return {mode_t(replaced->st_mode & kPermissionBits), replaced->st_gid};
    return {mode_t(kNewFileBits & ~creation_mask()), std::nullopt};
}

// Gives the open file the protection. Neither step is checked: a file
// system without owners or modes (FAT) refuses both, and such a file keeps
// the bits it was made with, its owner's alone.
void protect(int fd, const _protection& protection) {
    mode_t bits = protection.bits;
    struct stat st {};
    if (protection.group && ::fstat(fd, &st) == 0 && st.st_gid != *protection.group &&
        ::fchown(fd, uid_t(-1), *protection.group) != 0) {
        // The group is not one this user may give: the group that the file
        // has instead gets no more than everybody else.
        bits = (bits & ~mode_t(S_IRWXG)) | ((bits & S_IRWXO) << 3);
    }
    (void)!::fchmod(fd, bits);
}

// Writes the whole block; 0, or the system's reason for refusing.
int write_all(int fd, const char* data, std::size_t size) {
    const _save_system_calls& calls = _save_system_calls::current();
    while (size > 0) {
        const ssize_t n = calls.write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;  // a write that takes nothing would never end
        data += n;
        size -= std::size_t(n);
    }
    return 0;
}

// Copies the whole content of the file `from` into the open descriptor; 0,
// or the system's reason for refusing.
int copy_into(const std::string& from, int to) {
    const _io_file in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) return errno;
    std::vector<char> block(kCopyBlock);
    for (;;) {
        const ssize_t n = ::read(in.get(), block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return 0;
        if (const int error = write_all(to, block.data(), std::size_t(n))) return error;
    }
}

// Flushes the folder's entries to the disk, so that a rename in it survives
// a power cut.
void sync_folder(const std::string& folder) {
    const _io_file dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Some file systems cannot sync a folder; the rename itself succeeded.
    if (dir.get() >= 0) ::fsync(dir.get());
}

// Copies the file into a new temporary file in the target's folder, gives
// it the protection and flushes it to the disk when asked; 0 with its name
// in `copy`, or the system's reason for refusing (a partial copy is
// removed).
int copy_beside(const std::string& from, const std::string& target, const _protection& protection, bool flush,
                std::string& copy) {
    int error = 0;
    std::string name;
    _io_file out(create_exclusive(folder_of(target), name, error));
    if (out.get() < 0) return error;
    _made_file made(name);
    error = copy_into(from, out.get());
    if (error == 0) protect(out.get(), protection);
    if (error == 0 && flush && _save_system_calls::current().fsync(out.get()) != 0) error = errno;
    const int closed = out.close();
    if (error == 0) error = closed;
    if (error != 0) return error;
    made.release();
    copy = std::move(name);
    return 0;
}

// Makes `backup` a second name of the target's file without moving the
// target; 0, or the system's reason for refusing. On a file system without
// hard links the target is copied.
int link_backup(const std::string& target, const std::string& backup) {
    const _save_system_calls& calls = _save_system_calls::current();
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (calls.link(target.c_str(), backup.c_str()) == 0) return 0;
        const int error = errno;
        if (error == EEXIST) {
            // A backup left over from earlier is replaced; a folder of that
            // name is not.
            struct stat st {};
            if (::lstat(backup.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return EEXIST;
            if (::unlink(backup.c_str()) != 0) return errno;
            continue;
        }
        if (error != EPERM && error != EOPNOTSUPP && error != EMLINK) return error;
        _io_file out(calls.open(backup.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kWhileWritten));
        if (out.get() < 0) return errno;
        _made_file made(backup);
        const int copied = copy_into(target, out.get());
        const int closed = out.close();
        if (copied != 0 || closed != 0) return copied != 0 ? copied : closed;
        made.release();
        return 0;
    }
    return EEXIST;
}

// Puts the temporary file's content under the target's name in one rename,
// through a copy beside the target when the temporary folder lies on
// another file system; 0, or the system's reason for refusing.
int replace(const std::string& temporary, const std::string& target, const _protection& protection, bool flush) {
    const _save_system_calls& calls = _save_system_calls::current();
    if (calls.rename(temporary.c_str(), target.c_str()) == 0) return 0;
    if (errno != EXDEV) return errno;
    // Copying straight into the target would leave it cut short when the
    // copy is interrupted: the copy is made beside it and renamed over it.
    std::string copy;
    if (const int error = copy_beside(temporary, target, protection, flush, copy)) return error;
    if (calls.rename(copy.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(copy.c_str());
        return error;
    }
    // A stray temporary file may stay behind; the target is complete.
    ::unlink(temporary.c_str());
    return 0;
}

class _tmpofile_impl final : public _tmpofile {
public:
    // Takes the open descriptor of the file `path`, made in `folder`.
    _tmpofile_impl(int fd, std::string path, std::string folder);
    ~_tmpofile_impl() override;

    void rename_to(const std::wstring& target, _flush flush) override;
    void throw_if_refused(const std::wstring& target) const override;

private:
    // The temporary file's name; non-empty while this object owns the file.
    // Removing it takes no memory (which may be what ran out).
    std::string path_;
    std::string folder_;
    _descriptor_output_buffer buffer_;
};

_tmpofile_impl::_tmpofile_impl(int fd, std::string path, std::string folder)
    : path_(std::move(path)), folder_(std::move(folder)), buffer_(fd) {
    rdbuf(&buffer_);
}

_tmpofile_impl::~_tmpofile_impl() {
    rdbuf(nullptr);
    // A stray temporary file is harmless; its removal is not checked. The
    // buffer closes the descriptor.
    if (!path_.empty()) ::unlink(path_.c_str());
}

void _tmpofile_impl::throw_if_refused(const std::wstring& target) const {
    if (const int error = buffer_.refusal()) refuse_in_temporary_folder(__LINE__, target, error, folder_);
}

void _tmpofile_impl::rename_to(const std::wstring& target, _flush flush) {
    // A second call owns no file: nothing may happen to the target.
    if (path_.empty())
        VOV_IO_FAIL(utf8((vov::utils::_wmformat(vov::intl::_gettext::wdtr(
                              G_IO_DOMAIN, "Can''t rename file ''{0}'' to ''{1}''")) %
                          std::wstring() % target)
                             .str()));
    // A name the system cannot be given fails here, saying so.
    const std::string narrow_target = zorfstream::wcs2mbs(target);
    const std::optional<struct stat> replaced = replaced_file(narrow_target);
    const _protection protection = protection_for(replaced);

    // Every byte must be in the file (and on the disk, when flushing) before
    // the target is touched: a write that failed earlier (a full disk), a
    // final write that fails on closing or a failed sync would otherwise let
    // the target be replaced by a truncated or empty file. The file takes
    // its protection before anything else may see it under the target's
    // name.
    const bool to_disk = flush == _flush::to_disk;
    const bool written = !fail() && !bad();
    int error = buffer_.flush_buffered();
    if (error == 0) {
        protect(buffer_.fd(), protection);
        // The content is new from the moment it takes the target's name,
        // which may come well after it was written (results named in an
        // order of their own). Not checked: a file system that keeps its
        // own times keeps the time of the last write.
        (void)::futimens(buffer_.fd(), nullptr);
    }
    if (error == 0 && to_disk && _save_system_calls::current().fsync(buffer_.fd()) != 0) error = errno;
    const int closed = buffer_.close();
    if (error == 0) error = closed;
    if (error != 0) refuse_in_temporary_folder(__LINE__, target, error, folder_);
    if (!written) VOV_IO_FAIL(vov::utils::_mformat(tr(kRefused)) % utf8(target) % tr(kIncomplete));

    // The backup is a second name of the target's file: the target keeps
    // its name and content until the rename replaces it in one step. It
    // goes however the rename ends: after a failure the target still holds
    // its previous content. One that cannot be removed stays.
    std::string backup;
    _made_file backup_file;
    if (replaced) {
        error = EEXIST;
        // A name taken by a folder is skipped; any other refusal holds for
        // every name.
        for (int n = 0; n < kBackupCount && error == EEXIST; ++n) {
            std::string candidate = narrow_target + ".bak" + std::to_string(n);
            error = link_backup(narrow_target, candidate);
            if (error == 0) {
                backup = std::move(candidate);
                backup_file.own(backup);
            }
        }
        if (error != 0) refuse(__LINE__, target, error);
    }

    error = replace(path_, narrow_target, protection, to_disk);
    if (error != 0) refuse(__LINE__, target, error);
    if (to_disk) sync_folder(folder_of(narrow_target));
    path_.clear();
}

}  // namespace

_tmpofile* _tmpofile::create(const std::wstring& target) {
    const std::string folder = temp_folder();
    std::string path;
    int error = 0;
    _io_file file(create_exclusive(folder, path, error));
    if (file.get() < 0) refuse_in_temporary_folder(__LINE__, target, error, folder);
    _made_file made(path);
    auto out = std::make_unique<_tmpofile_impl>(file.get(), path, folder);
    // The object owns the descriptor and the file from here on.
    static_cast<void>(file.release());
    made.release();
    return out.release();
}

}  // namespace vov::io
