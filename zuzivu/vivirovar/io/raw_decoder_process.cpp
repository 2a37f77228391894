#include "vivirovar/io/raw_decoder_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "vivirovar/iobase/io_errors.h"
#include "vivirovar/iobase/zorfstream.h"
#include "zuzivu/utils/mformat.h"

extern char** environ;

namespace vov::io::raw_input {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/io/raw_decoder_process";

// How a run that went wrong is reported, the file named where it has a name.
constexpr const char* kStoppedOnFile = "The camera raw decoder stopped on the file ''{0}'': {1}";
constexpr const char* kStopped = "The camera raw decoder stopped: {0}";
constexpr const char* kSignal = "killed by signal {0} ({1})";
constexpr const char* kExitStatus = "exit status {0}";
constexpr const char* kNoResult = "no complete result";
constexpr const char* kNoAnswer = "no answer within {0} s";
constexpr const char* kCantStart = "Can''t start the camera raw decoder ''{0}'': {1}";
constexpr const char* kCantRun = "Can''t run the camera raw decoder: {0} failed: {1}";

template <class M>
[[noreturn]] void fail_decoder(int line, const M& message) {
    brxthrowif_impl<_decoder_failure>(kSource, line, message);
}

[[noreturn]] void fail_system(const char* call, int error = errno) {
    fail_decoder(__LINE__, utils::_mformat(tr(kCantRun)) % call % std::strerror(error));
}

[[noreturn]] void fail_run(const std::string& name, const std::string& how) {
    if (name.empty()) fail_decoder(__LINE__, utils::_mformat(tr(kStopped)) % how);
    fail_decoder(__LINE__, utils::_mformat(tr(kStoppedOnFile)) % name % how);
}

// A descriptor, closed with the object.
class _descriptor {
public:
    explicit _descriptor(int fd = -1) : m_fd(fd) {}
    _descriptor(_descriptor&& other) noexcept : m_fd(other.release()) {}
    ~_descriptor() { reset(); }
    _descriptor(const _descriptor&) = delete;
    _descriptor& operator=(const _descriptor&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd = -1) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// Moves the descriptor above the program's own three, so that setting
// those up in the program never overwrites a descriptor still to be handed
// on.
void move_above_program_fds(_descriptor& fd) {
    if (fd.get() > DECODER_PROGRESS_FD) return;
    const int moved = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, DECODER_PROGRESS_FD + 1);
    if (moved < 0) fail_system("fcntl");
    fd.reset(moved);
}

// A new empty file in memory.
_descriptor shared_memory(const char* name) {
    _descriptor fd(::memfd_create(name, MFD_CLOEXEC));
    if (fd.get() < 0) fail_system("memfd_create");
    move_above_program_fds(fd);
    return fd;
}

// The file a stream reads, opened again by its name; none (-1) for a stream
// that is no file opened by name, or a name that no longer opens a regular
// file.
_descriptor reopened(const std::istream& stream) {
    const auto* file = dynamic_cast<const _basic_zorifstream*>(&stream);
    if (!file || file->name().empty()) return _descriptor();
    std::string narrow;
    try {
        narrow = zorfstream::wcs2mbs(file->name());
    } catch (const _brxerror_runtime&) {
        // A name the system cannot be given: the stream's bytes are copied.
        return _descriptor();
    }
    _descriptor fd(::open(narrow.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat opened {};
    if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return _descriptor();
    move_above_program_fds(fd);
    return fd;
}

// Waits for the program's end: its status as waitpid gives it, -1 when the
// system reaped it unseen.
int reap(pid_t pid) {
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    return r < 0 ? -1 : status;
}

// A started program, killed and reaped with the object unless waited for or
// handed on.
class _child {
public:
    explicit _child(pid_t pid) : m_pid(pid) {}
    ~_child() {
        if (m_pid < 0) return;
        ::kill(m_pid, SIGKILL);
        reap(m_pid);
    }
    _child(const _child&) = delete;
    _child& operator=(const _child&) = delete;

    int wait() { return reap(std::exchange(m_pid, -1)); }
    pid_t release() { return std::exchange(m_pid, -1); }
    // Kills the program and waits for its end.
    void kill() {
        ::kill(m_pid, SIGKILL);
        wait();
    }
    void stop() {
        kill();
        brxcancel();
    }

private:
    pid_t m_pid;
};

// The program's file actions and attributes: its three descriptors, every
// other one closed, signals as a fresh program has them.
class _spawn_setup {
public:
    _spawn_setup(int input, int result, int progress) {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawnattr_init(&m_attributes);
        posix_spawn_file_actions_adddup2(&m_actions, input, DECODER_INPUT_FD);
        posix_spawn_file_actions_adddup2(&m_actions, result, DECODER_RESULT_FD);
        posix_spawn_file_actions_adddup2(&m_actions, progress, DECODER_PROGRESS_FD);
        posix_spawn_file_actions_addclosefrom_np(&m_actions, DECODER_PROGRESS_FD + 1);
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&m_attributes, &none);
        posix_spawnattr_setsigdefault(&m_attributes, &all);
        posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~_spawn_setup() {
        posix_spawnattr_destroy(&m_attributes);
        posix_spawn_file_actions_destroy(&m_actions);
    }
    _spawn_setup(const _spawn_setup&) = delete;
    _spawn_setup& operator=(const _spawn_setup&) = delete;

    const posix_spawn_file_actions_t* actions() const { return &m_actions; }
    const posix_spawnattr_t* attributes() const { return &m_attributes; }

private:
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attributes;
};

// Passes the program's progress records to the watch until the program
// says its result is complete (true) or its end of the pipe closes, which
// it does when it ends (false). Without a watch, a program that has not
// ended within `limit` is killed, and the run fails naming the file.
bool relay(int from_program, _child& child, _decoder_watch* watch, std::chrono::milliseconds limit,
           const std::string& name) {
    constexpr std::size_t kRecord = sizeof(_decoder_progress);
    char pending[kRecord * 64];
    std::size_t filled = 0;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        pollfd ready{from_program, POLLIN, 0};
        const int n = ::poll(&ready, 1, DECODER_IDLE_MS);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail_system("poll");
        if (n == 0) {
            if (watch && !watch->idle()) child.stop();
            if (!watch && std::chrono::steady_clock::now() >= deadline) {
                child.kill();
                const double seconds = std::chrono::duration<double>(limit).count();
                fail_run(name, (utils::_mformat(tr(kNoAnswer)) % seconds).str());
            }
            continue;
        }
        const ssize_t got = ::read(from_program, pending + filled, sizeof pending - filled);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got < 0) fail_system("read");
        if (got == 0) return false;
        filled += std::size_t(got);
        std::size_t used = 0;
        for (; filled - used >= kRecord; used += kRecord) {
            _decoder_progress record;
            std::memcpy(&record, pending + used, kRecord);
            if (record.stage == DECODER_COMPLETE.stage) return true;
            if (watch && !watch->progress(record)) child.stop();
        }
        std::memmove(pending, pending + used, filled - used);
        filled -= used;
    }
}

std::string how_it_ended(int status) {
    if (status != -1 && WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const char* text = ::strsignal(signal);
        return (utils::_mformat(tr(kSignal)) % signal % (text ? text : "?")).str();
    }
    if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) != 0)
        return (utils::_mformat(tr(kExitStatus)) % WEXITSTATUS(status)).str();
    return tr(kNoResult);
}

}  // namespace

