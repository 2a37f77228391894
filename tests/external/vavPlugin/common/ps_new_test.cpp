// The plug-in's tagged blocks: the fallback from the heap to the host's
// block allocator and then to host handles, alignment, size 0 and sizes
// that overflow with their header; and the suite holders.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "PIUSuites.h"
#include "ps_new.h"

namespace {

using namespace vov::velmora;

// A heap, a block allocator and handles that count what is live and can be
// exhausted.
struct FakeHost {
    // Flags that make each source fail on request.
    bool heap_exhausted = false;
    bool blocks_exhausted = false;
    bool handles_exhausted = false;
    // Makes each handle report one byte less than it was asked for.
    bool handle_size_lies = false;
    // The live blocks of each source. live() sums them, so a block released to the wrong source or
    // never released shows up.
    std::set<void*> heap, blocks;
    std::map<Handle, std::vector<char>> handles;
    std::vector<std::string> suite_calls;

    // The callbacks are plain functions with no context argument, so they reach the test's host
    // through this pointer. Only one FakeHost may exist at a time.
    static FakeHost* current;

    static void* heap_allocate(std::size_t n) {
        if (current->heap_exhausted) return nullptr;
        void* p = std::malloc(n);
        current->heap.insert(p);
        return p;
    }
    static void heap_release(void* p) {
        // A block released to the wrong source fails the test here.
        EXPECT_EQ(current->heap.erase(p), 1u) << "not a heap block";
        std::free(p);
    }
    static SPErr allocate_block(size_t n, void** p) {
        // Returns -1 when exhausted and leaves *p untouched.
        if (current->blocks_exhausted) return -1;
        *p = std::malloc(n);
        current->blocks.insert(*p);
        return 0;
    }
    static SPErr free_block(void* p) {
        EXPECT_EQ(current->blocks.erase(p), 1u) << "not a host block";
        std::free(p);
        return 0;
    }
    static SPErr acquire(const char* name, int32, const void** suite) {
        current->suite_calls.push_back(std::string("acquire ") + name);
        *suite = nullptr;
        // Always refuses with this code and a null suite, so no suite is ever acquired.
        return 0x21213131;
    }
    static SPErr release(const char* name, int32) {
        current->suite_calls.push_back(std::string("release ") + name);
        return 0;
    }
    static Handle new_handle(int32 n) {
        if (current->handles_exhausted) return nullptr;
        // A fresh one-byte allocation gives each handle a unique key, and its bytes live in the
        // map.
        auto* key = reinterpret_cast<Handle>(new char);
        current->handles[key].resize(std::size_t(n));
        return key;
    }
    static void dispose_handle(Handle h) {
        EXPECT_EQ(current->handles.erase(h), 1u) << "not a host handle";
        delete reinterpret_cast<char*>(h);
    }
    static int32 handle_size(Handle h) {
        // Looks the handle up with at(), so asking the size of an unknown handle throws.
        return int32(current->handles.at(h).size()) - (current->handle_size_lies ? 1 : 0);
    }
    static char* lock_handle(Handle h, bool) { return current->handles.at(h).data(); }
    static void unlock_handle(Handle) {}

    // The order of the fields is acquire, release, allocate and free, matching the four static
    // functions.
    SPBasicSuite basic{&acquire, &release, &allocate_block, &free_block};
    HandleProcs procs{};

    FakeHost() {
        current = this;
        procs.newProc = &new_handle;
        procs.disposeProc = &dispose_handle;
        procs.getSizeProc = &handle_size;
        procs.lockProc = &lock_handle;
        procs.unlockProc = &unlock_handle;
    }
    ~FakeHost() { current = nullptr; }

    // Gives the heap functions, the basic suite and the handle procedures, in the order of
    // fallback that kSources and exhaust_before assume.
    _block_sources sources() { return {&heap_allocate, &heap_release, &basic, &procs}; }
    std::size_t live() const { return heap.size() + blocks.size() + handles.size(); }
};
FakeHost* FakeHost::current = nullptr;

enum class Source { heap, block, handle };

struct SourceCase {
    const char* name;
    Source source;
    std::uint32_t tag;
};

const SourceCase kSources[] = {
    {"heap", Source::heap, kHeapTag},
    {"host block", Source::block, kHostBlockTag},
    {"host handle", Source::handle, kHostHandleTag},
};

// Exhausts only the sources ahead of the chosen one: nothing for the heap, the heap for a host
// block, and the heap and the blocks for a host handle.
void exhaust_before(FakeHost& host, Source source) {
    host.heap_exhausted = source != Source::heap;
    host.blocks_exhausted = source == Source::handle;
}

// For every source, alignment and size, the pointer must be aligned, tagged with its source and
// released back to that same source, leaving nothing live.
TEST(PluginBlocks, EachSourceGivesAlignedTaggedBlocksAndTakesThemBack) {
    for (const auto& c : kSources) {
        for (std::size_t alignment : {std::size_t(1), std::size_t(8), std::size_t(16),
                                      std::size_t(32), std::size_t(64), std::size_t(4096)}) {
            for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(13),
                                     std::size_t(1000)}) {
                SCOPED_TRACE(std::string(c.name) + " alignment " + std::to_string(alignment) +
                             " size " + std::to_string(size));
                FakeHost host;
                exhaust_before(host, c.source);
                void* p = tagged_allocate(size, alignment, host.sources());
                ASSERT_NE(p, nullptr);
                // Even a requested alignment of 1 or 8 must give a 16-byte boundary.
                const std::size_t needed = std::max<std::size_t>(alignment, 16);
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % needed, 0u);
                EXPECT_EQ(block_tag(p), c.tag);
                // The caller's bytes are usable in full.
                std::memset(p, 0xA5, std::max<std::size_t>(size, 1));
                EXPECT_EQ(host.live(), 1u);
                tagged_release(p, host.sources());
                EXPECT_EQ(host.live(), 0u);
            }
        }
    }
}

