#pragma once
// Which host and system a plug-in runs in. The host's identity is read
// once per process; on this platform there is nothing to read it from, so
// it stays cleared and AppMatch and CheckForHost answer 0.
//
//   if (CheckForHost(MapSignature("REV Arozezor")) != 0) ...

#include <cstdint>

#include "host_interface.h"

namespace vov::velmora {

// The running host: its signature, version and release stage (0 development,
// 1 alpha, 2 beta, 3 release), and the system class (1 to 3 the classic
// system's generations, 10 to 12 Windows'; 0 unknown).
struct OSInfo {
    ResType signature;
    int16 majorVersion;
    int16 minorVersion;
    int16 fixVersion;
    int16 stage;
    int16 systemClass;
};

void ClearOSInfo(OSInfo* info);
// Cleared on this platform.
void GetOSInfo(OSInfo* info);

// A version record's stage byte: 0x20 gives 0, 0x40 1, 0x60 2, any other 3.
int16 MapStage(uint8_t stage);
// A system's major version: 6 gives 1, 8 gives 3, any other 2.
int16 MapSystem(int32 majorVersion);
// The signature of a host by its file name (ASCII case ignored); 0 for a
// host this plug-in does not know.
ResType MapSignature(const char* hostFileName);

bool IsWindows(int16 systemClass);
bool IsMacOS(int16 systemClass);

// The host's version packed as major, minor, fix and system class, a byte
// each from the most significant, when the host's signature is in the
// zero-terminated group; else 0. The one-argument forms use the process's
// host information.
int32 AppMatch(const ResType* group);
int32 AppMatch(const OSInfo& info, const ResType* group);
// AppMatch for the group of known hosts that holds signature; 0 when no
// group holds it.
int32 CheckForHost(ResType signature);
int32 CheckForHost(const OSInfo& info, ResType signature);

// The groups of known host signatures, each ended by 0.
inline constexpr int kHostGroupEntries = 23;
extern const ResType kHostGroups[kHostGroupEntries];

// True: the plug-in runs as the host's own code.
bool IsRunningNatively();
// Null: there is no platform window to give.
void* HostGetPlatformWindowPtr(const AboutRecord* about);

}  // namespace vov::velmora
