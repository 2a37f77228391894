// The checks of the host's procedure tables: each passes only at its exact
// version with enough procedures, all present, and tells a newer table from
// an older one; the descriptor parameters with their reader and writer; the
// checks of single procedures; and whether the dialog is to be shown.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>

#include "host_checks.h"

namespace {

using namespace vov::velmora;

// A procedure of any type that does nothing; the checks only look at it.
template <class F>
struct Stub;
// The stub has the slot's exact signature and returns a value-initialised result for non-void
// types, so it fits any procedure slot in any table.
template <class R, class... A>
struct Stub<R (*)(A...)> {
    static R call(A...) {
        if constexpr (!std::is_void_v<R>) return R{};
    }
};
// The fold assigns each slot the stub of its own pointer type, since F is deduced from the slot
// passed in.
template <class... F>
void fill(F&... procs) {
    ((procs = &Stub<F>::call), ...);
}

// Builds a table of the kind at a version with a number of procedures, one
// of them missing when asked, and checks it.
using Check = std::function<bool(int16 version, int16 count, bool missing, bool* newer)>;

// Each kind carries the version and the fewest procedures at which its table passes, plus a
// builder that checks a table moved away from them.
struct TableKind {
    const char* name;
    int16 version;  // the one version that passes
    int16 count;    // the fewest procedures that pass
    Check check;
};

// Each builder sets the version and count, fills every procedure with a stub, and clears exactly
// one when missing is asked for. That way the count, the version and the presence of procedures
// can each be varied alone.
const TableKind kKinds[] = {
    {"buffer", 2, 5,
     [](int16 version, int16 count, bool missing, bool* newer) {
         BufferProcs t{};
         t.bufferProcsVersion = version;
         t.numBufferProcs = count;
         fill(t.allocateProc, t.lockProc, t.unlockProc, t.freeProc, t.spaceProc);
         if (missing) t.spaceProc = nullptr;
         return HostBufferProcsAvailable(&t, newer);
     }},
    {"resource", 3, 4,
     [](int16 version, int16 count, bool missing, bool* newer) {
         ResourceProcs t{};
         t.resourceProcsVersion = version;
         t.numResourceProcs = count;
         fill(t.countProc, t.getProc, t.deleteProc, t.addProc);
         if (missing) t.addProc = nullptr;
         return HostResourceProcsAvailable(&t, newer);
     }},
    {"handle", 1, 8,
     [](int16 version, int16 count, bool missing, bool* newer) {
         HandleProcs t{};
         t.handleProcsVersion = version;
         t.numHandleProcs = count;
         fill(t.newProc, t.disposeProc, t.getSizeProc, t.setSizeProc, t.lockProc, t.unlockProc,
              t.recoverSpaceProc, t.disposeRegularHandleProc);
         if (missing) t.setSizeProc = nullptr;
         return HostHandleProcsAvailable(&t, newer);
     }},
    {"property", 1, 2,
     [](int16 version, int16 count, bool missing, bool* newer) {
         PropertyProcs t{};
         t.propertyProcsVersion = version;
         t.numPropertyProcs = count;
         fill(t.getPropertyProc, t.setPropertyProc);
         if (missing) t.getPropertyProc = nullptr;
         return HostPropertyAvailable(&t, newer);
     }},
    {"channel ports", 1, 3,
     [](int16 version, int16 count, bool missing, bool* newer) {
         ChannelPortProcs t{};
         t.channelPortProcsVersion = version;
         t.numChannelPortProcs = count;
         fill(t.readPixelsProc, t.writeBasePixelsProc, t.readPortForWritePortProc);
         if (missing) t.readPortForWritePortProc = nullptr;
         return HostChannelPortAvailable(&t, newer);
     }},
};

// The changes are added to a kind's passing version and count. The expectations give whether the
// table passes and what the newer flag must read.
struct Variant {
    const char* name;
    int version_change;
    int count_change;
    bool missing;
    bool passes;
    bool newer;
};

// More procedures still pass, while one fewer, an older version or a missing procedure fails
// without the newer flag. A newer version fails with the flag set even when it has extra
// procedures, so the version is judged before the count.
const Variant kVariants[] = {
    {"exact version and count", 0, 0, false, true, false},
    {"more procedures", 0, 3, false, true, false},
    {"one procedure fewer", 0, -1, false, false, false},
    {"older version", -1, 0, false, false, false},
    {"newer version", 1, 0, false, false, true},
    {"newer version with more procedures", 1, 5, false, false, true},
    {"a procedure missing", 0, 0, true, false, false},
};

TEST(PluginHostChecks, TablesPassOnlyAtTheirVersionWithTheirProcedures) {
    for (const auto& kind : kKinds) {
        for (const auto& v : kVariants) {
            SCOPED_TRACE(std::string(kind.name) + ": " + v.name);
            bool newer = !v.newer;  // the check sets it either way
            // For example, a buffer table at version 2 + 1 = 3 with five procedures must fail and
            // report newer as true.
            EXPECT_EQ(kind.check(int16(kind.version + v.version_change),
                                 int16(kind.count + v.count_change), v.missing, &newer),
                      v.passes);
            EXPECT_EQ(newer, v.newer);
            // Without a flag the answer is the same.
            EXPECT_EQ(kind.check(int16(kind.version + v.version_change),
                                 int16(kind.count + v.count_change), v.missing, nullptr),
                      v.passes);
        }
    }
    // A null table fails and clears the flag, which started true.
    bool newer = true;
    EXPECT_FALSE(HostBufferProcsAvailable(nullptr, &newer));
    EXPECT_FALSE(newer);
    EXPECT_FALSE(HostResourceProcsAvailable(nullptr, nullptr));
    EXPECT_FALSE(HostHandleProcsAvailable(nullptr, nullptr));
    EXPECT_FALSE(HostPropertyAvailable(nullptr, nullptr));
    EXPECT_FALSE(HostChannelPortAvailable(nullptr, nullptr));
}

// Complete descriptor parameters at version 0.
struct Descriptors {
    // Value-initialisation leaves the reader's and writer's versions at 0, which is the version
    // that passes.
    ReadDescriptorProcs read{};
    WriteDescriptorProcs write{};
    // The parameters hold the addresses of this object's own reader and writer. A copy or move of
    // Descriptors would still point at the original's tables, so each case builds its own.
    PIDescriptorParameters params{0, 0, 0, nullptr, &write, &read};

