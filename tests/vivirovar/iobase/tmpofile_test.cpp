#include "vivirovar/iobase/tmpofile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "iobase_test_support.h"
#include "support/save_system_calls_double.h"
#include "vivirovar/iobase/write_failure.h"
#include "vivirovar/zorerror.h"

namespace {

using vov::_brxerror_runtime;
using vov::io::_tmpofile;
using namespace vov_test;

// Writes the content through a new temporary file and renames it over the
// target.
void save(const std::string& target, const std::string& content,
          _tmpofile::_flush flush = _tmpofile::_flush::to_disk) {
    std::unique_ptr<_tmpofile> out(_tmpofile::create(wide(target)));
    *out << content;
    out->rename_to(wide(target), flush);
}

const _tmpofile::_flush kFlushes[] = {_tmpofile::_flush::to_disk, _tmpofile::_flush::none};

struct ReplaceCase {
    const char* name;
    bool target_exists;
    const char* leftover;  // what already lies at target.bak0: "", "file" or "folder"
    const char* content;
};

const ReplaceCase kReplaceCases[] = {
    {"new target", false, "", "new image"},
    {"existing target", true, "", "new image"},
    {"stale first backup", true, "file", "new image"},
    {"folder with the first backup name", true, "folder", "new image"},
    {"empty save over a target", true, "", ""},
};

TEST(TmpOFile, ReplacesTheTargetAndLeavesNothingBehind) {
    for (const auto flush : kFlushes) {
        for (const auto& c : kReplaceCases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(flush == _tmpofile::_flush::none ? "nothing flushed" : "flushed");
            TempFolder tmp, dest;
            ScopedTmpdir tmpdir(tmp.path());
            const std::string target = dest.path() + "/image.tif";
            if (c.target_exists) write_bytes(target, "old image");
            if (std::string(c.leftover) == "file") write_bytes(target + ".bak0", "older image");
            if (std::string(c.leftover) == "folder")
                std::filesystem::create_directory(target + ".bak0");

            save(target, c.content, flush);

            EXPECT_EQ(read_bytes(target), std::string(c.content));
            EXPECT_TRUE(entries_with_prefix(tmp.path(), "zorl_").empty());
            EXPECT_EQ(exists(target + ".bak0"), std::string(c.leftover) == "folder");
            EXPECT_FALSE(exists(target + ".bak1"));
        }
    }
}

// While the content is written, the file is its owner's alone, whatever
// the file-creation mask lets others have.
TEST(TmpOFile, CreatesItsFileExclusivelyInTheTemporaryFolderForItsOwnerAlone) {
    TempFolder tmp;
    ScopedTmpdir tmpdir(tmp.path());
    ScopedUmask mask(0);
    std::unique_ptr<_tmpofile> a(_tmpofile::create(L"a.tif"));
    std::unique_ptr<_tmpofile> b(_tmpofile::create(L"b.tif"));
    const auto names = entries_with_prefix(tmp.path(), "zorl_");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_NE(names[0], names[1]);
    for (const auto& name : names) EXPECT_EQ(mode_of(tmp.path() + "/" + name), 0600u) << name;
}

TEST(TmpOFile, AbandonedSaveRemovesTheTemporaryFileAndKeepsTheTarget) {
    TempFolder tmp, dest;
    ScopedTmpdir tmpdir(tmp.path());
    const std::string target = dest.path() + "/image.tif";
    write_bytes(target, "old image");
    {
        std::unique_ptr<_tmpofile> out(_tmpofile::create(wide(target)));
        *out << "half of a new im";
        EXPECT_EQ(entries_with_prefix(tmp.path(), "zorl_").size(), 1u);
    }
    EXPECT_TRUE(entries_with_prefix(tmp.path(), "zorl_").empty());
    EXPECT_EQ(read_bytes(target), "old image");
}

TEST(TmpOFile, SecondRenameTouchesNothing) {
    TempFolder tmp, dest;
    ScopedTmpdir tmpdir(tmp.path());
    const std::string first = dest.path() + "/first.tif";
    const std::string second = dest.path() + "/second.tif";
    write_bytes(second, "old image");
    std::unique_ptr<_tmpofile> out(_tmpofile::create(wide(first)));
    *out << "new image";
    out->rename_to(wide(first));

    EXPECT_EQ(runtime_error_of([&] { out->rename_to(wide(second)); }),
              "Can't rename file '' to '" + second + "'");
    EXPECT_EQ(read_bytes(second), "old image");
    EXPECT_EQ(read_bytes(first), "new image");
    EXPECT_FALSE(exists(second + ".bak0"));
}

TEST(TmpOFile, TargetInMissingFolderFailsAndCreatesNothing) {
    TempFolder tmp, dest;
    ScopedTmpdir tmpdir(tmp.path());
    const std::string target = dest.path() + "/missing/image.tif";
    std::unique_ptr<_tmpofile> out(_tmpofile::create(wide(target)));
    *out << "new image";
    const Refusal refusal = refusal_of([&] { out->rename_to(wide(target)); });
    EXPECT_EQ(refusal.message, "Can't save file '" + target + "': No such file or directory");
    EXPECT_EQ(refusal.error, ENOENT);
    EXPECT_FALSE(exists(dest.path() + "/missing"));
    out.reset();
    EXPECT_TRUE(entries_with_prefix(tmp.path(), "zorl_").empty());
}

// A move that fails after the backup was made leaves the target as it was
// and removes the backup.
TEST(TmpOFile, FailedMoveKeepsTheTargetAndRemovesTheBackup) {
    TempFolder tmp, dest;
    ScopedTmpdir tmpdir(tmp.path());
    const std::string target = dest.path() + "/image.tif";
    write_bytes(target, "old image");
    std::unique_ptr<_tmpofile> out(_tmpofile::create(wide(target)));
    *out << "new image";
    // The temporary file vanishes behind the object's back: the rename fails
    // with an error other than a move between file systems.
    for (const auto& name : entries_with_prefix(tmp.path(), "zorl_"))
        std::filesystem::remove(tmp.path() + "/" + name);

    EXPECT_EQ(refusal_of([&] { out->rename_to(wide(target)); }).error, ENOENT);
    EXPECT_EQ(read_bytes(target), "old image");
    EXPECT_FALSE(exists(target + ".bak0"));
}

struct UnusableFolderCase {
    const char* name;
    std::string (*folder)(const TempFolder& base);
    int error;
};

const UnusableFolderCase kUnusableFolders[] = {
    {"missing folder", [](const TempFolder& base) { return base.path() + "/missing"; }, ENOENT},
    {"path through a plain file",
     [](const TempFolder& base) {
         write_bytes(base.path() + "/plain", "x");
         return base.path() + "/plain/sub";
     },
     ENOTDIR},
};

// The temporary file is made before the format writes: a temporary folder
// that takes no file fails the save at once, naming the file the save is
// for, the reason and the folder.
TEST(TmpOFile, UnusableTemporaryFolderFailsAtOnce) {
    for (const auto& c : kUnusableFolders) {
        SCOPED_TRACE(c.name);
        TempFolder base;
        const std::string folder = c.folder(base);
        ScopedTmpdir tmpdir(folder);
        const Refusal refusal =
            refusal_of([] { std::unique_ptr<_tmpofile> out(_tmpofile::create(L"/photos/dusk.vav")); });
        EXPECT_EQ(refusal.error, c.error);
        EXPECT_EQ(refusal.message, "Can't save file '/photos/dusk.vav': " + std::string(std::strerror(c.error)) +
                                       " (temporary folder '" + folder + "')");
    }
}

TEST(TmpOFile, ReadOnlyTemporaryFolderFailsAtOnce) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the super-user";
    TempFolder tmp;
    ASSERT_EQ(::chmod(tmp.path().c_str(), 0500), 0);
    ScopedTmpdir tmpdir(tmp.path());
    const Refusal refusal = refusal_of([] { std::unique_ptr<_tmpofile> out(_tmpofile::create(L"dusk.vav")); });
    EXPECT_EQ(refusal.message, "Can't save file 'dusk.vav': Permission denied (temporary folder '" + tmp.path() + "')");
    EXPECT_EQ(refusal.error, EACCES);
    ::chmod(tmp.path().c_str(), 0700);
}

