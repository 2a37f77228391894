// The handle routines through the host's handle procedures and through the
// plug-in's own handles over the heap: the basic operations, joining and
// copying, the string forms at their bounds, versions and the globals.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fake_handle_procs.h"
#include "heap_handles.h"
#include "host_handles.h"

namespace {

using namespace vov::velmora;
using vov::velmora::testing::FakeHandleProcs;

// The two ways a handle routine runs: on the host's procedures, or on the
// plug-in's own handles when the host's table does not pass its check.
struct Path {
    const char* name;
    bool host;
};
// Every handle test runs once on each path, so both allocators must give the same results.
const Path kPaths[] = {{"host procedures", true}, {"heap handles", false}};

class HandlePath {
public:
    // The copy keeps the fake's procedures but at version 0, which fails the check. The routines
    // must then use heap handles, and any stray call into the fake would still show in host_calls.
    explicit HandlePath(const Path& p) : m_path(p) {
        m_too_old = m_fake.procs;
        m_too_old.handleProcsVersion = 0;
    }
    // The table the routines get: the fake host's, or one that fails the
    // check (so nothing of it may be called).
    const HandleProcs* procs() const { return m_path.host ? &m_fake.procs : &m_too_old; }
    // The handle belongs to the path's allocator.
    bool owns(Handle h) const { return m_path.host ? m_fake.owns(h) : !m_fake.owns(h); }
    // Adds up the per-procedure counters the fake keeps, so 0 means the fake's table was never
    // used.
    int host_calls() const {
        int n = 0;
        for (const auto& [name, count] : m_fake.calls) n += count;
        return n;
    }
    std::size_t live_host_handles() const { return m_fake.live(); }
    FakeHandleProcs& fake() { return m_fake; }

