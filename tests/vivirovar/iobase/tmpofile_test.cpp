#include "vivirovar/iobase/tmpofile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "iobase_test_support.h"
#include "vivirovar/zorerror.h"

namespace {

using vov::_brxerror_runtime;
using vov::io::_tmpofile;
using namespace vov_test;

// Writes the content through a new temporary file and renames it over the
// target.
void save(const std::string& target, const std::string& content,
          _tmpofile::_flush flush = _tmpofile::_flush::to_disk) {
    std::unique_ptr<_tmpofile> out(_tmpofile::create());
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

TEST(TmpOFile, CreatesItsFileExclusivelyInTheTemporaryFolder) {
    TempFolder tmp;
    ScopedTmpdir tmpdir(tmp.path());
    std::unique_ptr<_tmpofile> a(_tmpofile::create());
    std::unique_ptr<_tmpofile> b(_tmpofile::create());
    const auto names = entries_with_prefix(tmp.path(), "zorl_");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_NE(names[0], names[1]);

    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat((tmp.path() + "/" + names[0]).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
}

TEST(TmpOFile, AbandonedSaveRemovesTheTemporaryFileAndKeepsTheTarget) {
    TempFolder tmp, dest;
    ScopedTmpdir tmpdir(tmp.path());
    const std::string target = dest.path() + "/image.tif";
    write_bytes(target, "old image");
    {
        std::unique_ptr<_tmpofile> out(_tmpofile::create());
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
    std::unique_ptr<_tmpofile> out(_tmpofile::create());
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
    std::unique_ptr<_tmpofile> out(_tmpofile::create());
    *out << "new image";
    const std::string message = runtime_error_of([&] { out->rename_to(wide(target)); });
    EXPECT_EQ(message.rfind("Can't rename file '" + tmp.path() + "/zorl_", 0), 0u) << message;
    EXPECT_NE(message.find("' to '" + target + "'"), std::string::npos) << message;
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
    std::unique_ptr<_tmpofile> out(_tmpofile::create());
    *out << "new image";
    // The temporary file vanishes behind the object's back: the rename fails
    // with an error other than a move between file systems.
    for (const auto& name : entries_with_prefix(tmp.path(), "zorl_"))
        std::filesystem::remove(tmp.path() + "/" + name);

    EXPECT_EQ(runtime_error_of([&] { out->rename_to(wide(target)); }).rfind("Can't rename file", 0),
              0u);
    EXPECT_EQ(read_bytes(target), "old image");
    EXPECT_FALSE(exists(target + ".bak0"));
}

struct UnusableFolderCase {
    const char* name;
    std::string (*folder)(const TempFolder& base);
};

const UnusableFolderCase kUnusableFolders[] = {
    {"missing folder", [](const TempFolder& base) { return base.path() + "/missing"; }},
    {"path through a plain file",
     [](const TempFolder& base) {
         write_bytes(base.path() + "/plain", "x");
         return base.path() + "/plain/sub";
     }},
};

TEST(TmpOFile, UnusableTemporaryFolderFailsAtOnce) {
    for (const auto& c : kUnusableFolders) {
        SCOPED_TRACE(c.name);
        TempFolder base;
        ScopedTmpdir tmpdir(c.folder(base));
        EXPECT_EQ(runtime_error_of([] { std::unique_ptr<_tmpofile> out(_tmpofile::create()); }),
                  "Can't create temporary file");
    }
}

TEST(TmpOFile, ReadOnlyTemporaryFolderFailsAtOnce) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the super-user";
    TempFolder tmp;
    ASSERT_EQ(::chmod(tmp.path().c_str(), 0500), 0);
    ScopedTmpdir tmpdir(tmp.path());
    EXPECT_EQ(runtime_error_of([] { std::unique_ptr<_tmpofile> out(_tmpofile::create()); }),
              "Can't create temporary file");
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
                std::unique_ptr<_tmpofile> out(_tmpofile::create());
                *out << std::string(c.size, 'n');
                if (c.limit_after_write) {
                    out->flush();
                    ::setrlimit(RLIMIT_FSIZE, &limit);
                }
                out->rename_to(wide(target), c.flush);
                status = 0;
            } catch (const _brxerror_runtime&) {
                status = 1;
            } catch (...) {
                status = 2;
            }
            ::_exit(status);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1) << "0: the save succeeded, 2: another exception";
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

}  // namespace
