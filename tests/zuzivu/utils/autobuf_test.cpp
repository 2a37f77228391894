/*
 * Exercises _autobuf and _copyable_autobuf, buffers of a count of elements that can be paged out
 * to a nameless swap file and read back, and _block_pool, the single pool that keeps released
 * large blocks for reuse up to a limit. The Autobuf fixture points swap files at a fresh temporary
 * folder before each test; BlockPool also saves the pool limit and trims the pool around each
 * test, so kept bytes start at zero. Contents are checked through a byte pattern any element type
 * can hold, and swap files both as folder entries and as deleted files this process still holds
 * open.
 */
#include "zuzivu/utils/autobuf.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cinttypes>
#include <climits>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <cstdint>
#include <filesystem>
#include <new>
#include <string>
#include <thread>
#include <vector>
#include <atomic>

#include <gtest/gtest.h>

#include "support/buffer_making.h"
#include "support/temp_folder.h"
#include "vivirovar/utils/block_passes.h"
#include "vivirovar/zorerror.h"

namespace {

using vov::utils::_autobuf;
using vov::utils::_copyable_autobuf;
using vov_test::open_deleted_swap_files;
using vov_test::TempFolder;

// A 12-byte element, so byte sizes are not powers of two.
struct Triple {
    float d, e, f;
};

struct Huge {
    // 2^33 bytes per element: INT_MAX of them come to about 2^64 bytes, more than any 64-bit size
    // can hold.
    char bytes[std::size_t(1) << 33];
};

class Autobuf : public testing::Test {
protected:
    void SetUp() override {
        // Stops the test when the temporary folder could not be made, before any swap file is
        // directed there.
        ASSERT_FALSE(folder.path().empty());
        vov_test::use_swap_folder(folder.path());
    }
    TempFolder folder;
};

template <class T>
void fill(_autobuf<T>& buf, int seed) {
    // Writes raw bytes, byte k = k × 31 + seed modulo 256, so any element type and size can be
    // filled and checked; the seed tells buffers apart.
    auto* bytes = reinterpret_cast<unsigned char*>(buf.data());
    for (std::size_t k = 0; k < std::size_t(buf.size()) * sizeof(T); ++k)
        bytes[k] = static_cast<unsigned char>(k * 31 + seed);
}

template <class T>
bool holds(const _autobuf<T>& buf, int seed) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(buf.data());
    for (std::size_t k = 0; k < std::size_t(buf.size()) * sizeof(T); ++k)
        if (bytes[k] != static_cast<unsigned char>(k * 31 + seed)) return false;
    return true;
}

template <class T>
void round_trip(int count) {
    SCOPED_TRACE(testing::Message() << sizeof(T) << "-byte elements x " << count);
    _autobuf<T> buf(count);
    EXPECT_EQ(buf.size(), count);
    ASSERT_NE(buf.data(), nullptr);  // even for 0 elements
    fill(buf, count);
    EXPECT_TRUE(buf.is_loaded());

    buf.swap_out();
    EXPECT_FALSE(buf.is_loaded());
    EXPECT_EQ(buf.data(), nullptr);
    EXPECT_EQ(buf.size(), count);
    buf.swap_out();  // already out: nothing happens
    EXPECT_FALSE(buf.is_loaded());

    buf.swap_in();
    EXPECT_TRUE(buf.is_loaded());
    ASSERT_NE(buf.data(), nullptr);
    EXPECT_TRUE(holds(buf, count));
    // A second swap_in must neither reload nor move the data.
    const T* before = buf.data();
    buf.swap_in();  // already in: nothing happens
    EXPECT_EQ(buf.data(), before);
}

TEST_F(Autobuf, PagesOutAndBackForEverySize) {
    // Counts from 0 to 2^20, each with 1-, 4- and 12-byte elements.
    for (int count : {0, 1, 3, 1000, 1 << 20}) {
        round_trip<unsigned char>(count);
        round_trip<float>(count);
        round_trip<Triple>(count);
    }
    // Once every buffer is gone, no file is left in the folder and none is still held open after
    // deletion.
    EXPECT_TRUE(folder.entries().empty());
    EXPECT_TRUE(open_deleted_swap_files(folder.path()).empty());
}