    // The handle is sized to the bytes and filled under a lock. An empty string skips the lock, so
    // no zero-sized handle is locked.
    Handle with(const std::string& bytes) {
        Handle h = HostNewHandle(procs(), int32(bytes.size()));
        if (!bytes.empty()) {
            std::memcpy(HostLockHandle(procs(), h, false), bytes.data(), bytes.size());
            HostUnlockHandle(procs(), h);
        }
        return h;
    }
    // A zero size returns at once, so an empty handle is never locked.
    std::string bytes(Handle h) {
        const int32 size = HostGetHandleSize(procs(), h);
        if (size == 0) return {};
        std::string s(HostLockHandle(procs(), h, false), std::size_t(size));
        HostUnlockHandle(procs(), h);
        return s;
    }

private:
    Path m_path;
    FakeHandleProcs m_fake;
    HandleProcs m_too_old;
};

// The bytes after the text stay 0xEE, so a routine that reads past the length byte picks up that
// filler and fails the comparison.
std::vector<unsigned char> pstring(const std::string& text) {
    std::vector<unsigned char> s(256, 0xEE);
    s[0] = static_cast<unsigned char>(text.size());
    std::memcpy(s.data() + 1, text.data(), text.size());
    return s;
}

TEST(PluginHostHandles, BasicOperationsGoToThePathsAllocator) {
    for (const auto& p : kPaths) {
        SCOPED_TRACE(p.name);
        HandlePath path(p);
        Handle h = HostNewHandle(path.procs(), 10);
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(path.owns(h));
        EXPECT_EQ(HostGetHandleSize(path.procs(), h), 10);
        // Growing from 10 to 3000 bytes must succeed, and the last byte written below must survive
        // the unlock and read back.
        EXPECT_EQ(HostSetHandleSize(path.procs(), h, 3000), 0);
        EXPECT_EQ(HostGetHandleSize(path.procs(), h), 3000);
        char* address = HostLockHandle(path.procs(), h, true);
        ASSERT_NE(address, nullptr);
        address[2999] = 'z';
        HostUnlockHandle(path.procs(), h);
        EXPECT_EQ(path.bytes(h).back(), 'z');
        HostDisposeHandle(path.procs(), h);
        // On the heap path the fake never made a handle, so its live count is 0 either way.
        EXPECT_EQ(path.live_host_handles(), 0u);
        // Only the host path may reach the fake's procedures.
        EXPECT_EQ(path.host_calls() > 0, p.host);
        // Null handles are answered without a call.
        EXPECT_EQ(HostGetHandleSize(path.procs(), nullptr), 0);
        EXPECT_EQ(HostLockHandle(path.procs(), nullptr, false), nullptr);
        EXPECT_EQ(HostSetHandleSize(path.procs(), nullptr, 4), vav_host::kNilHandle);
        HostDisposeHandle(path.procs(), nullptr);
    }
}

// The cases run in order on the same handle, so each size after follows from the one before.
// Refused changes keep 4, "grown" gives 100 and "emptied" gives 0. A locked handle may not grow,
// but setting it to its own size is allowed.
TEST(PluginHostHandles, HeapHandlesAnswerWithTheHostsErrors) {
    Handle h = heap_handles::new_handle(4);
    ASSERT_NE(h, nullptr);
    const struct {
        const char* name;
        Handle handle;
        int32 size;
        bool locked;
        OSErr expected;
        int32 size_after;
    } cases[] = {
        {"null handle", nullptr, 8, false, vav_host::kNilHandle, 4},
        {"negative size", h, -1, false, vav_host::kParamErr, 4},
        {"locked and growing", h, 100, true, vav_host::kMemLocked, 4},
        {"locked at the same size", h, 4, true, vav_host::kNoErr, 4},
        {"grown", h, 100, false, vav_host::kNoErr, 100},
        {"emptied", h, 0, false, vav_host::kNoErr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.locked) {
            ASSERT_NE(heap_handles::lock(h, false), nullptr);
        }
        EXPECT_EQ(heap_handles::set_size(c.handle, c.size), c.expected);
        if (c.locked) heap_handles::unlock(h);
        EXPECT_EQ(heap_handles::size(h), c.size_after);
    }
    // A grown block is zeroed.
    ASSERT_EQ(heap_handles::set_size(h, 6), 0);
    const char* bytes = heap_handles::lock(h, false);
    EXPECT_EQ(std::string(bytes, 6), std::string(6, '\0'));
    heap_handles::dispose(h);
    // A negative size gives no handle at all.
    EXPECT_EQ(heap_handles::new_handle(-1), nullptr);
}

// Joining into a null target creates a target owned by the path's allocator, and later joins
// append. Copying is allowed only into a null target: a non-null one gives kParamErr and is left
// as it was.
TEST(PluginHostHandles, JoinAndCopyKeepTheirTargetRules) {
    for (const auto& p : kPaths) {
        SCOPED_TRACE(p.name);
        HandlePath path(p);
        Handle source = path.with("tail");

        EXPECT_EQ(HostHandleCat(path.procs(), nullptr, source), vav_host::kParamErr);
        Handle target = nullptr;
        ASSERT_EQ(HostHandleCat(path.procs(), &target, source), 0);
        ASSERT_NE(target, nullptr);
        EXPECT_TRUE(path.owns(target));
        EXPECT_EQ(path.bytes(target), "tail");
        ASSERT_EQ(HostHandleCat(path.procs(), &target, source), 0);
        EXPECT_EQ(path.bytes(target), "tailtail");

        EXPECT_EQ(HostHandleCopy(path.procs(), &target, source), vav_host::kParamErr);
        EXPECT_EQ(path.bytes(target), "tailtail");
        Handle copy = nullptr;
        ASSERT_EQ(HostHandleCopy(path.procs(), &copy, source), 0);
        EXPECT_NE(copy, source);
        EXPECT_EQ(path.bytes(copy), "tail");

        // All three handles are distinct, so each is disposed once and the fake must end with none
        // alive.
        for (Handle h : {source, target, copy}) HostDisposeHandle(path.procs(), h);
        EXPECT_EQ(path.live_host_handles(), 0u);
    }
}

// A length-prefixed string comes back with at most 254 characters, so 255 is cut to 254. A zero
// byte follows the last character.
TEST(PluginHostHandles, StringFormsKeepTheirBounds) {
    const struct {
        const char* name;
        std::size_t length;
        std::size_t pstring_back;  // characters back in a length-prefixed string
    } cases[] = {
        {"empty", 0, 0},
        {"one", 1, 1},
        {"254 characters", 254, 254},
        {"255 characters", 255, 254},
    };
    for (const auto& p : kPaths) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(p.name) + ", " + c.name);
            HandlePath path(p);
            std::string text(c.length, 'x');
            // The last character differs, so any cut that drops the end of the text shows up in
            // the comparison.
            if (!text.empty()) text.back() = 'y';

