/*
 * Tests _swap, which writes a block of bytes to a private temporary file and reads it back with
 * restore. The file is created as swap-N.tmp in the folder named by TEMP, else TMP, else /var/tmp.
 * Its name is removed at once, so only the open descriptor keeps it, shown in /proc/self/fd as
 * "(deleted)". Names already in use, links included, are skipped. After 1000 taken names in a row,
 * or when the folder or the disk fails, the constructor throws _brxerror_runtime and leaves
 * nothing behind.
 */
#include "vivirovar/utils/swap.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/files.h"
#include "support/temp_folder.h"
#include "vivirovar/zorerror.h"

namespace {

using vov::_brxerror_runtime;
using vov::utils::_swap;
using vov_test::open_deleted_swap_files;
using vov_test::TempFolder;
using vov_test::use_swap_folder;

// Each byte is k*7+3 wrapped to a char. Because 7 is odd, every run of 256 bytes holds each value
// once (k=0 gives 3, k=37 gives 262-256=6), so a shifted or stale read shows up.
std::string pattern_bytes(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t k = 0; k < n; ++k) s[k] = static_cast<char>(k * 7 + 3);
    return s;
}

// what @ where | why of the runtime error the call throws, or "no error".
template <class F>
std::string runtime_error_of(F&& call) {
    // Only _brxerror_runtime is caught here; any other exception leaves the test as a failure.
    try {
        call();
    } catch (const _brxerror_runtime& e) {
        return std::string(e.what()) + " @ " + e.where() + " | " + e.why();
    }
    return "no error";
}

// Whether text is prefix, a decimal number, then suffix.
bool numbered(const std::string& text, const std::string& prefix, const std::string& suffix) {
    // At least one digit is required. "swap-.tmp" fails the length check, while "swap-12.tmp"
    // passes with prefix "swap-", suffix ".tmp" and digits "12".
    if (text.size() <= prefix.size() + suffix.size()) return false;
    if (text.compare(0, prefix.size(), prefix) != 0) return false;
    if (text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
    const std::string digits = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
    return digits.find_first_not_of("0123456789") == std::string::npos;
}

using vov_test::read_file;

class Swap : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.path().empty());
        // TempWinsOverTmp expects the first swap in this folder while TMP names another one, which
        // holds only if this call sets TEMP.
        use_swap_folder(folder.path());
    }
    TempFolder folder;
};

TEST_F(Swap, LeavesNoNameBehindAndKeepsThePrivateFileOpen) {
    const std::string data = pattern_bytes(100000);
    {
        _swap stored(data.data(), data.size());
        // The folder is already empty while the swap lives, so the file survives only through its
        // descriptor.
        EXPECT_TRUE(folder.entries().empty());
        const auto held = open_deleted_swap_files(folder.path());
        ASSERT_EQ(held.size(), 1u);
        EXPECT_TRUE(numbered(held[0], folder.path() + "/swap-", ".tmp (deleted)")) << held[0];
        // Only this process's owner may read it.
        for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            // Finds the descriptor that points at the held file, then checks that its mode is 0600
            // and its size is the full 100000 bytes.
            if (std::filesystem::read_symlink(e.path(), ec).string() != held[0]) continue;
            struct stat st {};
            ASSERT_EQ(stat(e.path().c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
            EXPECT_EQ(std::size_t(st.st_size), data.size());
        }
    }
    // Destroying stored closes the descriptor, so nothing of the file is left.
    EXPECT_TRUE(open_deleted_swap_files(folder.path()).empty());
}

TEST_F(Swap, RestoresWholeBlocksAndPrefixesRepeatedly) {
    // The sizes cover an empty block, a single byte, one 4096-byte page and 1 MiB.
    for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(4096), std::size_t(1) << 20}) {
        SCOPED_TRACE(size);
        const std::string data = pattern_bytes(size);
        _swap stored(data.data(), data.size());
        for (int pass = 0; pass < 2; ++pass) {
            // The buffer is prefilled with 0xEE, so any byte restore leaves untouched would differ
            // from data. The two passes show that each restore reads from the start.
            std::string back(size, '\xEE');
            stored.restore(back.data(), back.size());
            EXPECT_EQ(back, data);
        }
        // A shorter read returns the first half. Sizes 0 and 1 have no non-empty half, so they are
        // skipped.
        if (size > 1) {
            std::string prefix(size / 2, '\xEE');
            stored.restore(prefix.data(), prefix.size());
            EXPECT_EQ(prefix, data.substr(0, size / 2));
        }
    }
}