TEST_F(Autobuf, PagedOutBufferHoldsOneFileUntilReleased) {
    _autobuf<float> buf(5000);
    fill(buf, 1);
    buf.swap_out();
    // The file was deleted as soon as it was made: it is held open but has no folder entry.
    EXPECT_EQ(open_deleted_swap_files(folder.path()).size(), 1u);
    EXPECT_TRUE(folder.entries().empty());
    // _release closes the file and leaves an empty, loaded buffer.
    buf._release();
    EXPECT_TRUE(open_deleted_swap_files(folder.path()).empty());
    EXPECT_EQ(buf.size(), 0);
    EXPECT_TRUE(buf.is_loaded());

    {
        // Destroying a paged-out buffer closes its file as well.
        _autobuf<float> dropped(100);
        dropped.swap_out();
    }
    EXPECT_TRUE(open_deleted_swap_files(folder.path()).empty());
}

TEST_F(Autobuf, RefusesNegativeAndOversizedCounts) {
    struct Case {
        const char* name;
        std::int64_t count;
    };
    // Counts are taken as std::int64_t and checked before any narrowing: 2^32 would wrap to 0 and
    // 2^32 + 1 to 1 in 32 bits, and both must still throw std::bad_alloc.
    const Case cases[] = {
        {"-1", -1},
        {"INT_MIN", INT_MIN},
        {"INT_MAX + 1", std::int64_t(INT_MAX) + 1},
        {"2^32 (wraps to 0 in 32 bits)", std::int64_t(1) << 32},
        {"2^32 + 1 (wraps to 1 in 32 bits)", (std::int64_t(1) << 32) + 1},
        {"INT64_MIN", INT64_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(_autobuf<float>{c.count}, std::bad_alloc);
        EXPECT_THROW(_copyable_autobuf<int>{c.count}, std::bad_alloc);
    }
    // A count that fits an int but whose byte size does not fit memory.
    EXPECT_THROW(_autobuf<Huge>{INT_MAX}, std::bad_alloc);
    // A size_t that does not fit is refused too, not truncated.
    EXPECT_THROW(_autobuf<float>(std::int64_t(std::size_t(-1))), std::bad_alloc);
}

TEST_F(Autobuf, FailedPageInKeepsTheBufferPagedOut) {
    _autobuf<float> buf(1000);
    fill(buf, 5);
    buf.swap_out();
    // Cut the nameless file short behind the buffer's back.
    const auto held = open_deleted_swap_files(folder.path());
    ASSERT_EQ(held.size(), 1u);
    // The /proc/self/fd links name the deleted file, so truncating through the link shortens the
    // file the buffer holds; 10 bytes is far below the 4000 it wrote.
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (std::filesystem::read_symlink(e.path(), ec).string() == held[0]) {
            ASSERT_EQ(truncate(e.path().c_str(), 10), 0);
        }
    }
    try {
        buf.swap_in();
        ADD_FAILURE() << "a short swap file was read back";
    } catch (const vov::_brxerror_runtime& e) {
        EXPECT_STREQ(e.what(), "Unable to read temporary file");
        EXPECT_STREQ(e.where(), "zuzivu/vivirovar/utils/swap, 443");
    }
    // A failed read leaves the buffer paged out with its count, data() still null.
    EXPECT_FALSE(buf.is_loaded());
    EXPECT_EQ(buf.data(), nullptr);
    EXPECT_EQ(buf.size(), 1000);
}