TEST(TmpOFile, CopiesAcrossFileSystems) {
    OtherDeviceFolder shm;
    if (shm.path().empty()) GTEST_SKIP() << "/dev/shm is not another file system here";
    TempFolder dest;
    ScopedTmpdir tmpdir(shm.path());
    const std::string target = dest.path() + "/image.tif";
    write_bytes(target, "old image");
    // More than one copy block, with a short block at the end.
    std::string content((1 << 20) * 2 + 12345, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = char(i * 7 + i / 4096);

    save(target, content);

    EXPECT_EQ(read_bytes(target), content);
    EXPECT_TRUE(entries_with_prefix(shm.path(), "zorl_").empty());
    EXPECT_FALSE(exists(target + ".bak0"));
}

// Where the temporary file lies: on the file system of the target
// (false), or on another one (true), from which rename_to copies.
class TmpOFileFolder : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam() && shm_.path().empty())
            GTEST_SKIP() << "/dev/shm is not another file system here";
    }
    // The folder for the temporary files.
    const std::string& folder() const { return GetParam() ? shm_.path() : tmp_.path(); }

private:
    TempFolder tmp_;
    OtherDeviceFolder shm_;
};

INSTANTIATE_TEST_SUITE_P(TemporaryFolder, TmpOFileFolder, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "OnAnotherFileSystem" : "OnTheSameFileSystem";
                         });

