#pragma once
// A host's handle procedures for the tests of the handle routines: every
// live handle is a byte vector the test can inspect, and each procedure is
// counted, so a test can tell the host's handles from the plug-in's own.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host_interface.h"

namespace vov::velmora::testing {

class FakeHandleProcs {
public:
    FakeHandleProcs() { current() = this; }
    ~FakeHandleProcs() { current() = nullptr; }
    FakeHandleProcs(const FakeHandleProcs&) = delete;
    FakeHandleProcs& operator=(const FakeHandleProcs&) = delete;

    // The table, at the version and count the routines expect.
    HandleProcs procs{vav_host::kHandleProcsVersion, vav_host::kHandleProcsCount,
                      &new_proc, &dispose_proc, &size_proc, &set_size_proc,
                      &lock_proc, &unlock_proc, &recover_proc, &dispose_regular_proc};

    std::map<std::string, int> calls;
    bool refuse_new = false;

    bool owns(Handle h) const { return m_handles.count(h) != 0; }
    std::size_t live() const { return m_handles.size(); }
    std::vector<char>& bytes(Handle h) { return *m_handles.at(h); }

private:
    static FakeHandleProcs*& current() {
        static FakeHandleProcs* instance = nullptr;
        return instance;
    }
    static Handle new_proc(int32 size) {
        FakeHandleProcs& self = *current();
        ++self.calls["new"];
        if (self.refuse_new || size < 0) return nullptr;
        auto block = std::make_unique<std::vector<char>>(std::size_t(size));
        Handle h = reinterpret_cast<Handle>(block.get());
        self.m_handles[h] = std::move(block);
        return h;
    }
    static void dispose_proc(Handle h) {
        ++current()->calls["dispose"];
        current()->m_handles.erase(h);
    }
    static int32 size_proc(Handle h) {
        ++current()->calls["size"];
        return int32(current()->bytes(h).size());
    }
    static OSErr set_size_proc(Handle h, int32 size) {
        ++current()->calls["set size"];
        current()->bytes(h).resize(std::size_t(size));
        return 0;
    }
    static char* lock_proc(Handle h, bool) {
        ++current()->calls["lock"];
        return current()->bytes(h).data();
    }
    static void unlock_proc(Handle) { ++current()->calls["unlock"]; }
    static void recover_proc(int32) {}
    static void dispose_regular_proc(Handle) {}

    std::map<Handle, std::unique_ptr<std::vector<char>>> m_handles;
};

}  // namespace vov::velmora::testing
