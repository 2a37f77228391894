// Resources: the document's through the host's procedures (none without
// them), and the plug-in's own compiled-in strings.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_handle_procs.h"
#include "host_handles.h"
#include "host_resources.h"
#include "resources.h"

namespace {

using namespace vov::velmora;
using vov::velmora::testing::FakeHandleProcs;

constexpr ResType kType = 0x74657374;  // 'test'

// Stands in for the host's resource table. Its functions are static because the table holds plain
// function pointers, so their calls go to a static log. Only kType reports two resources.
struct FakeResources {
    static inline std::vector<std::string> calls;
    static int16 count(ResType type) { return type == kType ? 2 : 0; }
    static Handle get(ResType, int16 index) {
        calls.push_back("get " + std::to_string(index));
        // Returns the log's address only so that the handle is non-null for the test's check.
        return reinterpret_cast<Handle>(&calls);
    }
    static void erase(ResType, int16 index) { calls.push_back("delete " + std::to_string(index)); }
    static OSErr add(ResType, Handle) {
        calls.push_back("add");
        return 0;
    }
    // The first field is the table's version. The test copies the table and lowers that field to 2
    // to make an older table.
    ResourceProcs procs{3, 4, &count, &get, &erase, &add};
    // Clears the log because the static vector outlives every instance.
    FakeResources() { calls.clear(); }
};

// With an older table or with none, the test expects that no call reaches the procedures: the
// count is 0, no handle comes back, add returns kMemFull and the log stays empty.
TEST(PluginHostResources, DocumentResourcesNeedTheHostsProcedures) {
    FakeResources host;
    ResourceProcs old = host.procs;
    old.resourceProcsVersion = 2;
    const struct {
        const char* name;
        const ResourceProcs* procs;
        bool served;
    } cases[] = {{"host", &host.procs, true}, {"older table", &old, false}, {"none", nullptr, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeResources::calls.clear();
        // Only kType is served, so the expected count of 2 comes from FakeResources::count.
        EXPECT_EQ(HostCountPIResources(c.procs, kType), c.served ? 2 : 0);
        EXPECT_EQ(HostGetPIResource(c.procs, kType, 1) != nullptr, c.served);
        HostDeletePIResource(c.procs, kType, 2);
        EXPECT_EQ(HostAddPIResource(c.procs, kType, nullptr), c.served ? 0 : vav_host::kMemFull);
        const std::vector<std::string> expected =
            c.served ? std::vector<std::string>{"get 1", "delete 2", "add"}
                     : std::vector<std::string>{};
        EXPECT_EQ(FakeResources::calls, expected);
    }
}

TEST(PluginHostResources, ThePluginsStringsAreItsCompiledInOnes) {
    for (const auto& s : resources::kStrings) {
        SCOPED_TRACE(s.id);
        Str255 text;
        // Each compiled-in string is fetched by its id, both as a Str255 and, below, as a resource
        // handle.
        HostGetString(static_cast<int16>(s.id), text);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(text) + 1, text[0]), s.first);
        EXPECT_EQ(text[text[0] + 1], 0);

        // As a resource: the length byte and the characters, in a host handle.
        FakeHandleProcs handles;
        Handle h = nullptr;
        ASSERT_EQ(HostGetResource(&handles.procs, 0x53545220, static_cast<int16>(s.id), &h), 0);
        ASSERT_TRUE(handles.owns(h));
        const std::vector<char>& bytes = handles.bytes(h);
        // The resource holds the length byte and the characters with no zero byte after them, so
        // its size is the length plus 1.
        ASSERT_EQ(bytes.size(), std::string(s.first).size() + 1);
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]), std::string(s.first).size());
        EXPECT_EQ(std::string(bytes.begin() + 1, bytes.end()), s.first);
        HostDisposeHandle(&handles.procs, h);
    }
    Str255 text;
    // An unknown id gives an empty string.
    HostGetString(999, text);
    EXPECT_EQ(text[0], 0);
    FakeHandleProcs handles;
    // Presets the handle to non-null so the check after it shows that a failed lookup clears it to
    // nullptr.
    Handle h = reinterpret_cast<Handle>(&text);
    EXPECT_EQ(HostGetResource(&handles.procs, 0x53545220, 999, &h), vav_host::kResNotFound);
    EXPECT_EQ(h, nullptr);
    // Another resource type is not served either, and live() confirms that no failed lookup leaves
    // a handle behind.
    EXPECT_EQ(HostGetResource(&handles.procs, kType, 120, &h), vav_host::kResNotFound);
    EXPECT_EQ(handles.live(), 0u);
}

}  // namespace