// Runs the save in a child process whose files may not grow beyond the
// limit; the child's exit status tells whether rename_to threw.
struct FullDiskCase {
    const char* name;
    std::size_t size;        // bytes written through the temporary file
    bool limit_after_write;  // the limit falls between writing and rename_to
    bool other_device;       // the temporary folder lies on another file system
    _tmpofile::_flush flush;
};

const FullDiskCase kFullDiskCases[] = {
    {"write fails", 1 << 20, false, false, _tmpofile::_flush::to_disk},
    {"only the final flush fails", 3000, false, false, _tmpofile::_flush::to_disk},
    {"cross-device copy fails", 1 << 20, true, true, _tmpofile::_flush::to_disk},
    // A scratch save skips the disk, never the checks.
    {"write fails, nothing flushed", 1 << 20, false, false, _tmpofile::_flush::none},
    {"only the final flush fails, nothing flushed", 3000, false, false,
     _tmpofile::_flush::none},
    {"cross-device copy fails, nothing flushed", 1 << 20, true, true, _tmpofile::_flush::none},
};

constexpr rlim_t kFileLimit = 2048;

TEST_P(TmpOFileFolder, FullDiskKeepsTheTarget) {
    for (const auto& c : kFullDiskCases) {
        if (c.other_device != GetParam()) continue;  // a case of the other folder
        SCOPED_TRACE(c.name);
        TempFolder dest;
        const std::string target = dest.path() + "/image.tif";
        write_bytes(target, "old image");

        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            setenv("TMPDIR", folder().c_str(), 1);
            const rlimit limit{kFileLimit, kFileLimit};
            int status = 3;
            try {
                if (!c.limit_after_write) ::setrlimit(RLIMIT_FSIZE, &limit);
                std::unique_ptr<_tmpofile> out(_tmpofile::create(wide(target)));
                *out << std::string(c.size, 'n');
                if (c.limit_after_write) {
                    out->flush();
                    ::setrlimit(RLIMIT_FSIZE, &limit);
                }
                out->rename_to(wide(target), c.flush);
                status = 0;
            } catch (const vov::io::_write_failure& e) {
                // The system's refusal and its reason reach the caller.
                const bool named = std::string(e.what()).find("File too large") != std::string::npos;
                status = e.system_error() == EFBIG && named ? 1 : 4;
            } catch (...) {
                status = 2;
            }
            ::_exit(status);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1)
            << "0: the save succeeded, 2: another exception, 4: a refusal without its reason";
        EXPECT_EQ(read_bytes(target), "old image");
        EXPECT_FALSE(exists(target + ".bak0"));
        EXPECT_TRUE(entries_with_prefix(folder(), "zorl_").empty());
        EXPECT_TRUE(entries_with_prefix(dest.path(), "zorl_").empty());
    }
}

