/*
 * Identifies the host a plug-in runs in. A private table maps file names to four-character
 * signatures, and kHostGroups collects signatures into groups, each ended by 0. The host
 * information is read on the first call to a one-argument AppMatch or CheckForHost and then
 * cached; here GetOSInfo only clears it, so its signature is 0 and both functions answer 0.
 * CheckForHost finds the group that holds a signature and passes that group's start to AppMatch,
 * which packs the version only when the host's own signature is in the group.
 */
#include "host_identity.h"

#include "host_strings.h"

namespace vov::velmora {

namespace {

// Packs four characters into a ResType, the first in the most significant byte, so "ABCD" gives
// 0x41424344. Each character is cast to unsigned char first, so a byte above 0x7F cannot
// sign-extend into the higher bytes.
constexpr ResType code(const char (&text)[5]) {
    return ResType(static_cast<unsigned char>(text[0])) << 24 |
           ResType(static_cast<unsigned char>(text[1])) << 16 |
           ResType(static_cast<unsigned char>(text[2])) << 8 |
           ResType(static_cast<unsigned char>(text[3]));
}

struct HostName {
    const char* file_name;
    ResType signature;
};

// MapSignature searches this table in order, and the first name that matches wins.
constexpr HostName kHostNames[] = {
    {"vav_host", code("VAVH")},       {"vav_host.exe", code("VAVW")},
    {"REV Arozezor", code("AROZ")},   {"REV Arozezor.exe", code("AROW")},
    {"Lumen", code("LUMN")},          {"Lumen.exe", code("LUMW")},
    {"Tessera", code("TSRA")},        {"Tessera.exe", code("TSRW")},
    {"Orrery", code("ORRY")},         {"Quillon", code("QUIL")},
    {"Kiva", code("KIVA")},
};

const OSInfo& process_info() {
    // The static local is initialised once, on the first call, and is thread-safe under C++11;
    // every later call returns the cached copy.
    static const OSInfo info = [] {
        OSInfo i;
        GetOSInfo(&i);
        return i;
    }();
    return info;
}

}  // namespace

// CheckForHost relies on every group, including the last, ending in 0. The initialisers add up to
// 23, matching kHostGroupEntries.
const ResType kHostGroups[kHostGroupEntries] = {
    code("VAVH"), code("VAVW"), 0,                // the stand-in host
    code("AROZ"), code("AROW"), 0,                // the editor
    code("LUMN"), code("LUMW"), code("LUMX"), 0,
    code("TSRA"), code("TSRW"), 0,
    code("ORRY"), code("ORRW"), code("ORRL"), 0,
    code("QUIL"), code("QUIW"), 0,
    code("KIVA"), code("KIVW"), 0,
};

void ClearOSInfo(OSInfo* info) {
    if (info) *info = OSInfo{};
}

void GetOSInfo(OSInfo* info) { ClearOSInfo(info); }

int16 MapStage(uint8_t stage) {
    switch (stage) {
        case 0x20: return 0;
        case 0x40: return 1;
        case 0x60: return 2;
        default: return 3;
    }
}

int16 MapSystem(int32 majorVersion) {
    switch (majorVersion) {
        case 6: return 1;
        case 8: return 3;
        default: return 2;
    }
}

ResType MapSignature(const char* hostFileName) {
    if (!hostFileName) return 0;
    for (const auto& host : kHostNames)
        if (HostMatch(hostFileName, host.file_name, true, PIstrlen(hostFileName)) == 0)
            return host.signature;
    return 0;
}

bool IsWindows(int16 systemClass) { return systemClass >= 10 && systemClass <= 12; }
bool IsMacOS(int16 systemClass) { return systemClass >= 1 && systemClass <= 3; }

int32 AppMatch(const ResType* group) { return AppMatch(process_info(), group); }

int32 AppMatch(const OSInfo& info, const ResType* group) {
    // Returning here at once handles both a null group and a cleared info.
    if (!group || info.signature == 0) return 0;
    for (; *group != 0; ++group) {
        if (*group != info.signature) continue;
        // Each field keeps only its low byte. For example, version 12.1.3 with system class 10
        // packs to 0x0C01030A.
        const uint32_t packed = uint32_t(info.majorVersion & 0xFF) << 24 |
                                uint32_t(info.minorVersion & 0xFF) << 16 |
                                uint32_t(info.fixVersion & 0xFF) << 8 |
                                uint32_t(info.systemClass & 0xFF);
        return static_cast<int32>(packed);
    }
    return 0;
}

int32 CheckForHost(ResType signature) { return CheckForHost(process_info(), signature); }

int32 CheckForHost(const OSInfo& info, ResType signature) {
    // A zero signature must stop here, because otherwise it would match the first group
    // terminator.
    if (signature == 0) return 0;
    // group holds the index just past the latest 0, which is where the group being scanned starts.
    // For "LUMX" at index 8, group is 6, so AppMatch sees LUMN, LUMW and LUMX.
    int group = 0;
    for (int i = 0; i < kHostGroupEntries; ++i) {
        if (kHostGroups[i] == signature) return AppMatch(info, kHostGroups + group);
        if (kHostGroups[i] == 0) group = i + 1;
    }
    return 0;
}

bool IsRunningNatively() { return true; }

void* HostGetPlatformWindowPtr(const AboutRecord*) { return nullptr; }

}  // namespace vov::velmora
