/*
 * Keeps a block of memory in an unlinked temporary file. _raii_storage picks a free name, creates
 * the file exclusively, unlinks it at once and keeps only the descriptor, which its destructor
 * closes. _swap_impl_file owns one such storage, writes the whole block on construction, and on
 * each read_block seeks to the start and reads the requested prefix. _swap gets its implementation
 * from _swap_impl::create and forwards restore to it; every failure is thrown through
 * brxthrowif_impl.
 */
#include "vivirovar/utils/swap.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zuzivu/throwif.h"
#include "zuzivu/utils/mformat.h"

namespace vov::utils {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/utils/swap";

constexpr int kLineNoStorage = 52;
constexpr int kLineNoImpl = 63;
constexpr int kLineCounterLimit = 352;
constexpr int kLineCreate = 380;
constexpr int kLineAllNamesTaken = 392;
constexpr int kLineWrite = 413;
constexpr int kLineSeek = 432;
constexpr int kLineRead = 443;

constexpr const char* kAuthorHint = "Should never happens, contact software author";

// Names tried in a row before giving up on a folder whose names are taken.
constexpr int kMaxNameAttempts = 1000;

// Copies strerror's text into a string at once, since its buffer may be overwritten by a later
// call.
std::string system_error_text(int error) { return std::strerror(error); }

// An open, nameless temporary file; closed with the object.
class _raii_storage {
public:
    _raii_storage();
    // Runs only for a fully constructed object, so m_fd is open here; the constructor closes any
    // descriptor it opened before throwing.
    ~_raii_storage() { ::close(m_fd); }
    _raii_storage(const _raii_storage&) = delete;
    _raii_storage& operator=(const _raii_storage&) = delete;

    int fd() const { return m_fd; }
    const std::string& path() const { return m_path; }

    // Numbers the swap files of the whole process, from 1.
    static std::atomic<int> m_last;

private:
    static int next_number();

    std::string m_path;
    int m_fd = -1;
};

std::atomic<int> _raii_storage::m_last{0};

// A compare-and-swap loop: a failed exchange reloads current and the check repeats, so no two
// threads get one number. With m_last at 5 it stores and returns 6; from INT_MAX - 1 on it throws,
// so INT_MAX - 1 is the largest number given.
int _raii_storage::next_number() {
    int current = m_last.load();
    for (;;) {
        // No file is numbered INT_MAX: the counter stops one short of it.
        if (current + 1 == INT_MAX || current == INT_MAX)
            brxthrowif_impl<_brxerror_logic>(kSource, kLineCounterLimit,
                                             "Assertion 'INT_MAX != m_last'");
        if (m_last.compare_exchange_weak(current, current + 1)) return current + 1;
    }
}

_raii_storage::_raii_storage() {
    const char* dir = std::getenv("TEMP");
    if (!dir) dir = std::getenv("TMP");
    if (!dir) dir = "/var/tmp/";

    // Each attempt draws a fresh number, so a skipped name is never retried.
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        const std::string path = (_mformat("{0}/swap-{1}.tmp") % dir % next_number()).str();
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              0600);
        // errno is saved at once; EEXIST and EINTR spend one attempt, any other error throws with
        // the system's text.
        if (fd < 0) {
            const int error = errno;
            // A name taken by someone else: leave that file alone, try the next.
            if (error == EEXIST || error == EINTR) continue;
            brxthrowif_impl<_brxerror_runtime>(
                kSource, kLineCreate,
                _mformat("Unable to create temporary file ''{0}''") % path,
                system_error_text(error));
        }
        // After unlinking, the file is reached only through fd and disappears when it closes. fd
        // is closed before throwing because no destructor runs when a constructor throws.
        if (::unlink(path.c_str()) != 0) {
            const int error = errno;
            ::close(fd);
            brxthrowif_impl<_brxerror_runtime>(
                kSource, kLineCreate,
                _mformat("Unable to create temporary file ''{0}''") % path,
                system_error_text(error));
        }
        m_path = path;
        m_fd = fd;
        return;
    }
    brxthrowif_impl<_brxerror_runtime>(
        kSource, kLineAllNamesTaken,
        _mformat("Unable to create temporary file in ''{0}''") % dir,
        (_mformat("{0} file names in a row are already taken") % kMaxNameAttempts).str());
}

// The only storage: a temporary file on disk.
class _swap_impl_file : public _swap::_swap_impl {
public:
    // m_storage is built before this body, so the descriptor is open. write may store fewer bytes
    // than asked, so the loop resumes from done; a return of 0 throws instead of looping. A throw
    // still closes the file through m_storage's destructor.
    _swap_impl_file(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const char*>(data);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::write(m_storage.fd(), bytes + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                brxthrowif_impl<_brxerror_runtime>(
                    kSource, kLineWrite, "Unable to write temporary file",
                    "The possible reason is unsufficient hard disk space, try to wipe out "
                    "unusable files from disk");
            done += static_cast<std::size_t>(n);
        }
    }

    std::size_t read_block(void* data, std::size_t size) override {
        // Every call shares the descriptor's offset, so each read first seeks to 0; calls on one
        // object must not overlap.
        if (::lseek(m_storage.fd(), 0, SEEK_SET) != 0)
            brxthrowif_impl<_brxerror_runtime>(kSource, kLineSeek,
                                               "Unable to seek to the beginning of the temporary file",
                                               kAuthorHint);
        auto* bytes = static_cast<char*>(data);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::read(m_storage.fd(), bytes + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            // read returns 0 at the end of the file, which throws: with 100 bytes stored, asking
            // for 150 reads 100, then throws.
            if (n <= 0)
                brxthrowif_impl<_brxerror_runtime>(
                    kSource, kLineRead, "Unable to read temporary file",
                    "The possible reason is developer error, please contact software authors");
            done += static_cast<std::size_t>(n);
        }
        return size;
    }

private:
    _raii_storage m_storage;
};

}  // namespace

std::unique_ptr<_swap::_swap_impl> _swap::_swap_impl::create(const void* data, std::size_t size) {
    return std::make_unique<_swap_impl_file>(data, size);
}

_swap::_swap(const void* data, std::size_t size) : m_pimpl(_swap_impl::create(data, size)) {
    if (!m_pimpl)
        brxthrowif_impl<_brxerror_runtime>(kSource, kLineNoStorage,
                                           "Unable to create temporary storage (temporary file)",
                                           kAuthorHint);
}

_swap::~_swap() = default;

void _swap::restore(void* data, std::size_t size) {
    VOV_ASSERT_AT(kLineNoImpl, 0 != m_pimpl);
    m_pimpl->read_block(data, size);
}

}  // namespace vov::utils