TEST_F(Autobuf, CopiesAreDeepAndNeedALoadedSource) {
    _copyable_autobuf<float> original(64);
    fill(original, 9);
    _copyable_autobuf<float> copy(original);
    EXPECT_EQ(copy.size(), 64);
    EXPECT_NE(copy.data(), original.data());
    EXPECT_TRUE(holds(copy, 9));
    copy[0] = -1.f;
    EXPECT_TRUE(holds(original, 9));

    _copyable_autobuf<float> assigned(3);
    assigned = original;
    EXPECT_EQ(assigned.size(), 64);
    EXPECT_TRUE(holds(assigned, 9));

    original.swap_out();
    // Both the copy constructor and copy assignment are tried against the paged-out source.
    for (int form = 0; form < 2; ++form) {
        SCOPED_TRACE(form == 0 ? "construction" : "assignment");
        try {
            if (form == 0) {
                _copyable_autobuf<float> bad(original);
            } else {
                assigned = original;
            }
            ADD_FAILURE() << "a paged-out buffer was copied";
        } catch (const vov::_brxerror_logic& e) {
            EXPECT_STREQ(e.what(), "Assertion 'cab.is_loaded()'");
            EXPECT_STREQ(e.why(), "");
            EXPECT_STREQ(e.where(), "zuzivu/zuzivu/utils/autobuf, 73");
        }
    }
    // The failed assignment left its target as it was.
    EXPECT_EQ(assigned.size(), 64);
    EXPECT_TRUE(holds(assigned, 9));
}

TEST_F(Autobuf, MovesHandOverContentsAndFile) {
    _autobuf<short> a(10);
    fill(a, 2);
    a.swap_out();
    _autobuf<short> b(std::move(a));
    // The moved-from buffer is left empty and loaded; the swap file goes with the contents to b.
    EXPECT_EQ(a.size(), 0);
    EXPECT_TRUE(a.is_loaded());
    EXPECT_FALSE(b.is_loaded());
    b.swap_in();
    EXPECT_TRUE(holds(b, 2));

    _autobuf<short> c(1);
    // Move assignment replaces the one-element target with all ten elements.
    c = std::move(b);
    EXPECT_EQ(c.size(), 10);
    EXPECT_TRUE(holds(c, 2));
}

}  // namespace

namespace {

// The VmFlags line of the mapping of /proc/self/smaps that holds address.
std::string mapping_flags(const void* address) {
    // Scans the smaps text: a header line opens each mapping with lo-hi before the first space,
    // and the field lines after it belong to that mapping.
    std::ifstream smaps("/proc/self/smaps");
    const auto target = reinterpret_cast<std::uintptr_t>(address);
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t lo = 0, hi = 0;
        if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR, &lo, &hi) == 2 &&
            line.find(' ') > line.find('-')) {
            inside = lo <= target && target < hi;
            continue;
        }
        // Returns the flags line of the mapping holding address, or an empty string when none
        // holds it.
        if (inside && line.rfind("VmFlags:", 0) == 0) return line;
    }
    return {};
}

bool kernel_offers_huge_pages() {
    std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string text;
    std::getline(mode, text);
    // The selected mode is shown in brackets; a missing file reads as empty and counts as no huge
    // pages.
    return !text.empty() && text.find("[never]") == std::string::npos;
}