TEST_F(Swap, RestoringMoreThanWasWrittenFails) {
    const std::string data = pattern_bytes(64);
    _swap stored(data.data(), data.size());
    std::string back(65, '\0');
    EXPECT_EQ(runtime_error_of([&] { stored.restore(back.data(), back.size()); }),
              "Unable to read temporary file @ zuzivu/vivirovar/utils/swap, 443 | The possible "
              "reason is developer error, please contact software authors");
    // The block is still there.
    std::string again(64, '\0');
    // The failed 65-byte read leaves the swap usable, and all 64 bytes still come back.
    stored.restore(again.data(), again.size());
    EXPECT_EQ(again, data);
}

TEST_F(Swap, TempWinsOverTmp) {
    TempFolder other;
    // TEMP still names folder, so the first swap must go there even though TMP is set.
    setenv("TMP", other.path().c_str(), 1);
    const std::string data = pattern_bytes(10);
    {
        _swap first(data.data(), data.size());
        EXPECT_EQ(open_deleted_swap_files(folder.path()).size(), 1u);
        EXPECT_TRUE(open_deleted_swap_files(other.path()).empty());
    }
    unsetenv("TEMP");
    _swap second(data.data(), data.size());
    EXPECT_TRUE(open_deleted_swap_files(folder.path()).empty());
    EXPECT_EQ(open_deleted_swap_files(other.path()).size(), 1u);
}

TEST_F(Swap, UnusableFolderFailsAtOnce) {
    const std::string file = folder.path() + "/plain-file";
    std::ofstream(file) << "x";
    struct Case {
        const char* name;
        std::string dir;
        std::string reason;
    };
    const Case cases[] = {
        {"missing folder", folder.path() + "/missing", "No such file or directory"},
        {"a file, not a folder", file, "Not a directory"},
        {"read-only file system", "/proc", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // For each case, TEMP overrides the fixture's folder.
        setenv("TEMP", c.dir.c_str(), 1);
        const std::string data = pattern_bytes(10);
        const std::string got = runtime_error_of([&] { _swap s(data.data(), data.size()); });
        const std::string head = "Unable to create temporary file '" + c.dir + "/swap-";
        const std::string tail = ".tmp' @ zuzivu/vivirovar/utils/swap, 380 | ";
        // The message is split where the fixed tail starts. The part before must be head, a number
        // and tail, and some reason must follow.
        const std::size_t bar = got.find(tail);
        ASSERT_NE(bar, std::string::npos) << got;
        EXPECT_TRUE(numbered(got.substr(0, bar + tail.size()), head, tail)) << got;
        EXPECT_GT(got.size(), bar + tail.size()) << "no reason given";
        // /proc has no fixed reason text, so only the presence of a reason is checked.
        if (!c.reason.empty()) {
            EXPECT_NE(got.find(c.reason), std::string::npos) << got;
        }
    }
}

TEST_F(Swap, DiskFullIsReportedAndLeavesNothing) {
    // A file-size limit makes the write fail as a full disk would.
    struct sigaction ignore {}, old {};
    ignore.sa_handler = SIG_IGN;
    // SIGXFSZ is ignored so that going past the size limit makes write fail with an error instead
    // of ending the process.
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &old), 0);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit drops, to 4096 bytes, far below the 100000-byte block. The hard limit
    // stays as it was, so setrlimit can restore the saved value afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    const std::string data = pattern_bytes(100000);
    const std::string got = runtime_error_of([&] { _swap s(data.data(), data.size()); });

    // The limit and handler are restored before any check, so a failed expectation cannot leave
    // the process limited.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &old, nullptr);
    EXPECT_EQ(got,
              "Unable to write temporary file @ zuzivu/vivirovar/utils/swap, 413 | The possible "
              "reason is unsufficient hard disk space, try to wipe out unusable files from disk");
    EXPECT_TRUE(folder.entries().empty());
    EXPECT_TRUE(open_deleted_swap_files(folder.path()).empty());
}