            Handle from_p = nullptr;
            ASSERT_EQ(HostPString2Handle(path.procs(), pstring(text).data(), &from_p), 0);
            EXPECT_EQ(path.bytes(from_p), text);

            Handle from_c = nullptr;
            ASSERT_EQ(HostCString2Handle(path.procs(), text.c_str(), &from_c), 0);
            EXPECT_EQ(path.bytes(from_c), text);

            std::vector<unsigned char> back(256, 0xEE);
            HostHandle2PString(path.procs(), from_p, back.data());
            ASSERT_EQ(back[0], c.pstring_back);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(back.data()) + 1, back[0]),
                      text.substr(0, c.pstring_back));
            EXPECT_EQ(back[c.pstring_back + 1], 0);

            // A zero-terminated string of at most the caller's length with
            // its terminator; the bytes after it are left alone.
            for (std::size_t room : {std::size_t(1), std::size_t(2), c.length, c.length + 1,
                                     c.length + 2}) {
                // When the length is 0, the room list contains 0. That room is left to the
                // separate check below.
                if (room == 0) continue;
                SCOPED_TRACE("room " + std::to_string(room));
                std::vector<char> out(room + 1, '#');
                HostHandle2CString(path.procs(), from_p, out.data(), room);
                // The routine writes room - 1 characters at most plus a terminator. For example,
                // length 254 with room 2 writes one 'x' and a zero byte.
                const std::size_t written = std::min(c.length, room - 1);
                EXPECT_EQ(std::string(out.data()), text.substr(0, written));
                EXPECT_EQ(out[room], '#');
            }
            // With room 0 not even a terminator is written.
            char untouched = '#';
            HostHandle2CString(path.procs(), from_p, &untouched, 0);
            EXPECT_EQ(untouched, '#');

            HostDisposeHandle(path.procs(), from_p);
            HostDisposeHandle(path.procs(), from_c);
            EXPECT_EQ(path.live_host_handles(), 0u);
        }
    }
}

// Only the heap path is used. The 40000-character input is read up to 32767 characters, and that
// is the size of the handle.
TEST(PluginHostHandles, ZeroTerminatedInputIsReadTo32767Characters) {
    HandlePath path(kPaths[1]);
    const std::string unending(40000, 'a');
    Handle h = nullptr;
    ASSERT_EQ(HostCString2Handle(path.procs(), unending.c_str(), &h), 0);
    EXPECT_EQ(HostGetHandleSize(path.procs(), h), 32767);
    HostDisposeHandle(path.procs(), h);
}

TEST(PluginHostHandles, VersionsAreThreeNumbers) {
    for (const auto& p : kPaths) {
        SCOPED_TRACE(p.name);
        HandlePath path(p);
        const int32 numbers[3] = {4, 10, 22};
        // The handle's first 12 bytes are read as three int32 values in native byte order, which
        // is why the numbers are copied in as raw bytes.
        Handle h = path.with(std::string(reinterpret_cast<const char*>(numbers), sizeof numbers));
        int32 major = -1, minor = -1, fix = -1;
        EXPECT_EQ(HostHandle2Version(path.procs(), h, &major, &minor, &fix), 0);
        EXPECT_EQ(major, 4);
        EXPECT_EQ(minor, 10);
        EXPECT_EQ(fix, 22);
        std::vector<unsigned char> text(256, 0xEE);
        HostHandle2VersionString(path.procs(), h, text.data());
        EXPECT_EQ(std::string(reinterpret_cast<char*>(text.data()) + 1, text[0]), "4.10.22");
        // A zero byte follows the version text, just as with the other length-prefixed outputs.
        EXPECT_EQ(text[text[0] + 1], 0);

        // Too short for three numbers.
        Handle short_one = path.with(std::string(11, '\1'));
        EXPECT_EQ(HostHandle2Version(path.procs(), short_one, &major, &minor, &fix),
                  vav_host::kParamErr);
        EXPECT_EQ(major, 0);
        HostHandle2VersionString(path.procs(), short_one, text.data());
        EXPECT_EQ(text[0], 0);
        HostDisposeHandle(path.procs(), h);
        HostDisposeHandle(path.procs(), short_one);
    }
}

