/*
 * Checks procedure tables from the host before they are used. Each table check clears the
 * newer-version flag, requires the table's version to equal the plug-in's constant and its
 * procedure count to reach the plug-in's count, then requires each listed procedure pointer to be
 * non-null. The descriptor check applies this to the parameters, the reader and the writer
 * together. The single-procedure checks only test for null.
 */
#include "host_checks.h"

namespace vov::velmora {

namespace {

// Version check of one table: true at the expected version; a newer one
// sets the flag.
bool version_matches(int16 version, int16 expected, bool* newerVersion) {
    // Only a greater version sets the flag, and nothing here clears it. A false result with the
    // flag clear therefore means absent, too old or incomplete. In the descriptor check, one newer
    // table among the three keeps the flag set.
    if (version > expected && newerVersion) *newerVersion = true;
    return version == expected;
}

template <class... Procs>
bool all_present(Procs... procs) {
    // A fold over &&: it is true for an empty pack and false as soon as any pointer is null.
    return ((procs != nullptr) && ...);
}

void clear(bool* newerVersion) {
    if (newerVersion) *newerVersion = false;
}

}  // namespace

bool HostBufferProcsAvailable(const BufferProcs* procs, bool* newerVersion) {
    clear(newerVersion);
    // The && chain short-circuits. A null table is never dereferenced, and the count and pointers
    // are read only after the version matches.
    return procs && version_matches(procs->bufferProcsVersion, vav_host::kBufferProcsVersion,
                                    newerVersion) &&
           procs->numBufferProcs >= vav_host::kBufferProcsCount &&
           all_present(procs->allocateProc, procs->lockProc, procs->unlockProc, procs->freeProc,
                       procs->spaceProc);
}

bool HostResourceProcsAvailable(const ResourceProcs* procs, bool* newerVersion) {
    clear(newerVersion);
    return procs && version_matches(procs->resourceProcsVersion, vav_host::kResourceProcsVersion,
                                    newerVersion) &&
           procs->numResourceProcs >= vav_host::kResourceProcsCount &&
           all_present(procs->countProc, procs->getProc, procs->deleteProc, procs->addProc);
}

bool HostHandleProcsAvailable(const HandleProcs* procs, bool* newerVersion) {
    clear(newerVersion);
    // host_handles.cpp calls six of these eight procedures without further checks once this
    // passes; the table is refused if any of the eight is missing.
    return procs && version_matches(procs->handleProcsVersion, vav_host::kHandleProcsVersion,
                                    newerVersion) &&
           procs->numHandleProcs >= vav_host::kHandleProcsCount &&
           all_present(procs->newProc, procs->disposeProc, procs->getSizeProc,
                       procs->setSizeProc, procs->lockProc, procs->unlockProc,
                       procs->recoverSpaceProc, procs->disposeRegularHandleProc);
}

bool HostPropertyAvailable(const PropertyProcs* procs, bool* newerVersion) {
    clear(newerVersion);
    return procs && version_matches(procs->propertyProcsVersion, vav_host::kPropertyProcsVersion,
                                    newerVersion) &&
           procs->numPropertyProcs >= vav_host::kPropertyProcsCount &&
           all_present(procs->getPropertyProc, procs->setPropertyProc);
}

bool HostChannelPortAvailable(const ChannelPortProcs* procs, bool* newerVersion) {
    clear(newerVersion);
    return procs && version_matches(procs->channelPortProcsVersion,
                                    vav_host::kChannelPortProcsVersion, newerVersion) &&
           procs->numChannelPortProcs >= vav_host::kChannelPortProcsCount &&
           all_present(procs->readPixelsProc, procs->writeBasePixelsProc,
                       procs->readPortForWritePortProc);
}

bool HostDescriptorAvailable(const PIDescriptorParameters* params, bool* newerVersion) {
    clear(newerVersion);
    if (!params) return false;
    // Unlike the table checks, the three parts are evaluated separately. The reader's and writer's
    // versions are still compared, and may set the flag, even when the parameters' own version
    // fails.
    const bool params_ok = version_matches(params->descriptorParametersVersion,
                                           vav_host::kDescriptorParametersVersion, newerVersion);
    const ReadDescriptorProcs* r = params->readDescriptorProcs;
    // A null reader makes read_ok false without being dereferenced; the same holds for the writer
    // below.
    const bool read_ok =
        r &&
        version_matches(r->readDescriptorProcsVersion, vav_host::kReadDescriptorProcsVersion,
                        newerVersion) &&
        r->numReadDescriptorProcs >= vav_host::kReadDescriptorProcsCount &&
        all_present(r->openReadDescriptorProc, r->closeReadDescriptorProc, r->getKeyProc,
                    r->getIntegerProc, r->getFloatProc, r->getUnitFloatProc, r->getBooleanProc,
                    r->getTextProc, r->getAliasProc, r->getEnumeratedProc, r->getClassProc,
                    r->getSimpleReferenceProc, r->getObjectProc, r->getCountProc,
                    r->getStringProc, r->getPinnedIntegerProc, r->getPinnedFloatProc,
                    r->getPinnedUnitFloatProc);
    const WriteDescriptorProcs* w = params->writeDescriptorProcs;
    // The writer's procedures are checked too: the descriptor helpers call
    // them without looking.
    const bool write_ok =
        w &&
        version_matches(w->writeDescriptorProcsVersion, vav_host::kWriteDescriptorProcsVersion,
                        newerVersion) &&
        w->numWriteDescriptorProcs >= vav_host::kWriteDescriptorProcsCount &&
        all_present(w->openWriteDescriptorProc, w->closeWriteDescriptorProc, w->putIntegerProc,
                    w->putFloatProc, w->putUnitFloatProc, w->putBooleanProc, w->putTextProc,
                    w->putAliasProc, w->putEnumeratedProc, w->putClassProc,
                    w->putSimpleReferenceProc, w->putObjectProc, w->putCountProc,
                    w->putStringProc, w->putScopedClassProc, w->putScopedObjectProc);
    // All three must pass; a complete reader with a missing writer answers false.
    return params_ok && read_ok && write_ok;
}

// These take the procedure itself, not a table, so there is no version or count to check.
bool HostDisplayPixelsAvailable(DisplayPixelsProc proc) { return proc != nullptr; }
bool HostAdvanceStateAvailable(AdvanceStateProc proc) { return proc != nullptr; }
bool HostColorServicesAvailable(ColorServicesProc proc) { return proc != nullptr; }
bool IsValidHost(HostProc proc) { return proc != nullptr; }

bool HostPlayDialog(const PIDescriptorParameters* params) {
    // Only the exact value kPlayDialogDisplay counts; null parameters answer false.
    return params && params->playInfo == vav_host::kPlayDialogDisplay;
}

}  // namespace vov::velmora
