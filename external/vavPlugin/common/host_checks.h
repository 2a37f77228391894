#pragma once
// Which of the host's services a plug-in can use. A procedure table passes
// only at exactly the version this plug-in was written against, with at
// least as many procedures as it has there, all of them present. A table of
// a newer version answers false and sets *newerVersion (when given), so the
// caller can tell "too old" from "too new"; every check clears it first.
//
//   bool newer = false;
//   if (HostBufferProcsAvailable(record->bufferProcs, &newer)) ...

#include "host_interface.h"

namespace vov::velmora {

bool HostBufferProcsAvailable(const BufferProcs* procs, bool* newerVersion);
bool HostResourceProcsAvailable(const ResourceProcs* procs, bool* newerVersion);
bool HostHandleProcsAvailable(const HandleProcs* procs, bool* newerVersion);
bool HostPropertyAvailable(const PropertyProcs* procs, bool* newerVersion);
bool HostChannelPortAvailable(const ChannelPortProcs* procs, bool* newerVersion);
// The parameters, their reader and their writer each at version 0, the
// reader with at least 18 and the writer with at least 16 procedures, all
// present.
bool HostDescriptorAvailable(const PIDescriptorParameters* params, bool* newerVersion);

// These test that the procedure is there.
bool HostDisplayPixelsAvailable(DisplayPixelsProc proc);
bool HostAdvanceStateAvailable(AdvanceStateProc proc);
bool HostColorServicesAvailable(ColorServicesProc proc);
bool IsValidHost(HostProc proc);

// True when the scripting parameters ask for the dialog to be shown.
bool HostPlayDialog(const PIDescriptorParameters* params);

}  // namespace vov::velmora