// A content of the given size that differs from any other seed's.
std::string image_bytes(std::size_t size, unsigned seed) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) s[i] = char(i * seed + i / 4093 + seed);
    return s;
}

// A child that saves the two contents to the target in turn, again and
// again, through the temporary folder, until it is killed. The constructor
// returns once the child is about to begin.
class SavingChild {
public:
    SavingChild(const std::string& folder, const std::string& target, const std::string& first,
                const std::string& second) {
        int pipe[2];
        if (::pipe(pipe) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(pipe[0]);
            setenv("TMPDIR", folder.c_str(), 1);
            (void)!::write(pipe[1], "r", 1);
            try {
                for (;;) {
                    save(target, first);
                    save(target, second);
                }
            } catch (...) {
                ::_exit(1);
            }
        }
        ::close(pipe[1]);
        char c;
        if (pid_ < 0 || ::read(pipe[0], &c, 1) != 1) pid_ = -1;
        ::close(pipe[0]);
    }
    SavingChild(const SavingChild&) = delete;
    SavingChild& operator=(const SavingChild&) = delete;

    bool started() const { return pid_ > 0; }

    // Kills the child; false when it had already ended (a failed save).
    bool kill() {
        ::kill(pid_, SIGKILL);
        int status = 0;
        return ::waitpid(pid_, &status, 0) == pid_ && WIFSIGNALED(status);
    }

private:
    pid_t pid_ = -1;
};

// The target's name holds a complete file at any moment a save may be
// killed: while the temporary file is written, copied, flushed, linked as
// the backup or renamed. A kill after a varying delay lands anywhere in the
// cycle of back-to-back saves.
TEST_P(TmpOFileFolder, KilledSaveLeavesACompleteTarget) {
    const std::string old_image = image_bytes((1 << 20) + 777, 3);
    const std::string new_image = image_bytes(3 * (1 << 20) + 4321, 5);
    constexpr int kKills = 8;
    TempFolder dest;
    const std::string target = dest.path() + "/image.tif";
    write_bytes(target, old_image);

    for (int k = 0; k < kKills; ++k) {
        SCOPED_TRACE(k);
        SavingChild child(folder(), target, new_image, old_image);
        ASSERT_TRUE(child.started());
        std::this_thread::sleep_for(std::chrono::microseconds(5000 + 7919 * k));
        ASSERT_TRUE(child.kill()) << "a save failed";

        const std::optional<std::string> found = read_bytes(target);
        ASSERT_TRUE(found.has_value()) << "the target is missing";
        EXPECT_TRUE(*found == old_image || *found == new_image)
            << "the target holds " << found->size() << " bytes";
        // What a killed save leaves behind besides the target.
        for (const std::string& where : {folder(), dest.path()})
            for (const auto& name : entries_with_prefix(where, "zorl_"))
                std::filesystem::remove(where + "/" + name);
    }
}

// A reader opening the target while saves replace it again and again always
// finds a whole file.
TEST_P(TmpOFileFolder, ReaderNeverFindsTheTargetMissingOrPartial) {
    const std::string first = image_bytes(9000, 7);
    const std::string second = image_bytes(5000, 11);
    constexpr int kSaves = 30;
    TempFolder dest;
    ScopedTmpdir tmpdir(folder());
    const std::string target = dest.path() + "/image.tif";
    write_bytes(target, first);

    std::atomic<bool> stop{false};
    int checks = 0, missing = 0, partial = 0;
    std::thread reader([&] {
        while (!stop) {
            ++checks;
            const int fd = ::open(target.c_str(), O_RDONLY);
            if (fd < 0) {
                ++missing;
                continue;
            }
            char buffer[16384];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            ::close(fd);
            const std::string_view found(buffer, n > 0 ? std::size_t(n) : 0);
            if (found != first && found != second) ++partial;
        }
    });
    for (int i = 0; i < kSaves; ++i) save(target, i % 2 ? first : second);
    stop = true;
    reader.join();

    EXPECT_GT(checks, kSaves);
    EXPECT_EQ(missing, 0) << "of " << checks << " checks";
    EXPECT_EQ(partial, 0) << "of " << checks << " checks";
}

