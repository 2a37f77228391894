// Host and system identification: the mappings of version stages, systems
// and host file names, the walk of the host table, and what this platform
// answers.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "host_identity.h"
#include "host_strings.h"

namespace {

using namespace vov::velmora;

// The stage bytes 0x20, 0x40, 0x60 and 0x80 map to 0 to 3, and the other bytes shown map to 3.
// Systems 6 and 8 map to 1 and 3, and every other system shown maps to 2. Of the classes shown, 1
// and 3 count as Mac OS, 10 and 12 as Windows, and the rest as neither.
TEST(PluginHostIdentity, StagesAndSystemsMapToTheirClasses) {
    const struct {
        int stage_byte;
        int16 stage;
    } stages[] = {{0x20, 0}, {0x40, 1}, {0x60, 2}, {0x80, 3}, {0x00, 3}, {0x21, 3}};
    for (const auto& c : stages) EXPECT_EQ(MapStage(uint8_t(c.stage_byte)), c.stage) << c.stage_byte;
    const struct {
        int32 system;
        int16 klass;
    } systems[] = {{6, 1}, {7, 2}, {8, 3}, {9, 2}, {10, 2}, {0, 2}};
    for (const auto& c : systems) EXPECT_EQ(MapSystem(c.system), c.klass) << c.system;
    const struct {
        int16 klass;
        bool mac, windows;
    } classes[] = {{0, false, false}, {1, true, false},  {3, true, false}, {4, false, false},
                   {9, false, false}, {10, false, true}, {12, false, true}, {13, false, false}};
    for (const auto& c : classes) {
        SCOPED_TRACE(c.klass);
        EXPECT_EQ(IsMacOS(c.klass), c.mac);
        EXPECT_EQ(IsWindows(c.klass), c.windows);
    }
}

// Names match regardless of case, and a trailing ".exe" picks a different signature. A name that
// is longer or shorter than a known one is unknown, and so is an empty or null name.
TEST(PluginHostIdentity, HostFileNamesMapToSignaturesOfTheTable) {
    const struct {
        const char* name;
        const char* signature;  // empty: unknown
    } cases[] = {
        {"vav_host", "VAVH"},      {"vav_host.exe", "VAVW"}, {"REV Arozezor", "AROZ"},
        {"rev arozezor.EXE", "AROW"}, {"Lumen", "LUMN"},   {"Lumen.exe", "LUMW"},
        {"Tessera", "TSRA"},       {"Tessera.exe", "TSRW"}, {"Orrery", "ORRY"},
        {"Quillon", "QUIL"},       {"KIVA", "KIVA"},        {"Lumen2", ""},
        {"Lume", ""},              {"", ""},
    };
    // Every signature a name maps to must appear somewhere in the host table.
    std::set<ResType> in_table(std::begin(kHostGroups), std::end(kHostGroups));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ResType signature = MapSignature(c.name);
        EXPECT_EQ(signature, *c.signature ? PIChar2Type(c.signature) : 0u);
        if (signature) {
            EXPECT_TRUE(in_table.count(signature));
        }
    }
    EXPECT_EQ(MapSignature(nullptr), 0u);
}

TEST(PluginHostIdentity, CheckForHostAsksAboutTheSignaturesGroup) {
    // The table: groups ended by 0, the last entry ending the last group.
    EXPECT_EQ(kHostGroupEntries, 23);
    EXPECT_EQ(kHostGroups[kHostGroupEntries - 1], 0u);

    OSInfo lumen{};
    lumen.signature = PIChar2Type("LUMW");
    lumen.majorVersion = 4;
    lumen.minorVersion = 10;
    lumen.fixVersion = 22;
    lumen.systemClass = 11;
    // One byte per field from high to low: major 4, minor 10 (0x0A), fix 22 (0x16) and class 11
    // (0x0B).
    const int32 packed = 0x040A160B;
    const struct {
        const char* asked;
        int32 answer;
    } cases[] = {
        {"LUMN", packed},  // same group as the running host
        {"LUMX", packed},
        {"LUMW", packed},
        {"TSRA", 0},       // another group
        {"KIVW", 0},       // the last group
        {"NONE", 0},       // in no group
    };
    // A signature in the same group as the running host's signature returns the packed version. A
    // signature in any other group, or in none, returns 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(CheckForHost(lumen, PIChar2Type(c.asked)), c.answer);
    }
    // Zero only ends groups, so asking for it never matches.
    EXPECT_EQ(CheckForHost(lumen, 0), 0);
    const ResType group[] = {PIChar2Type("ABCD"), PIChar2Type("LUMW"), 0};
    // AppMatch walks a group up to its 0, so group + 2 is an empty group and null is answered with
    // 0.
    EXPECT_EQ(AppMatch(lumen, group), packed);
    EXPECT_EQ(AppMatch(lumen, group + 2), 0);
    EXPECT_EQ(AppMatch(lumen, nullptr), 0);
}

// GetOSInfo overwrites the 0x5A filler with zeros here. No table entry then matches a host, and
// this platform reports no window for the about box.
TEST(PluginHostIdentity, ThisPlatformHasNoHostInformation) {
    OSInfo info;
    std::memset(&info, 0x5A, sizeof info);
    GetOSInfo(&info);
    EXPECT_EQ(info.signature, 0u);
    EXPECT_EQ(info.majorVersion, 0);
    EXPECT_EQ(info.systemClass, 0);
    EXPECT_FALSE(IsMacOS(info.systemClass));
    EXPECT_FALSE(IsWindows(info.systemClass));
    for (const ResType s : kHostGroups) EXPECT_EQ(CheckForHost(s), 0);
    EXPECT_EQ(AppMatch(kHostGroups), 0);
    EXPECT_TRUE(IsRunningNatively());
    AboutRecord about{};
    EXPECT_EQ(HostGetPlatformWindowPtr(&about), nullptr);
}

}  // namespace
