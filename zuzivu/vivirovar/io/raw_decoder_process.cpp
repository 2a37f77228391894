#include "vivirovar/io/raw_decoder_process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <mutex>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/syscall.h>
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
constexpr const char* kMalformed = "a malformed result";
constexpr const char* kNoAnswer = "no answer within {0} s";
constexpr const char* kLivesOn = "it closed its progress pipe and did not end";
// A decoder that could not be run.
constexpr const char* kCantStart = "Can''t start the camera raw decoder ''{0}'': {1}";
constexpr const char* kNotLoaded = "it could not be loaded (exit status {0})";
constexpr const char* kNotInstalled = "the camera raw decoder is not installed beside the program";
constexpr const char* kCantRun = "Can''t run the camera raw decoder: {0} failed: {1}";

// The exit status of a program that the system could not load (a missing
// shared library); the decoder never ends with it itself.
constexpr int kNotLoadedStatus = 127;

template <class E, class M>
[[noreturn]] void fail_decoder(int line, const M& message) {
    brxthrowif_impl<E>(kSource, line, message);
}

[[noreturn]] void fail_system(const char* call, int error = errno) {
    fail_decoder<_decoder_unavailable>(__LINE__, utils::_mformat(tr(kCantRun)) % call % std::strerror(error));
}

[[noreturn]] void fail_start(const std::string& program, const std::string& why) {
    fail_decoder<_decoder_unavailable>(__LINE__, utils::_mformat(tr(kCantStart)) % program % why);
}

[[noreturn]] void fail_run(const std::string& name, const std::string& how) {
    if (name.empty()) fail_decoder<_decoder_failure>(__LINE__, utils::_mformat(tr(kStopped)) % how);
    fail_decoder<_decoder_failure>(__LINE__, utils::_mformat(tr(kStoppedOnFile)) % name % how);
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

// A mapping of a file, unmapped with the object.
class _mapping {
public:
    _mapping(int fd, std::size_t size)
        : m_bytes(::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)), m_size(size) {
        if (m_bytes == MAP_FAILED) fail_system("mmap");
    }
    ~_mapping() { ::munmap(m_bytes, m_size); }
    _mapping(const _mapping&) = delete;
    _mapping& operator=(const _mapping&) = delete;
    char* bytes() const { return static_cast<char*>(m_bytes); }

private:
    void* m_bytes;
    std::size_t m_size;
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

// A descriptor that turns readable once the process has ended; -1 where the
// system gives none.
int end_descriptor(pid_t pid) { return int(::syscall(SYS_pidfd_open, pid, 0)); }

// A started program, killed and reaped with the object unless waited for or
// handed on. The program leads a process group of its own, which is ended
// with it: nothing it may have started outlives it.
class _child {
public:
    explicit _child(pid_t pid) : m_pid(pid), m_ended(end_descriptor(pid)) {}
    ~_child() {
        if (m_pid < 0) return;
        end();
        reap(m_pid);
    }
    _child(const _child&) = delete;
    _child& operator=(const _child&) = delete;

    // Ends the program without waiting for it.
    void end() const {
        ::kill(-m_pid, SIGKILL);
        ::kill(m_pid, SIGKILL);
    }
    int wait() { return reap(std::exchange(m_pid, -1)); }
    pid_t release() { return std::exchange(m_pid, -1); }
    // Ends the program and waits for it.
    void kill() {
        end();
        wait();
    }
    void stop() {
        kill();
        brxcancel();
    }
    // A descriptor that turns readable once the program has ended; -1 where
    // the system gives none.
    int ended_fd() const { return m_ended.get(); }

    // Whether the program ends within `limit` (it is not reaped).
    bool ends_within(std::chrono::milliseconds limit) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        if (m_ended.get() >= 0) {
            for (;;) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
                pollfd ended{m_ended.get(), POLLIN, 0};
                const int n = ::poll(&ended, 1, int(std::max<std::int64_t>(left.count(), 0)));
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) fail_system("poll");
                return n > 0;
            }
        }
        // Without the descriptor, a look every few milliseconds.
        for (auto pause = std::chrono::milliseconds(1);; pause = std::min(pause * 2, std::chrono::milliseconds(50))) {
            siginfo_t info{};
            if (::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == m_pid)
                return true;
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline) return false;
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        }
    }

private:
    pid_t m_pid;
    _descriptor m_ended;
};

void check_spawn_call(const char* call, int error) {
    if (error != 0) fail_system(call, error);
}

// One of the spawn's set-up objects (file actions, attributes), made by
// `init` and destroyed by `destroy` with the object.
template <class T, int (*init)(T*), int (*destroy)(T*)>
class _spawn_object {
public:
    explicit _spawn_object(const char* init_name) { check_spawn_call(init_name, init(&m_object)); }
    ~_spawn_object() { destroy(&m_object); }
    _spawn_object(const _spawn_object&) = delete;
    _spawn_object& operator=(const _spawn_object&) = delete;
    T* get() { return &m_object; }

private:
    T m_object;
};