// What the new content takes from the file it replaces: its permission
// bits; a new file gets 0666 less the file-creation mask.
struct ProtectionCase {
    const char* name;
    int replaced;  // the replaced file's bits, -1 for a new file
    mode_t mask;
    unsigned expected;
};

const ProtectionCase kProtections[] = {
    {"a private photo", 0600, 022, 0600},
    {"a read-only file", 0444, 022, 0444},
    {"a file for the group", 0640, 022, 0640},
    {"a file for everybody", 0666, 022, 0666},
    {"a new file", -1, 022, 0644},
    {"a new file, private mask", -1, 077, 0600},
    {"a new file, group mask", -1, 002, 0664},
};

TEST_P(TmpOFileFolder, NewContentKeepsTheProtectionOfTheFileItReplaces) {
    for (const auto& c : kProtections) {
        SCOPED_TRACE(c.name);
        TempFolder dest;
        ScopedTmpdir tmpdir(folder());
        ScopedUmask mask(c.mask);
        const std::string target = dest.path() + "/image.tif";
        if (c.replaced >= 0) {
            write_bytes(target, "old image");
            ASSERT_EQ(::chmod(target.c_str(), mode_t(c.replaced)), 0);
        }
        // The bits of each file as it is written, and as it takes a name.
        SaveSystemCallsDouble watch;
        unsigned widest_while_written = 0;
        std::vector<unsigned> at_rename;
        watch.on_write = [&](int fd) {
            struct stat st {};
            if (::fstat(fd, &st) == 0) widest_while_written |= unsigned(st.st_mode & 0777);
        };
        watch.on_rename = [&](const std::string& from, const std::string&) { at_rename.push_back(mode_of(from)); };

        save(target, "new image");

        EXPECT_EQ(read_bytes(target), "new image");
        EXPECT_EQ(mode_of(target), c.expected);
        EXPECT_FALSE(at_rename.empty());
        for (const unsigned bits : at_rename) EXPECT_EQ(bits, c.expected) << "as the file took the target's name";
        EXPECT_EQ(widest_while_written & ~0600u, 0u) << "while the content was written";
    }
}

// A group other than this user's own: any for the super-user, else one of
// the user's other groups; none when the user belongs to one group only.
std::optional<gid_t> another_group() {
    if (::geteuid() == 0) return gid_t(4242);
    std::vector<gid_t> groups(std::size_t(std::max(::getgroups(0, nullptr), 0)));
    groups.resize(std::size_t(std::max(::getgroups(int(groups.size()), groups.data()), 0)));
    for (const gid_t g : groups)
        if (g != ::getegid()) return g;
    return std::nullopt;
}

TEST_P(TmpOFileFolder, NewContentKeepsTheGroupOfTheFileItReplaces) {
    const std::optional<gid_t> group = another_group();
    if (!group) GTEST_SKIP() << "this user belongs to one group only: no other group to keep";
    TempFolder dest;
    ScopedTmpdir tmpdir(folder());
    const std::string target = dest.path() + "/image.tif";
    write_bytes(target, "old image");
    ASSERT_EQ(::chown(target.c_str(), uid_t(-1), *group), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);

    save(target, "new image");

    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, *group);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Refusals of the system, made by the double on any machine: each names the
// file the save is for and the system's reason (and the temporary folder
// when the refusal concerned it), carries the error number, and leaves the
// target as it was and nothing behind.
using Call = SaveSystemCallsDouble::Call;
enum class Where { temporary_folder, target_folder };

struct RefusedCall {
    Call call;
    int error;
    Where where;
};

struct RefusedSaveCase {
    const char* name;
    std::vector<RefusedCall> calls;
    bool target_exists;
    int error;
};