    // The counts match the procedures filled below, 18 for the reader and 16 for the writer. The
    // cases lower each by one to show that these are the fewest that pass.
    Descriptors() {
        read.numReadDescriptorProcs = 18;
        write.numWriteDescriptorProcs = 16;
        ReadDescriptorProcs& r = read;
        fill(r.openReadDescriptorProc, r.closeReadDescriptorProc, r.getKeyProc, r.getIntegerProc,
             r.getFloatProc, r.getUnitFloatProc, r.getBooleanProc, r.getTextProc, r.getAliasProc,
             r.getEnumeratedProc, r.getClassProc, r.getSimpleReferenceProc, r.getObjectProc,
             r.getCountProc, r.getStringProc, r.getPinnedIntegerProc, r.getPinnedFloatProc,
             r.getPinnedUnitFloatProc);
        WriteDescriptorProcs& w = write;
        fill(w.openWriteDescriptorProc, w.closeWriteDescriptorProc, w.putIntegerProc,
             w.putFloatProc, w.putUnitFloatProc, w.putBooleanProc, w.putTextProc, w.putAliasProc,
             w.putEnumeratedProc, w.putClassProc, w.putSimpleReferenceProc, w.putObjectProc,
             w.putCountProc, w.putStringProc, w.putScopedClassProc, w.putScopedObjectProc);
    }
};

struct DescriptorCase {
    const char* name;
    void (*change)(Descriptors&);
    bool passes;
    bool newer;
};

// Any of the three tables at version 1 fails with the newer flag. Too few procedures, a cleared
// procedure or a missing reader or writer fails without it.
const DescriptorCase kDescriptorCases[] = {
    {"complete", [](Descriptors&) {}, true, false},
    {"more procedures",
     [](Descriptors& d) {
         d.read.numReadDescriptorProcs = 20;
         d.write.numWriteDescriptorProcs = 18;
     },
     true, false},
    {"parameters newer", [](Descriptors& d) { d.params.descriptorParametersVersion = 1; }, false,
     true},
    {"reader newer", [](Descriptors& d) { d.read.readDescriptorProcsVersion = 1; }, false, true},
    {"writer newer", [](Descriptors& d) { d.write.writeDescriptorProcsVersion = 1; }, false, true},
    {"reader with 17 procedures", [](Descriptors& d) { d.read.numReadDescriptorProcs = 17; },
     false, false},
    {"writer with 15 procedures", [](Descriptors& d) { d.write.numWriteDescriptorProcs = 15; },
     false, false},
    {"reader procedure missing",
     [](Descriptors& d) { d.read.getPinnedUnitFloatProc = nullptr; }, false, false},
    {"writer procedure missing", [](Descriptors& d) { d.write.putObjectProc = nullptr; }, false,
     false},
    {"no reader", [](Descriptors& d) { d.params.readDescriptorProcs = nullptr; }, false, false},
    {"no writer", [](Descriptors& d) { d.params.writeDescriptorProcs = nullptr; }, false, false},
};

TEST(PluginHostChecks, DescriptorsNeedParametersReaderAndWriterAtVersionZero) {
    for (const auto& c : kDescriptorCases) {
        SCOPED_TRACE(c.name);
        Descriptors d;
        c.change(d);
        // The flag starts at the opposite of the expected value, so the expectation proves the
        // check wrote it.
        bool newer = !c.newer;
        EXPECT_EQ(HostDescriptorAvailable(&d.params, &newer), c.passes);
        EXPECT_EQ(newer, c.newer);
    }
    // Null parameters fail, and a null flag pointer is accepted.
    EXPECT_FALSE(HostDescriptorAvailable(nullptr, nullptr));
}

// A single procedure passes exactly when it is non-null. The fold gives each one a stub.
TEST(PluginHostChecks, SingleProceduresArePresentOrNot) {
    EXPECT_FALSE(HostDisplayPixelsAvailable(nullptr));
    EXPECT_FALSE(HostAdvanceStateAvailable(nullptr));
    EXPECT_FALSE(HostColorServicesAvailable(nullptr));
    EXPECT_FALSE(IsValidHost(nullptr));
    DisplayPixelsProc display{};
    AdvanceStateProc advance{};
    ColorServicesProc colour{};
    HostProc host{};
    fill(display, advance, colour, host);
    EXPECT_TRUE(HostDisplayPixelsAvailable(display));
    EXPECT_TRUE(HostAdvanceStateAvailable(advance));
    EXPECT_TRUE(HostColorServicesAvailable(colour));
    EXPECT_TRUE(IsValidHost(host));
}

// Only playInfo 1 plays the dialog. The values 0, 2 and 3 do not, and neither do null parameters.
TEST(PluginHostChecks, TheDialogPlaysOnlyWhenAskedToDisplay) {
    const struct {
        int16 play_info;
        bool plays;
    } cases[] = {{0, false}, {1, true}, {2, false}, {3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.play_info);
        PIDescriptorParameters params{};
        params.playInfo = c.play_info;
        EXPECT_EQ(HostPlayDialog(&params), c.plays);
    }
    EXPECT_FALSE(HostPlayDialog(nullptr));
}

}  // namespace