// Two size-0 blocks must be distinct, and releasing nullptr must be harmless and free nothing.
TEST(PluginBlocks, SizeZeroGivesUniqueBlocks) {
    FakeHost host;
    void* a = tagged_allocate(0, 16, host.sources());
    void* b = tagged_allocate(0, 16, host.sources());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    tagged_release(a, host.sources());
    tagged_release(b, host.sources());
    tagged_release(nullptr, host.sources());
    EXPECT_EQ(host.live(), 0u);
}

// Each size overflows once the header (16) and the alignment room (alignment - 1) are added. For
// max - 30 at 16 that is 31 more bytes, and for max - 4110 at 4096 it is 4111, each one past the
// maximum.
TEST(PluginBlocks, SizesThatOverflowWithTheirHeaderGiveNoBlock) {
    FakeHost host;
    const std::size_t max = std::numeric_limits<std::size_t>::max();
    struct Case {
        std::size_t size, alignment;
    };
    // The header (16 bytes) and the room for alignment (alignment - 1).
    for (const Case c : {Case{max, 16}, Case{max - 8, 16}, Case{max - 30, 16},
                         Case{max - 4000, 4096}, Case{max - 4110, 4096}}) {
        SCOPED_TRACE(std::to_string(c.size) + " aligned to " + std::to_string(c.alignment));
        EXPECT_EQ(tagged_allocate(c.size, c.alignment, host.sources()), nullptr);
    }
    EXPECT_EQ(host.live(), 0u);
    // A handle's size is 32 bits: too large a block is not asked of it.
    host.heap_exhausted = host.blocks_exhausted = true;
    EXPECT_EQ(tagged_allocate(std::size_t(std::numeric_limits<int32>::max()), 16, host.sources()),
              nullptr);
    EXPECT_EQ(host.live(), 0u);
}

TEST(PluginBlocks, NoSourceGivesNoBlock) {
    struct Case {
        const char* name;
        bool handle_size_lies;
        bool with_host;
    };
    const Case cases[] = {
        {"everything exhausted", false, true},
        {"a handle of the wrong size is disposed of", true, true},
        {"no host services", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        host.heap_exhausted = host.blocks_exhausted = true;
        // In the lying case the handles are available but report one byte short. live() of 0 then
        // proves that such a handle was disposed of and not kept.
        host.handles_exhausted = !c.handle_size_lies;
        host.handle_size_lies = c.handle_size_lies;
        _block_sources sources = host.sources();
        // Without a basic suite and handle procedures, only the exhausted heap is left to try.
        if (!c.with_host) sources.basic = nullptr, sources.handles = nullptr;
        EXPECT_EQ(tagged_allocate(64, 16, sources), nullptr);
        EXPECT_EQ(host.live(), 0u);
    }
}

// Without a basic suite the holder raises its own code. When the host refuses, the holder raises
// the host's code. In both cases the suite stays null, and error keeps the last code raised.
TEST(PluginSuites, AcquisitionFailuresRaiseTheHostsCode) {
    FakeHost host;
    AutoSuite<PSHandleSuite2> holder("Photoshop Handle Suite for Plug-ins", 2);

    const struct {
        const char* name;
        SPBasicSuite* basic;
        SPErr raised;
    } cases[] = {
        {"no basic suite", nullptr, 0x5061726D},
        {"the host refuses", &host.basic, 0x21213131},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sSPBasic = c.basic;
        try {
            holder.AcquireSuite();
            ADD_FAILURE() << "no exception";
        } catch (SPErr e) {
            EXPECT_EQ(e, c.raised);
        }
        EXPECT_EQ(holder.suite, nullptr);
    }
    EXPECT_EQ(holder.error, 0x21213131);

    // Nothing acquired: releasing calls no host function.
    host.suite_calls.clear();
    // After the failed acquisitions, neither release may call the host, which the empty call log
    // checks.
    PIUSuitesRelease();
    holder.Release();
    EXPECT_TRUE(host.suite_calls.empty());
    // Clears the global so that later tests don't reach a host that no longer exists.
    sSPBasic = nullptr;
}

}  // namespace