// AllocateGlobals stores the caller's result and parameter-block pointers in the first two
// members, which the tests read back.
struct Globals {
    void* result;
    void* param_block;
    int32 value;
};

// Every byte is set to 0xFF before value is set. The pointer checks can then pass only if
// AllocateGlobals stores the pointers after calling this initialiser.
void init_globals(void* g) {
    std::memset(g, 0xFF, sizeof(Globals));
    static_cast<Globals*>(g)->value = 42;
}

TEST(PluginHostHandles, GlobalsRecordTheCallersResultAndParameters) {
    for (const auto& p : kPaths) {
        SCOPED_TRACE(p.name);
        HandlePath path(p);
        int16 result = 0;
        int param_block = 0;
        // A zero data slot means no globals exist yet, so a new handle is made and initialised.
        intptr_t data = 0;
        // A new globals handle, initialised and stored in the data slot.
        auto* g = static_cast<Globals*>(
            AllocateGlobals(&result, &param_block, path.procs(), sizeof(Globals), &data,
                            &init_globals));
        ASSERT_NE(g, nullptr);
        ASSERT_NE(data, 0);
        EXPECT_TRUE(path.owns(reinterpret_cast<Handle>(data)));
        EXPECT_EQ(g->result, &result);
        EXPECT_EQ(g->param_block, &param_block);
        EXPECT_EQ(g->value, 42);
        // The globals come back locked, so they are unlocked before the next call locks them
        // again.
        HostUnlockHandle(path.procs(), reinterpret_cast<Handle>(data));

        // The existing one, locked again with the next call's pointers and
        // not initialised again.
        g->value = 7;
        int16 next_result = 0;
        int next_block = 0;
        const intptr_t kept = data;
        g = static_cast<Globals*>(AllocateGlobals(&next_result, &next_block, path.procs(),
                                                  sizeof(Globals), &data, &init_globals));
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(data, kept);
        EXPECT_EQ(g->result, &next_result);
        EXPECT_EQ(g->param_block, &next_block);
        EXPECT_EQ(g->value, 7);
        HostDisposeHandle(path.procs(), reinterpret_cast<Handle>(data));

        // A handle in the slot too small for the two pointers.
        data = reinterpret_cast<intptr_t>(path.with("tiny"));
        EXPECT_EQ(AllocateGlobals(&result, &param_block, path.procs(), sizeof(Globals), &data,
                                  &init_globals),
                  nullptr);
        EXPECT_EQ(result, vav_host::kParamErr);
        HostDisposeHandle(path.procs(), reinterpret_cast<Handle>(data));
    }
}

// When the fake refuses new handles, the result is kMemFull and the data slot stays 0. A null
// parameter block is accepted.
TEST(PluginHostHandles, GlobalsWithoutMemoryAnswerMemFull) {
    HandlePath path(kPaths[0]);
    path.fake().refuse_new = true;
    int16 result = 0;
    intptr_t data = 0;
    EXPECT_EQ(AllocateGlobals(&result, nullptr, path.procs(), sizeof(Globals), &data,
                              &init_globals),
              nullptr);
    EXPECT_EQ(result, vav_host::kMemFull);
    EXPECT_EQ(data, 0);
}

}  // namespace