const RefusedSaveCase kRefusedSaves[] = {
    {"the temporary folder is full while the content is written",
     {{Call::write, ENOSPC, Where::temporary_folder}}, true, ENOSPC},
    {"no temporary file can be made", {{Call::open, EACCES, Where::temporary_folder}}, true, EACCES},
    {"the temporary file cannot be flushed to the disk", {{Call::fsync, EIO, Where::temporary_folder}}, true, EIO},
    {"the temporary file cannot be closed", {{Call::close, EDQUOT, Where::temporary_folder}}, true, EDQUOT},
    {"an immutable folder",
     {{Call::link, EPERM, Where::target_folder},
      {Call::open, EPERM, Where::target_folder},
      {Call::rename, EPERM, Where::target_folder}},
     true, EPERM},
    {"a read-only file system",
     {{Call::link, EROFS, Where::target_folder},
      {Call::open, EROFS, Where::target_folder},
      {Call::rename, EROFS, Where::target_folder}},
     true, EROFS},
    {"a read-only file system, a new file",
     {{Call::link, EROFS, Where::target_folder},
      {Call::open, EROFS, Where::target_folder},
      {Call::rename, EROFS, Where::target_folder}},
     false, EROFS},
    {"a folder that refuses the file",
     {{Call::rename, EACCES, Where::target_folder}, {Call::open, EACCES, Where::target_folder}}, false, EACCES},
    {"the target's disk is full (copied from another file system)",
     {{Call::rename, EXDEV, Where::target_folder}, {Call::write, ENOSPC, Where::target_folder}}, true, ENOSPC},
    {"the target's disk is full at the rename", {{Call::rename, ENOSPC, Where::target_folder}}, true, ENOSPC},
};

TEST(TmpOFile, RefusedSaveSaysWhyAndKeepsTheTarget) {
    for (const auto& c : kRefusedSaves) {
        SCOPED_TRACE(c.name);
        TempFolder tmp, dest;
        ScopedTmpdir tmpdir(tmp.path());
        const std::string target = dest.path() + "/image.tif";
        if (c.target_exists) write_bytes(target, "old image");
        std::vector<SaveSystemCallsDouble::Refusal> refusals;
        bool in_temporary_folder = false;
        for (const RefusedCall& r : c.calls) {
            refusals.push_back({r.call, r.error, r.where == Where::temporary_folder ? tmp.path() : dest.path()});
            in_temporary_folder = r.where == Where::temporary_folder;
        }
        SaveSystemCallsDouble refusing(refusals);

        const Refusal refusal = refusal_of([&] { save(target, std::string(200000, 'n')); });

        EXPECT_GT(refusing.refused(), 0);
        EXPECT_EQ(refusal.error, c.error);
        EXPECT_EQ(refusal.message, "Can't save file '" + target + "': " + std::strerror(c.error) +
                                       (in_temporary_folder ? " (temporary folder '" + tmp.path() + "')" : ""));
        EXPECT_EQ(read_bytes(target), c.target_exists ? std::optional<std::string>("old image") : std::nullopt);
        EXPECT_TRUE(entries_with_prefix(tmp.path(), "zorl_").empty());
        EXPECT_TRUE(entries_with_prefix(dest.path(), "zorl_").empty());
        EXPECT_FALSE(exists(target + ".bak0"));
    }
}

// A folder that takes no file from this process, for real: the root of
// sysfs for the super-user, whom permission bits do not stop; else a folder
// without write permission.
TEST(TmpOFile, ReadOnlyFolderSaysWhy) {
    TempFolder tmp, base;
    ScopedTmpdir tmpdir(tmp.path());
    std::string folder = "/sys";
    if (::geteuid() != 0) {
        folder = base.path() + "/read-only";
        ASSERT_EQ(::mkdir(folder.c_str(), 0500), 0);
    }
    const std::string target = folder + "/vov-test-image.tif";

    const Refusal refusal = refusal_of([&] { save(target, "new image"); });

    EXPECT_EQ(refusal.error, EACCES);
    EXPECT_EQ(refusal.message, "Can't save file '" + target + "': Permission denied");
    EXPECT_FALSE(exists(target));
    EXPECT_TRUE(entries_with_prefix(tmp.path(), "zorl_").empty());
    if (::geteuid() != 0) ::chmod(folder.c_str(), 0700);
}