TEST_F(Autobuf, ZeroedBuffersStartAtZero) {
    // Every size class, each made after a buffer of its size was filled and
    // released, so that memory a pool or malloc hands back again is dirty.
    using vov::utils::G_HUGE_PAGE_BYTES;
    using vov::utils::G_REUSED_BYTES;
    struct Case {
        const char* name;
        int count;  // floats
    };
    // Counts sit on both sides of G_REUSED_BYTES and G_HUGE_PAGE_BYTES.
    const Case kCases[] = {
        {"none", 0},
        {"one", 1},
        {"small", 1000},
        {"just below the pool", int(G_REUSED_BYTES / 4) - 1},
        {"smallest pooled", int(G_REUSED_BYTES / 4)},
        {"on ordinary pages, odd size", 100'003},
        {"just below huge pages", int(G_HUGE_PAGE_BYTES / 4) - 1},
        {"huge pages", int(G_HUGE_PAGE_BYTES / 4)},
        {"cleared on the pool when reused", 16 << 20},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        {
            _autobuf<float> dirty(c.count, vov::utils::_zeroed{});
            // At least one float is written, relying on a 0-element buffer owning one.
            std::fill_n(dirty.data(), std::max(c.count, 1), 7.f);
        }
        _autobuf<float> buf(c.count, vov::utils::_zeroed{});
        EXPECT_EQ(buf.size(), c.count);
        const float* begin = buf.data();
        const float* end = begin + std::max(c.count, 1);
        // The search covers that one float too when the count is 0.
        const float* nonzero = std::find_if(begin, end, [](float v) { return v != 0.f; });
        EXPECT_EQ(nonzero, end) << "element " << nonzero - begin;
    }
    // Elements with a constructor of their own.
    struct Tagged {
        int tag = 5;
    };
    _autobuf<Tagged> tagged(3, vov::utils::_zeroed{});
    // _zeroed does not skip the element's own default initialiser: tag stays 5, not 0.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(tagged[i].tag, 5);
}

TEST_F(Autobuf, LargeBuffersAskForHugePages) {
    // 64 MiB of floats: advised, and still an ordinary buffer.
    const int count = 16 << 20;
    _copyable_autobuf<float> plane(count);
    for (int i = 0; i < count; ++i) plane[i] = float(i & 0xffff);
    if (kernel_offers_huge_pages()) {
        const std::string flags = mapping_flags(plane.data() + count / 2);
        // " hg" in VmFlags marks memory advised for transparent huge pages.
        EXPECT_NE(flags.find(" hg"), std::string::npos) << flags;
    }
    // The copy is made before paging out and must keep its values independently of the swapped
    // plane.
    _copyable_autobuf<float> copy = plane;
    plane.swap_out();
    plane.swap_in();
    for (int i = 0; i < count; i += 4093) {
        ASSERT_EQ(plane[i], float(i & 0xffff)) << i;
        ASSERT_EQ(copy[i], float(i & 0xffff)) << i;
    }
    if (kernel_offers_huge_pages()) {
        // Memory read back from the swap file is fresh and advised again.
        const std::string flags = mapping_flags(plane.data() + count / 2);
        EXPECT_NE(flags.find(" hg"), std::string::npos) << flags;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// The block pool behind large buffers

using vov::utils::_block_pool;
using vov::utils::G_POOL_ALIGNMENT;

// Limits the pool for one test and empties it before and after.
class BlockPool : public Autobuf {
protected:
    void SetUp() override {
        Autobuf::SetUp();
        // The limit in force before the test is put back in TearDown.
        m_limit = pool().limit();
        pool().trim();
    }
    void TearDown() override {
        pool().set_limit(m_limit);
        pool().trim();
    }
    static _block_pool& pool() { return _block_pool::instance(); }

private:
    std::size_t m_limit = 0;
};

TEST_F(BlockPool, LargeBuffersStartOnBoundariesAndAreReused) {
    pool().set_limit(std::size_t(256) << 20);
    using vov_test::_made;
    struct Case {
        const char* name;
        std::int64_t floats;
        _made made;
        bool pooled;
        bool aligned;  // on a 2 MiB boundary
    };
    // 2 MiB is 524 288 floats; smallest is the float count of G_REUSED_BYTES, the least size the
    // cases expect pooled.
    const std::int64_t two_mib = (std::int64_t(2) << 20) / 4;
    const std::int64_t smallest = std::int64_t(vov::utils::G_REUSED_BYTES) / 4;
    // As the cases expect, plainly made buffers are pooled only from 2 MiB, while overwritten and
    // zeroed ones are pooled from G_REUSED_BYTES; only blocks of 2 MiB or more must start on a
    // G_POOL_ALIGNMENT boundary.
    const Case kCases[] = {
        {"just below 2 MiB", two_mib - 1, _made::PLAIN, false, false},
        {"2 MiB", two_mib, _made::PLAIN, true, true},
        {"odd size", 9'000'001, _made::PLAIN, true, true},
        {"overwritten, just below the pool", smallest - 1, _made::OVERWRITTEN, false, false},
        {"overwritten, smallest pooled", smallest, _made::OVERWRITTEN, true, false},
        {"overwritten, just below 2 MiB", two_mib - 1, _made::OVERWRITTEN, true, false},
        {"overwritten, 2 MiB", two_mib, _made::OVERWRITTEN, true, true},
        {"zeroed, just below the pool", smallest - 1, _made::ZEROED, false, false},
        {"zeroed, smallest pooled", smallest, _made::ZEROED, true, false},
        {"zeroed, just below 2 MiB", two_mib - 1, _made::ZEROED, true, false},
        {"zeroed, 2 MiB", two_mib, _made::ZEROED, true, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto made = [&c] { return vov_test::made_buffer(c.floats, c.made); };
        const void* first = nullptr;
        {
            _autobuf<float> buf = made();
            first = buf.data();
            // The last element is marked so the next buffer can show whether it got the same block
            // uncleared.
            buf[c.floats - 1] = 3.f;
            if (c.aligned) {
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % G_POOL_ALIGNMENT, 0u);
            }
        }
        const std::uint64_t reused = pool().reused();
        _autobuf<float> again = made();
        if (c.pooled) {
            // A pooled block comes back at the same address and adds one to reused().
            EXPECT_EQ(again.data(), first);
            EXPECT_EQ(pool().reused(), reused + 1);
            // What the earlier buffer left is still there, unless cleared.
            EXPECT_EQ(again[c.floats - 1], c.made == _made::ZEROED ? 0.f : 3.f);
        } else {
            EXPECT_EQ(pool().reused(), reused);
        }
        // A reused block asked for zeroed is zero again.
        again[c.floats - 1] = 7.f;
        // Releasing again first gives its block back, so the zeroed buffer below can receive that
        // same dirty block and must clear it.
        again = _autobuf<float>();
        _autobuf<float> zeroed(c.floats, vov::utils::_zeroed{});
        EXPECT_EQ(zeroed[0], 0.f);
        EXPECT_EQ(zeroed[c.floats - 1], 0.f);
        EXPECT_EQ(zeroed[c.floats / 2], 0.f);
    }
}

// The share of the pages of [data, data + bytes) that are in memory.
double resident_share(const void* data, std::size_t bytes) {
    const auto page = std::size_t(sysconf(_SC_PAGESIZE));
    // The start is rounded down to a page boundary and the span extended to cover the last byte;
    // mincore sets bit 0 of a page's entry when it is resident, and -1 is returned if mincore
    // fails.
    const auto at = reinterpret_cast<std::uintptr_t>(data) & ~(page - 1);
    const std::size_t span = reinterpret_cast<std::uintptr_t>(data) + bytes - at;
    std::vector<unsigned char> in((span + page - 1) / page);
    if (mincore(reinterpret_cast<void*>(at), span, in.data()) != 0) return -1.0;
    return double(std::count_if(in.begin(), in.end(), [](unsigned char v) { return v & 1; })) /
           double(in.size());
}

// Whether the kernel faults in pages on request (Linux 5.14 on).
bool kernel_populates() {
#ifdef MADV_POPULATE_WRITE
    const auto page = std::size_t(sysconf(_SC_PAGESIZE));
    void* probe = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (probe == MAP_FAILED) return false;
    // The probe page is unmapped either way; only whether the advice succeeded matters.
    const bool done = madvise(probe, page, MADV_POPULATE_WRITE) == 0;
    munmap(probe, page);
    return done;
#else
    return false;
#endif
}

// A large new block is in memory when handed out, and zero, so that the
// one thread that may fill it takes no page faults.
TEST_F(BlockPool, LargeFreshBlocksComeFaultedIn) {
    if (!kernel_populates())
        GTEST_SKIP() << "the kernel does not fault in pages on request (MADV_POPULATE_WRITE)";
    pool().set_limit(0);  // nothing kept: every block is a new mapping
    // Just above G_PARALLEL_BLOCK_BYTES, by 12 345 floats.
    const std::int64_t floats = std::int64_t(vov::utils::G_PARALLEL_BLOCK_BYTES) / 4 + 12345;
    _autobuf<float> plane(floats);
    // Made without _zeroed, yet every page must be resident and every float counted as 0.
    EXPECT_EQ(resident_share(plane.data(), std::size_t(floats) * 4), 1.0);
    EXPECT_EQ(std::count(plane.begin(), plane.end(), 0.f), floats);
}

TEST_F(BlockPool, KeepsBlocksBelowTwoMebibytesAtTheirOwnSize) {
    pool().set_limit(std::size_t(64) << 20);
    {
        // 300 KiB
        _autobuf<float> plane((std::int64_t(300) << 10) / 4, vov::utils::_overwritten{});
    }
    // The released 300 KiB block is kept at 320 KiB, not at 2 MiB.
    EXPECT_EQ(pool().kept_bytes(), std::size_t(320) << 10);
}

TEST_F(BlockPool, KeepsNoMoreThanItsLimit) {
    const std::int64_t floats = (std::int64_t(6) << 20) / 4;  // 6 MiB each
    pool().set_limit(std::size_t(13) << 20);
    {
        // Three 6 MiB blocks are released together against a 13 MiB limit.
        _autobuf<float> a(floats), b(floats), c(floats);
    }
    // Two blocks fit, the oldest of three went back.
    EXPECT_EQ(pool().kept_bytes(), std::size_t(12) << 20);
    pool().set_limit(std::size_t(7) << 20);
    // Lowering the limit drops kept blocks at once: 7 MiB leaves room for one.
    EXPECT_EQ(pool().kept_bytes(), std::size_t(6) << 20);
    pool().set_limit(0);
    EXPECT_EQ(pool().kept_bytes(), 0u);
    {
        _autobuf<float> d(floats);
    }
    // With a limit of 0 a released block is not kept at all.
    EXPECT_EQ(pool().kept_bytes(), 0u);
}

// Giving back what is kept beyond a figure drops the oldest blocks and
// leaves the bound as it was.
TEST_F(BlockPool, GivesBackTheOldestBeyondAFigure) {
    const std::int64_t floats = (std::int64_t(6) << 20) / 4;  // 6 MiB each
    pool().set_limit(std::size_t(32) << 20);
    const float* newest = nullptr;
    {
        _autobuf<float> newer(floats);
        newest = newer.data();
        const _autobuf<float> older(floats);  // released first, as locals go in reverse
    }
    ASSERT_EQ(pool().kept_bytes(), std::size_t(12) << 20);
    // 12 MiB kept against a 7 MiB figure: one 6 MiB block, the older, goes back.
    pool().give_back_beyond(std::size_t(7) << 20);
    EXPECT_EQ(pool().kept_bytes(), std::size_t(6) << 20);
    EXPECT_EQ(pool().limit(), std::size_t(32) << 20);
    {
        _autobuf<float> again(floats);
        EXPECT_EQ(again.data(), newest) << "the newest block stays kept";
    }
    pool().give_back_beyond(0);
    EXPECT_EQ(pool().kept_bytes(), 0u);
}

TEST_F(BlockPool, PagesOutAndCopiesPooledBuffers) {
    pool().set_limit(std::size_t(64) << 20);
    const int count = 3 << 20;
    _copyable_autobuf<float> plane(count);
    for (int i = 0; i < count; ++i) plane[i] = float(i % 977);
    _copyable_autobuf<float> copy = plane;
    EXPECT_NE(copy.data(), plane.data());
    // Paging out hands the block to the pool, so kept_bytes is above 0.
    plane.swap_out();
    EXPECT_EQ(plane.data(), nullptr);
    EXPECT_GT(pool().kept_bytes(), 0u);
    plane.swap_in();
    for (int i = 0; i < count; i += 997) {
        ASSERT_EQ(plane[i], float(i % 977)) << i;
        ASSERT_EQ(copy[i], float(i % 977)) << i;
    }
}

TEST_F(BlockPool, ManyThreadsShareThePool) {
    pool().set_limit(std::size_t(64) << 20);
    std::vector<std::thread> threads;
    std::atomic<int> bad{0};
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([t, &bad] {
            for (int round = 0; round < 20; ++round) {
                // Sizes cycle through 2, 3 and 4 MiB, each plus t floats, so threads ask for
                // similar sizes and may get blocks others released.
                const std::int64_t floats = (std::int64_t(2 + (t + round) % 3) << 20) / 4 + t;
                _autobuf<float> buf(floats, vov::utils::_zeroed{});
                if (buf[floats - 1] != 0.f || buf[0] != 0.f) ++bad;
                // Filling with t + 1 dirties the block for whichever thread gets it next; zeroing
                // is checked only at the two ends.
                std::fill_n(buf.data(), floats, float(t + 1));
                if (buf[floats / 2] != float(t + 1)) ++bad;
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(bad.load(), 0);
}
