// The library's buffer source: with one installed, the automatic buffers of
// plain types and the colour pipeline's lines take their memory from it,
// the large ones through the block pool, which keeps and reuses the
// source's blocks; each block goes back to the source that gave it.

#include "vivirovar/utils/buffer_source.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "support/buffer_making.h"
#include "support/temp_folder.h"
#include "vivirovar/cmss/cmss_line.h"
#include "vivirovar/utils/autobuf_pool.h"
#include "zuzivu/utils/autobuf.h"

namespace {

using vov::utils::_autobuf;
using vov::utils::_block_pool;
using vov::utils::_buffer_source;
using vov::utils::_copyable_autobuf;

// A source that hands out blocks full of stale bytes, knows which of its
// blocks are alive, and can refuse.
struct CountingSource {
    static inline std::mutex mutex;
    static inline std::map<const void*, std::size_t> live;  // block -> alignment asked
    static inline int given = 0;
    static inline int strangers = 0;  // blocks of others given to release
    static inline bool refusing = false;

    static void* allocate(std::size_t bytes, std::size_t alignment) noexcept {
        if (refusing) return nullptr;
        void* block = std::aligned_alloc(alignment, (bytes + alignment - 1) / alignment * alignment);
        if (!block) return nullptr;
        std::memset(block, 0xAB, bytes);
        const std::lock_guard<std::mutex> hold(mutex);
        live[block] = alignment;
        ++given;
        return block;
    }
    static void release(void* block) noexcept {
        {
            const std::lock_guard<std::mutex> hold(mutex);
            if (live.erase(block) == 0) ++strangers;
        }
        std::free(block);
    }
    static bool gave(const void* block) {
        const std::lock_guard<std::mutex> hold(mutex);
        return live.count(block) != 0;
    }
    static std::size_t alignment_of(const void* block) {
        const std::lock_guard<std::mutex> hold(mutex);
        return live.at(block);
    }
};

constexpr _buffer_source kCounting{&CountingSource::allocate, &CountingSource::release};

class BufferSource : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.path().empty());
        vov_test::use_swap_folder(folder.path());
        CountingSource::live.clear();
        CountingSource::given = 0;
        CountingSource::strangers = 0;
        CountingSource::refusing = false;
        vov::utils::set_buffer_source(&kCounting);
    }
    void TearDown() override {
        vov::utils::set_buffer_source(nullptr);
        _block_pool::instance().trim();
        EXPECT_TRUE(CountingSource::live.empty()) << "blocks not given back";
        EXPECT_EQ(CountingSource::strangers, 0) << "blocks of others given back";
    }
    vov_test::TempFolder folder;
};

TEST_F(BufferSource, PlainBuffersOfEverySizeComeFromIt) {
    using vov_test::_made;
    struct Case {
        const char* name;
        std::int64_t floats;
        _made made;
        std::size_t alignment;
        bool pooled;
    };
    const std::int64_t two_mib = std::int64_t(vov::utils::G_HUGE_PAGE_BYTES) / 4;
    const std::int64_t reused = std::int64_t(vov::utils::G_REUSED_BYTES) / 4;
    const std::size_t plain = alignof(std::max_align_t);
    const std::size_t large = vov::utils::G_SOURCE_LARGE_ALIGNMENT;
    const Case kCases[] = {
        {"no elements", 0, _made::PLAIN, plain, false},
        {"a row", 3000, _made::PLAIN, plain, false},
        {"a plane", two_mib + 5, _made::PLAIN, large, true},
        {"overwritten, the pool's size", reused, _made::OVERWRITTEN, plain, true},
        {"zeroed row", 3000, _made::ZEROED, plain, false},
        {"zeroed plane", two_mib + 5, _made::ZEROED, large, true},
    };
    _block_pool& pool = _block_pool::instance();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto made = [&c] { return vov_test::made_buffer(c.floats, c.made); };
        const float* first = nullptr;
        for (int turn = 0; turn < 2; ++turn) {
            const std::uint64_t pool_reused = pool.reused();
            _autobuf<float> buf = made();
            ASSERT_TRUE(CountingSource::gave(buf.data()));
            EXPECT_EQ(CountingSource::alignment_of(buf.data()), c.alignment);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buf.data()) % c.alignment, 0u);
            // The pool takes the source's block back and hands it out again.
            if (turn == 1 && c.pooled) {
                EXPECT_EQ(buf.data(), first);
                EXPECT_EQ(pool.reused(), pool_reused + 1);
            }
            // Zeroed, whether the block is new or used.
            if (c.made == _made::ZEROED) {
                for (const std::int64_t i : {std::int64_t(0), c.floats / 2, c.floats - 1}) {
                    EXPECT_EQ(buf[i], 0.f) << i;
                }
            }
            buf[std::max<std::int64_t>(c.floats - 1, 0)] = 1.f;
            first = buf.data();
        }
        EXPECT_EQ(CountingSource::live.size(), c.pooled ? 1u : 0u);
        pool.trim();
        EXPECT_TRUE(CountingSource::live.empty());
    }
}