// Makes a folder immutable (no entry may be added, removed or renamed, not
// even by the super-user) for the life of the object, where the system lets
// this process; why() says why not otherwise.
class ImmutableFolder {
public:
    explicit ImmutableFolder(const std::string& folder) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY)) {
        int flags = 0;
        if (fd_ < 0 || ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) != 0) {
            why_ = std::string("the folder's flags cannot be read: ") + std::strerror(errno);
            return;
        }
        flags |= FS_IMMUTABLE_FL;
        if (::ioctl(fd_, FS_IOC_SETFLAGS, &flags) != 0)
            why_ = std::string("the folder cannot be made immutable: ") + std::strerror(errno);
        else
            set_ = true;
    }
    ~ImmutableFolder() {
        int flags = 0;
        if (set_ && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
        }
        if (fd_ >= 0) ::close(fd_);
    }
    ImmutableFolder(const ImmutableFolder&) = delete;
    ImmutableFolder& operator=(const ImmutableFolder&) = delete;

    bool set() const { return set_; }
    const std::string& why() const { return why_; }

private:
    int fd_;
    bool set_ = false;
    std::string why_;
};

TEST(TmpOFile, ImmutableFolderSaysWhyAndKeepsTheTarget) {
    TempFolder tmp, dest;
    ScopedTmpdir tmpdir(tmp.path());
    const std::string target = dest.path() + "/image.tif";
    write_bytes(target, "old image");
    const ImmutableFolder immutable(dest.path());
    if (!immutable.set()) GTEST_SKIP() << immutable.why();

    const Refusal refusal = refusal_of([&] { save(target, "new image"); });

    EXPECT_EQ(refusal.error, EPERM);
    EXPECT_EQ(refusal.message, "Can't save file '" + target + "': Operation not permitted");
    EXPECT_EQ(read_bytes(target), "old image");
    EXPECT_EQ(dest.entries(), std::vector<std::string>{"image.tif"});
    EXPECT_TRUE(entries_with_prefix(tmp.path(), "zorl_").empty());
}

// Saves onto real small or read-only file systems: a tmpfs of 64 KiB
// mounted in a child process with a mount namespace of its own, which
// reports what it saw.
struct SmallDiskCase {
    const char* name;
    bool temporary_folder_small;  // TMPDIR on the small file system
    bool target_small;            // the target on it
    bool read_only;               // mounted read-only once the old target is on it
    bool target_exists;
    int error;
};

const SmallDiskCase kSmallDisks[] = {
    {"the temporary folder is full", true, false, false, true, ENOSPC},
    {"the target's disk is full", false, true, false, true, ENOSPC},
    {"one full disk for both", true, true, false, true, ENOSPC},
    {"a read-only file system", false, true, true, true, EROFS},
    {"a read-only file system, a new file", false, true, true, false, EROFS},
};

// What the child saw.
struct SmallDiskOutcome {
    std::string skipped;  // why no file system could be mounted
    Refusal refusal;
    std::optional<std::string> target;
    std::vector<std::string> left;  // "zorl_" and backup files left behind
};

bool write_proc_file(const char* name, const std::string& text) {
    const int fd = ::open(name, O_WRONLY);
    if (fd < 0) return false;
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return written;
}

