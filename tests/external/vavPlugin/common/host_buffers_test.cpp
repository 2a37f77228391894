// The host's buffers: nothing without the host's procedures, and the strip
// buffer's search for the largest strip the host gives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_buffers.h"

namespace {

using namespace vov::velmora;

// A host whose buffers come from a free space and refuse sizes above a
// limit; it records the sizes asked for.
struct FakeBuffers {
    // The fake's state is static because the table holds plain function pointers with no context,
    // so each procedure reaches the limits and records through the class rather than through an
    // instance.
    static inline int32 space = 0;
    static inline int32 largest = 0;
    static inline std::vector<int32> asked;
    static inline std::vector<std::string> calls;
    static inline char memory[16];

    // Each request is recorded before the limit is checked, so refused sizes show up in asked too.
    // Every grant returns the same 16-byte array, which the tests only compare with null and never
    // write through.
    static OSErr allocate(int32 size, BufferID* buffer) {
        asked.push_back(size);
        if (size > largest) return vav_host::kMemFull;
        *buffer = reinterpret_cast<BufferID>(memory);
        return 0;
    }
    static char* lock(BufferID buffer, bool) {
        calls.push_back("lock");
        return reinterpret_cast<char*>(buffer);
    }
    static void unlock(BufferID) { calls.push_back("unlock"); }
    static void release(BufferID) { calls.push_back("free"); }
    static int32 free_space() { return space; }

    // Version 2 with five procedures is what the buffer check requires, as the checks test shows,
    // so this table passes it and its procedures are called.
    BufferProcs procs{2, 5, &allocate, &lock, &unlock, &release, &free_space};

    // Every instance shares the statics, so building a new fake resets the space, the limit and
    // both records for the next test or case.
    FakeBuffers(int32 free, int32 limit) {
        space = free;
        largest = limit;
        asked.clear();
        calls.clear();
    }
};

// A null table and a table at a newer version must both be answered without calling the fake. A
// table that passes forwards lock, unlock and free to the host, in that order.
TEST(PluginHostBuffers, WithoutTheHostsProceduresThereIsNoBuffer) {
    FakeBuffers host(100000, 100000);
    BufferProcs too_new = host.procs;
    // Version 3 is one above the only version the buffer check accepts, so this table is treated
    // as too new.
    too_new.bufferProcsVersion = 3;
    for (const BufferProcs* procs : {static_cast<const BufferProcs*>(nullptr),
                                     static_cast<const BufferProcs*>(&too_new)}) {
        SCOPED_TRACE(procs ? "newer table" : "no table");
        EXPECT_EQ(HostBufferSpace(procs), 0);
        // The buffer starts non-null so that the expectation below shows the failed allocation
        // clearing it.
        BufferID buffer = reinterpret_cast<BufferID>(&host);
        EXPECT_EQ(HostAllocateBuffer(procs, 100, &buffer), vav_host::kMemFull);
        EXPECT_EQ(buffer, nullptr);
        EXPECT_EQ(HostLockBuffer(procs, reinterpret_cast<BufferID>(&host), false), nullptr);
        HostUnlockBuffer(procs, reinterpret_cast<BufferID>(&host));
        HostFreeBuffer(procs, reinterpret_cast<BufferID>(&host));
        // Rows start at 9 so that the expectation shows a refused strip setting them to 0.
        int16 rows = 9;
        EXPECT_EQ(HostAllocateStripBuffer(procs, 10, 1, 10, 1, &rows, &buffer),
                  vav_host::kMemFull);
        EXPECT_EQ(rows, 0);
    }
    // Neither rejected table reached the fake, so no size was asked for and no call was recorded.
    EXPECT_TRUE(FakeBuffers::asked.empty());
    EXPECT_TRUE(FakeBuffers::calls.empty());

    BufferID buffer = nullptr;
    EXPECT_EQ(HostBufferSpace(&host.procs), 100000);
    ASSERT_EQ(HostAllocateBuffer(&host.procs, 100, &buffer), 0);
    EXPECT_NE(HostLockBuffer(&host.procs, buffer, true), nullptr);
    HostUnlockBuffer(&host.procs, buffer);
    HostFreeBuffer(&host.procs, buffer);
    EXPECT_EQ(FakeBuffers::calls, (std::vector<std::string>{"lock", "unlock", "free"}));
}

// The rows come from the free space divided by the row bytes and then by the divisor, capped at
// the maximum. For example, 10000 / 100 = 100 rows, and 100 / 4 = 25. The rows are raised to the
// minimum when space gives fewer, then asked for one row fewer at a time down to the minimum. Bad
// parameters return kParamErr before anything is asked for: zero row bytes, a zero divisor, a
// maximum below the minimum, or a minimum buffer past 32 bits (4 × 2^30 = 2^32).
TEST(PluginHostBuffers, StripsAreTheLargestTheHostGivesWithinTheirBounds) {
    const struct {
        const char* name;
        int32 space, largest, row_bytes;
        int16 min_rows, max_rows;
        int32 divisor;
        OSErr result;
        int16 rows;
        std::vector<int32> asked;  // rows asked for, in order
    } cases[] = {
        {"space for all rows", 100000, 100000, 100, 1, 50, 2, 0, 50, {50}},
        {"space divided", 10000, 100000, 100, 1, 80, 4, 0, 25, {25}},
        {"space not a whole row", 10099, 100000, 100, 1, 80, 1, 0, 80, {80}},
        {"retries one row fewer", 100000, 4750, 100, 1, 50, 1, 0, 47, {50, 49, 48, 47}},
        {"down to the minimum", 100000, 250, 100, 3, 6, 1, vav_host::kMemFull, 0, {6, 5, 4, 3}},
        {"minimum tried without space", 0, 1000, 100, 2, 6, 1, 0, 2, {2}},
        {"one row", 100000, 100000, 100, 1, 1, 1, 0, 1, {1}},
        {"no row bytes", 100000, 100000, 0, 1, 10, 1, vav_host::kParamErr, 0, {}},
        {"no divisor", 100000, 100000, 100, 1, 10, 0, vav_host::kParamErr, 0, {}},
        {"maximum below minimum", 100000, 100000, 100, 5, 4, 1, vav_host::kParamErr, 0, {}},
        {"minimum beyond a buffer's size", 100000, 100000, 1 << 30, 4, 8, 1,
         vav_host::kParamErr, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fake per case clears the asked sizes left by the previous case.
        FakeBuffers host(c.space, c.largest);
        // Rows and buffer start at values the routine must overwrite, so both expectations prove a
        // write on success and on failure.
        int16 rows = -1;
        BufferID buffer = reinterpret_cast<BufferID>(&host);
        EXPECT_EQ(HostAllocateStripBuffer(&host.procs, c.row_bytes, c.min_rows, c.max_rows,
                                          c.divisor, &rows, &buffer),
                  c.result);
        EXPECT_EQ(rows, c.rows);
        // The buffer is non-null exactly when the result is 0, so a refused strip also clears it.
        EXPECT_EQ(buffer != nullptr, c.result == 0);
        std::vector<int32> asked_rows;
        // The byte sizes are turned back into rows, e.g. 4700 / 100 = 47. In the parameter-error
        // cases nothing is asked for, so the zero row bytes are never divided by.
        for (int32 bytes : FakeBuffers::asked) asked_rows.push_back(bytes / c.row_bytes);
        EXPECT_EQ(asked_rows, c.asked);
    }
}

}  // namespace