using _file_actions = _spawn_object<posix_spawn_file_actions_t, ::posix_spawn_file_actions_init,
                                    ::posix_spawn_file_actions_destroy>;
using _attributes = _spawn_object<posix_spawnattr_t, ::posix_spawnattr_init, ::posix_spawnattr_destroy>;

// The program's file actions and attributes: its three descriptors, every
// other one closed, signals as a fresh program has them, a process group
// of its own.
class _spawn_setup {
public:
    _spawn_setup(int input, int result, int progress) {
        check_spawn_call("posix_spawn_file_actions_adddup2",
                         ::posix_spawn_file_actions_adddup2(m_actions.get(), input, DECODER_INPUT_FD));
        check_spawn_call("posix_spawn_file_actions_adddup2",
                         ::posix_spawn_file_actions_adddup2(m_actions.get(), result, DECODER_RESULT_FD));
        check_spawn_call("posix_spawn_file_actions_adddup2",
                         ::posix_spawn_file_actions_adddup2(m_actions.get(), progress, DECODER_PROGRESS_FD));
        check_spawn_call("posix_spawn_file_actions_addclosefrom_np",
                         ::posix_spawn_file_actions_addclosefrom_np(m_actions.get(), DECODER_PROGRESS_FD + 1));
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        check_spawn_call("posix_spawnattr_setsigmask", ::posix_spawnattr_setsigmask(m_attributes.get(), &none));
        check_spawn_call("posix_spawnattr_setsigdefault", ::posix_spawnattr_setsigdefault(m_attributes.get(), &all));
        check_spawn_call("posix_spawnattr_setpgroup", ::posix_spawnattr_setpgroup(m_attributes.get(), 0));
        check_spawn_call("posix_spawnattr_setflags",
                         ::posix_spawnattr_setflags(m_attributes.get(),
                                                    POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP));
    }

    const posix_spawn_file_actions_t* actions() { return m_actions.get(); }
    const posix_spawnattr_t* attributes() { return m_attributes.get(); }

private:
    _file_actions m_actions{"posix_spawn_file_actions_init"};
    _attributes m_attributes{"posix_spawnattr_init"};
};

// Passes the program's progress records to the watch until the program
// says its result is complete (true), or closes its end of the pipe or ends
// (false). Without a watch, a program that has not ended within `limit` is
// killed, and the run fails naming the file.
bool relay(int from_program, _child& child, _decoder_watch* watch, std::chrono::milliseconds limit,
           const std::string& name) {
    constexpr std::size_t kRecord = sizeof(_decoder_progress);
    char pending[kRecord * 64];
    std::size_t filled = 0;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // The end of the program too: what it started may hold the pipe on.
        pollfd ready[2] = {{from_program, POLLIN, 0}, {child.ended_fd(), POLLIN, 0}};
        const int n = ::poll(ready, child.ended_fd() >= 0 ? 2 : 1, DECODER_IDLE_MS);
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
        // What the program wrote before it ended is read first.
        if (ready[0].revents == 0) return false;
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

// The run's end for a program that ended (status as waitpid gives it)
// without saying its result was complete.
[[noreturn]] void fail_ended(const std::string& program, const std::string& name, int status) {
    if (status != -1 && WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const char* text = ::strsignal(signal);
        fail_run(name, (utils::_mformat(tr(kSignal)) % signal % (text ? text : "?")).str());
    }
    if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == kNotLoadedStatus)
        fail_start(program, (utils::_mformat(tr(kNotLoaded)) % kNotLoadedStatus).str());
    if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) != 0)
        fail_run(name, (utils::_mformat(tr(kExitStatus)) % WEXITSTATUS(status)).str());
    fail_run(name, tr(kNoResult));
}

// Whether the enumeration's bytes hold one of `values`; the field is read
// as an integer, never loaded as the enumeration.
template <class E>
bool holds_one_of(const E& field, std::initializer_list<std::underlying_type_t<E>> values) {
    std::underlying_type_t<E> value;
    static_assert(sizeof value == sizeof field);
    std::memcpy(&value, &field, sizeof value);
    return std::find(values.begin(), values.end(), value) != values.end();
}

bool is_flag(std::uint8_t value) { return value == DECODER_NO || value == DECODER_YES; }

// Whether every flag and enumeration of the record holds a value the
// program writes there: LibRaw's thumbnail formats, and no image type or a
// memory image's.
bool well_formed(const _decoder_result& r) {
    return is_flag(r.rgb_camera) && is_flag(r.thumbnail) && is_flag(r.developed) && is_flag(r.undeveloped) &&
           holds_one_of(r.data.thumbnail.tformat,
                        {LIBRAW_THUMBNAIL_UNKNOWN, LIBRAW_THUMBNAIL_JPEG, LIBRAW_THUMBNAIL_BITMAP,
                         LIBRAW_THUMBNAIL_BITMAP16, LIBRAW_THUMBNAIL_LAYER, LIBRAW_THUMBNAIL_ROLLEI}) &&
           holds_one_of(r.image.type, {0, LIBRAW_IMAGE_JPEG, LIBRAW_IMAGE_BITMAP});
}

