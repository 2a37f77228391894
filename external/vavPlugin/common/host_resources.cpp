/*
 * Reads resources from two sources. The document's resources are reached only through host
 * procedures that pass HostResourceProcsAvailable; without them, reads answer null or 0, adding
 * answers kMemFull and deleting does nothing. The plug-in's own resources come from the
 * compiled-in table, and only its strings are served. HostGetResource copies one of those strings
 * into a new host handle.
 */
#include "host_resources.h"

#include "host_checks.h"
#include "host_handles.h"
#include "host_strings.h"
#include "resources.h"

namespace vov::velmora {

namespace {

constexpr ResType kStringResource = 0x53545220;  // 'STR '

bool host_resources(const ResourceProcs* procs) {
    return HostResourceProcsAvailable(procs, nullptr);
}

// A linear search that returns the first entry with this id, or null when none has it.
const char* compiled_in_string(int16 id) {
    for (const auto& s : resources::kStrings)
        if (s.id == id) return s.first;
    return nullptr;
}

}  // namespace

Handle HostGetPIResource(const ResourceProcs* procs, ResType type, int16 index) {
    return host_resources(procs) ? procs->getProc(type, index) : nullptr;
}

int16 HostCountPIResources(const ResourceProcs* procs, ResType type) {
    return host_resources(procs) ? procs->countProc(type) : 0;
}

OSErr HostAddPIResource(const ResourceProcs* procs, ResType type, Handle data) {
    return host_resources(procs) ? procs->addProc(type, data) : vav_host::kMemFull;
}

void HostDeletePIResource(const ResourceProcs* procs, ResType type, int16 index) {
    if (host_resources(procs)) procs->deleteProc(type, index);
}

OSErr HostGetResource(const HandleProcs* procs, ResType type, int16 id, Handle* out) {
    if (!out) return vav_host::kParamErr;
    *out = nullptr;
    // Types other than the string type answer not-found even if the table had the id.
    if (type != kStringResource || !compiled_in_string(id)) return vav_host::kResNotFound;
    Str255 text;
    HostGetString(id, text);
    // The resource's bytes are the length byte and the characters.
    Handle h = HostNewHandle(procs, text[0] + 1);
    char* address = h ? HostLockHandle(procs, h, false) : nullptr;
    // A failed allocation and a failed lock both answer kMemFull, with *out left null.
    if (!address) {
        HostDisposeHandle(procs, h);
        return vav_host::kMemFull;
    }
    HostBlockMove(text, address, std::size_t(text[0]) + 1);
    HostUnlockHandle(procs, h);
    *out = h;
    return vav_host::kNoErr;
}

void HostGetString(int16 id, unsigned char* out) {
    // Emptied first, so an unknown id yields the empty string.
    PIResetString(out);
    if (const char* text = compiled_in_string(id)) HostStringCat(out, text);
}

}  // namespace vov::velmora