TEST_F(BufferSource, CopiesAndPagedInBuffersComeFromItToo) {
    _copyable_autobuf<int> buf(5000);
    for (int i = 0; i < buf.size(); ++i) buf[i] = i;
    const _copyable_autobuf<int> copy(buf);
    EXPECT_TRUE(CountingSource::gave(copy.data()));
    EXPECT_EQ(copy[4999], 4999);
    buf.swap_out();
    EXPECT_FALSE(CountingSource::gave(buf.data()));
    buf.swap_in();
    EXPECT_TRUE(CountingSource::gave(buf.data()));
    EXPECT_EQ(buf[4999], 4999);
    EXPECT_EQ(CountingSource::live.size(), 2u);
}

// Arrays of other types are made with new[], which a program replaces
// with the rest of its allocation.
TEST_F(BufferSource, ArraysOfOtherTypesAreLeftToNew) {
    const _autobuf<std::string> names(4);
    EXPECT_FALSE(CountingSource::gave(names.data()));
    EXPECT_EQ(CountingSource::given, 0);
}

TEST_F(BufferSource, BlocksGoBackWhereTheyCameFrom) {
    _autobuf<float> from_source(1000);
    vov::utils::set_buffer_source(nullptr);
    _autobuf<float> from_malloc(1000);
    EXPECT_FALSE(CountingSource::gave(from_malloc.data()));
    vov::utils::set_buffer_source(&kCounting);
    // The source takes back its own block, also after it was replaced, and
    // never one it did not give.
    vov::utils::set_buffer_source(nullptr);
    from_source = _autobuf<float>();
    EXPECT_TRUE(CountingSource::live.empty());
    vov::utils::set_buffer_source(&kCounting);
    from_malloc = _autobuf<float>();
}

TEST_F(BufferSource, ARefusingSourceIsOutOfMemory) {
    CountingSource::refusing = true;
    EXPECT_THROW(_autobuf<float>(100), std::bad_alloc);
    EXPECT_THROW(_autobuf<float>(std::int64_t(1) << 22, vov::utils::_zeroed{}), std::bad_alloc);
    EXPECT_THROW(vov::cmss::_cmss_line(64), std::bad_alloc);
}

TEST_F(BufferSource, ColourPipelineLinesComeFromIt) {
    {
        vov::cmss::_cmss_line line(300);
        EXPECT_EQ(CountingSource::live.size(), 1u);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(line.data()) % 16, 0u);
        // A new line holds 0 in every channel, whatever the block held.
        EXPECT_EQ(line.pixel(0)[0], 0.f);
        EXPECT_EQ(line.pixel(299)[vov::cmss::_cmss_line::CHANNELS - 1], 0.f);
    }
    EXPECT_TRUE(CountingSource::live.empty());
}

}  // namespace