// The program the tests put in the decoder's place, if any.
struct _stand_in {
    std::mutex lock;
    std::string program;
};

_stand_in& stand_in() {
    static _stand_in s;
    return s;
}

// Whether the path lies in the folder (both absolute and canonical).
bool lies_in(const std::filesystem::path& path, const std::filesystem::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p)
        if (p == path.end() || *p != *f) return false;
    return true;
}

// The decoder program, or none (empty) and where it was looked for.
struct _found {
    std::string program;
    std::string missing;
};

_found find_decoder() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {"", VOV_DRIVER_PROGRAM_NAME};
    const std::filesystem::path beside = self.parent_path() / VOV_DRIVER_PROGRAM_NAME;
    // Whatever lies beside the program is its decoder: one that cannot be
    // run says why when it is started.
    if (std::filesystem::exists(std::filesystem::symlink_status(beside, error))) return {beside.string(), ""};
    const std::filesystem::path tree = std::filesystem::weakly_canonical(VOV_DRIVER_BUILD_TREE, error);
    if (!error && lies_in(self, tree)) return {VOV_DRIVER_PROGRAM_PATH, ""};
    return {"", beside.string()};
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
        std::streamsize got = 0;
        {
            const _mapping bytes(fd.get(), std::size_t(end));
            stream.read(bytes.bytes(), std::streamsize(end));
            got = stream.gcount();
        }
        // A stream shorter than it measured hands on what it holds.
        if (got < end && ::ftruncate(fd.get(), off_t(got)) != 0) fail_system("ftruncate");
    }
    m_fd = fd.release();
}

_decoder_input::~_decoder_input() { ::close(m_fd); }

// ---- output -------------------------------------------------------------------

_decoder_output::_decoder_output(int fd, std::string name)
    : m_fd(fd), m_name(std::move(name)), m_result(std::make_unique<_decoder_result>()) {
    _descriptor closed_on_failure(fd);
    struct stat written {};
    if (::fstat(fd, &written) != 0) fail_system("fstat");
    m_size = std::uint64_t(std::max<off_t>(written.st_size, 0));
    read(0, sizeof(_decoder_result), m_result.get());
    if (m_result->magic != _decoder_result::MAGIC || m_result->size != sizeof(_decoder_result))
        fail_run(m_name, tr(kNoResult));
    if (!well_formed(*m_result)) refuse();
    closed_on_failure.release();
}

_decoder_output::_decoder_output(_decoder_output&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_program(std::exchange(other.m_program, -1)),
      m_size(other.m_size),
      m_name(std::move(other.m_name)),
      m_result(std::move(other.m_result)) {}

_decoder_output::~_decoder_output() {
    if (m_fd >= 0) ::close(m_fd);
    // Ended already: the wait is for the system to tear it down.
    if (m_program >= 0) reap(m_program);
}

void _decoder_output::require(std::uint64_t offset, std::uint64_t length) const {
    if (length > m_size || offset > m_size - length) fail_run(m_name, tr(kNoResult));
}

void _decoder_output::read(std::uint64_t offset, std::uint64_t length, void* into) const {
    require(offset, length);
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

void _decoder_output::refuse() const { fail_run(m_name, tr(kMalformed)); }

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
        _spawn_setup setup(input.fd(), result.get(), to_program.get());
        const int error = ::posix_spawn(&pid, program.c_str(), setup.actions(), setup.attributes(), argv.data(), environ);
        if (error != 0) fail_start(program, std::strerror(error));
    }
    _child child(pid);
    // Only the program writes: its end, once it ends, is the pipe's end.
    to_program.reset();
    if (!relay(from_program.get(), child, watch, unwatched_limit, input.name())) {
        // A program ends by closing the pipe: one still there closed it and
        // lives on.
        if (!child.ends_within(DECODER_END_LIMIT)) {
            child.kill();
            fail_run(input.name(), tr(kLivesOn));
        }
        fail_ended(program, input.name(), child.wait());
    }
    // The result is complete: nothing is left for the program to do.
    child.end();
    _decoder_output out(result.release(), input.name());
    // It is reaped with the output, after the caller has read what it needs,
    // while the system tears it down.
    out.m_program = child.release();
    return out;
}

std::string decoder_program() {
    {
        _stand_in& s = stand_in();
        const std::lock_guard<std::mutex> hold(s.lock);
        if (!s.program.empty()) return s.program;
    }
    static const _found found = find_decoder();
    if (found.program.empty()) fail_start(found.missing, tr(kNotInstalled));
    return found.program;
}

_decoder_program_stand_in::_decoder_program_stand_in(std::string program) {
    _stand_in& s = stand_in();
    const std::lock_guard<std::mutex> hold(s.lock);
    m_previous = std::exchange(s.program, std::move(program));
}

_decoder_program_stand_in::~_decoder_program_stand_in() {
    _stand_in& s = stand_in();
    const std::lock_guard<std::mutex> hold(s.lock);
    s.program = std::move(m_previous);
}

}  // namespace vov::io::raw_input