// These run in processes of their own, so the file numbers start at 1.

TEST(SwapEnv, ExistingNamesAreSkippedAndLeftIntact) {
    TempFolder folder;
    use_swap_folder(folder.path());
    const std::string mine = folder.path() + "/swap-1.tmp";
    std::ofstream(mine) << "someone else's data";
    // A planted link must not lead the swap file anywhere.
    TempFolder elsewhere;
    const std::string victim = elsewhere.path() + "/victim";
    std::ofstream(victim) << "precious";
    // swap-1.tmp is a file and swap-2.tmp is a link to victim. The swap must skip both, landing on
    // swap-3.tmp, and change neither the file nor the link target.
    std::filesystem::create_symlink(victim, folder.path() + "/swap-2.tmp");

    const std::string data = pattern_bytes(1000);
    _swap stored(data.data(), data.size());

    EXPECT_EQ(read_file(mine), "someone else's data");
    EXPECT_EQ(read_file(victim), "precious");
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path() + "/swap-2.tmp"));
    const auto held = open_deleted_swap_files(folder.path());
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0], folder.path() + "/swap-3.tmp (deleted)");
    std::string back(1000, '\0');
    stored.restore(back.data(), back.size());
    EXPECT_EQ(back, data);
}

TEST(SwapEnv, GivesUpWhenEveryNameIsTaken) {
    TempFolder folder;
    use_swap_folder(folder.path());
    // Names 1 to 1000 are all taken, each file holding its own number.
    for (int k = 1; k <= 1000; ++k)
        std::ofstream(folder.path() + "/swap-" + std::to_string(k) + ".tmp") << k;
    const std::string data = pattern_bytes(10);
    const std::string got = runtime_error_of([&] { _swap s(data.data(), data.size()); });
    EXPECT_EQ(got, "Unable to create temporary file in '" + folder.path() +
                       "' @ zuzivu/vivirovar/utils/swap, 392 | 1000 file names in a row are "
                       "already taken");
    EXPECT_EQ(read_file(folder.path() + "/swap-1000.tmp"), "1000");
    // The next name is free again.
    _swap next(data.data(), data.size());
    // The failed call moved past the 1000 names it tried, so the next swap gets 1001.
    EXPECT_EQ(open_deleted_swap_files(folder.path()),
              std::vector<std::string>{folder.path() + "/swap-1001.tmp (deleted)"});
}

TEST(SwapEnv, DefaultFolderIsVarTmp) {
    unsetenv("TEMP");
    unsetenv("TMP");
    const std::string data = pattern_bytes(10);
    _swap stored(data.data(), data.size());
    const auto held = open_deleted_swap_files("/var/tmp");
    ASSERT_EQ(held.size(), 1u);
    // Another process may hold the first names; ours is the first free one.
    EXPECT_TRUE(numbered(held[0], "/var/tmp/swap-", ".tmp (deleted)")) << held[0];
    // Dropping the 10-character " (deleted)" suffix gives the file's path, which must no longer
    // exist.
    EXPECT_FALSE(std::filesystem::exists(held[0].substr(0, held[0].size() - 10)));
}

}  // namespace