// Gives the calling (single-threaded) process mounts of its own; the
// reason when the system refuses.
std::string enter_private_mounts() {
    if (::unshare(CLONE_NEWNS) != 0) {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return std::string("no mount namespace for this process: ") + std::strerror(errno);
        if (!write_proc_file("/proc/self/setgroups", "deny") ||
            !write_proc_file("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !write_proc_file("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return std::string("the user namespace cannot be mapped: ") + std::strerror(errno);
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("the mounts cannot be made private: ") + std::strerror(errno);
    return "";
}

SmallDiskOutcome save_on_small_disk(const SmallDiskCase& c, const std::string& small, const std::string& tmp,
                                    const std::string& dest, const std::string& content) {
    SmallDiskOutcome outcome;
    outcome.skipped = enter_private_mounts();
    if (outcome.skipped.empty() && ::mount("vov-test", small.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0)
        outcome.skipped = std::string("no tmpfs can be mounted: ") + std::strerror(errno);
    if (!outcome.skipped.empty()) return outcome;
    const std::string temporary_folder = c.temporary_folder_small ? small : tmp;
    const std::string target = (c.target_small ? small : dest) + "/image.tif";
    if (c.target_exists) write_bytes(target, "old image");
    if (c.read_only && ::mount(nullptr, small.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        outcome.skipped = std::string("the tmpfs cannot be made read-only: ") + std::strerror(errno);
        return outcome;
    }
    setenv("TMPDIR", temporary_folder.c_str(), 1);
    outcome.refusal = refusal_of([&] { save(target, content); });
    outcome.target = read_bytes(target);
    for (const std::string& folder : {temporary_folder, target.substr(0, target.rfind('/'))})
        for (const char* prefix : {"zorl_", "image.tif.bak"})
            for (const auto& name : entries_with_prefix(folder, prefix)) outcome.left.push_back(name);
    return outcome;
}

// Runs the save of the case in a child process and brings its outcome back
// through a pipe: fields separated by NUL characters.
SmallDiskOutcome small_disk_outcome(const SmallDiskCase& c, const std::string& small, const std::string& tmp,
                                    const std::string& dest, const std::string& content) {
    int pipe[2];
    if (::pipe(pipe) != 0) return {std::string("no pipe: ") + std::strerror(errno), {}, {}, {}};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        // Nothing may leave the child but its report: an exception would run
        // the rest of the tests in it.
        SmallDiskOutcome o;
        try {
            o = save_on_small_disk(c, small, tmp, dest, content);
        } catch (const std::exception& e) {
            o.refusal = {std::string("the child failed: ") + e.what(), -2};
        } catch (...) {
            o.refusal = {"the child failed", -2};
        }
        std::string report = o.skipped + '\0' + o.refusal.message + '\0' + std::to_string(o.refusal.error) + '\0' +
                             (o.target ? "1" + *o.target : "0") + '\0';
        for (const auto& name : o.left) report += name + '\0';
        const bool sent = ::write(pipe[1], report.data(), report.size()) == ssize_t(report.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipe[1]);
    std::string report;
    char block[4096];
    for (ssize_t n; (n = ::read(pipe[0], block, sizeof block)) > 0;) report.append(block, std::size_t(n));
    ::close(pipe[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {"", {"the child process failed", -2}, {}, {}};
    std::vector<std::string> fields;
    for (std::size_t start = 0, end; (end = report.find('\0', start)) != std::string::npos; start = end + 1)
        fields.push_back(report.substr(start, end - start));
    if (fields.size() < 4) return {"", {"the child's report is cut short", -2}, {}, {}};
    SmallDiskOutcome o{fields[0], {fields[1], std::stoi(fields[2])}, {}, {}};
    if (fields[3][0] == '1') o.target = fields[3].substr(1);
    o.left.assign(fields.begin() + 4, fields.end());
    return o;
}

TEST(TmpOFile, SmallOrReadOnlyFileSystemSaysWhyAndKeepsTheTarget) {
    const std::string content(256 * 1024, 'n');
    for (const auto& c : kSmallDisks) {
        SCOPED_TRACE(c.name);
        TempFolder tmp, dest, base;
        const std::string small = base.path() + "/small";
        ASSERT_EQ(::mkdir(small.c_str(), 0700), 0);

        const SmallDiskOutcome o = small_disk_outcome(c, small, tmp.path(), dest.path(), content);

        if (!o.skipped.empty()) GTEST_SKIP() << o.skipped;
        const std::string target = (c.target_small ? small : dest.path()) + "/image.tif";
        EXPECT_EQ(o.refusal.error, c.error);
        EXPECT_EQ(o.refusal.message,
                  "Can't save file '" + target + "': " + std::strerror(c.error) +
                      (c.temporary_folder_small ? " (temporary folder '" + small + "')" : ""));
        EXPECT_EQ(o.target, c.target_exists ? std::optional<std::string>("old image") : std::nullopt);
        EXPECT_TRUE(o.left.empty()) << o.left.front();
    }
}


}  // namespace