// ---- input --------------------------------------------------------------------

_decoder_input::_decoder_input(std::istream& stream) : m_name(stream_name(stream)) {
    if (_descriptor file = reopened(stream); file.get() >= 0) {
        m_fd = file.release();
        return;
    }
    _descriptor fd = shared_memory("vov-raw-input");
    stream.clear();
    stream.seekg(0, std::ios_base::end);
    const std::streamoff end = stream.tellg();
    stream.clear();
    stream.seekg(0);
    if (end > 0) {
        if (::ftruncate(fd.get(), off_t(end)) != 0) fail_system("ftruncate");
        void* bytes = ::mmap(nullptr, std::size_t(end), PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
        if (bytes == MAP_FAILED) fail_system("mmap");
        stream.read(static_cast<char*>(bytes), std::streamsize(end));
        const std::streamsize got = stream.gcount();
        ::munmap(bytes, std::size_t(end));
        // A stream shorter than it measured hands on what it holds.
        if (got < end && ::ftruncate(fd.get(), off_t(got)) != 0) fail_system("ftruncate");
    }
    m_fd = fd.release();
}

_decoder_input::~_decoder_input() { ::close(m_fd); }

// ---- output -------------------------------------------------------------------

_decoder_output::_decoder_output(int fd, std::uint64_t size, std::string name)
    : m_fd(fd), m_size(size), m_name(std::move(name)), m_result(std::make_unique<_decoder_result>()) {
    read(0, sizeof(_decoder_result), m_result.get());
    if (m_result->magic != _decoder_result::MAGIC || m_result->size != sizeof(_decoder_result))
        fail_run(m_name, tr(kNoResult));
}

_decoder_output::_decoder_output(_decoder_output&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_program(std::exchange(other.m_program, -1)),
      m_size(other.m_size),
      m_name(std::move(other.m_name)),
      m_result(std::move(other.m_result)) {}

_decoder_output::~_decoder_output() {
    if (m_fd >= 0) ::close(m_fd);
    if (m_program >= 0) reap(m_program);
}

void _decoder_output::read(std::uint64_t offset, std::uint64_t length, void* into) const {
    if (offset > m_size || length > m_size - offset) fail_run(m_name, tr(kNoResult));
    // The pages of the file go straight into the caller's memory: mapping
    // them first would cost more than the copy.
    char* to = static_cast<char*>(into);
    while (length > 0) {
        const ssize_t got = ::pread(m_fd, to, std::size_t(length), off_t(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) fail_system("pread");
        if (got == 0) fail_run(m_name, tr(kNoResult));
        to += got;
        offset += std::uint64_t(got);
        length -= std::uint64_t(got);
    }
}

// ---- the run --------------------------------------------------------------------

_decoder_output run_decoder(const std::string& program, const std::vector<std::string>& args,
                            const _decoder_input& input, _decoder_watch* watch,
                            std::chrono::milliseconds unwatched_limit) {
    _descriptor result = shared_memory("vov-raw-result");
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) fail_system("pipe2");
    _descriptor from_program(ends[0]);
    _descriptor to_program(ends[1]);
    move_above_program_fds(from_program);
    move_above_program_fds(to_program);

    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    {
        const _spawn_setup setup(input.fd(), result.get(), to_program.get());
        const int error = ::posix_spawn(&pid, program.c_str(), setup.actions(), setup.attributes(), argv.data(), environ);
        if (error != 0) fail_decoder(__LINE__, utils::_mformat(tr(kCantStart)) % program % std::strerror(error));
    }
    _child child(pid);
    // Only the program writes: its end, once it ends, is the pipe's end.
    to_program.reset();
    if (!relay(from_program.get(), child, watch, unwatched_limit, input.name())) fail_run(input.name(), how_it_ended(child.wait()));

    struct stat written {};
    if (::fstat(result.get(), &written) != 0) fail_system("fstat");
    _decoder_output out(result.get(), std::uint64_t(written.st_size), input.name());
    result.release();
    // The program is ending: it is reaped with the output, after the caller
    // has read what it needs.
    out.m_program = child.release();
    return out;
}

const std::string& decoder_program() {
    static const std::string path = [] {
        std::error_code error;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
        if (!error) {
            const std::filesystem::path beside = self.parent_path() / VOV_DRIVER_PROGRAM_NAME;
            if (::access(beside.c_str(), X_OK) == 0) return beside.string();
        }
        return std::string(VOV_DRIVER_PROGRAM_PATH);
    }();
    return path;
}

}  // namespace vov::io::raw_input
