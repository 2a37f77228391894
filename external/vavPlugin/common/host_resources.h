#pragma once
// Resources for host plug-ins: those the host keeps in the document, through
// its resource procedures when they pass HostResourceProcsAvailable (without
// them there are none and adding answers -108), and the plug-in's own
// compiled-in resources (resources.h), which stand where a resource file
// would.
//
//   Str255 title;
//   HostGetString(120, title);

#include "host_interface.h"

namespace vov::velmora {

// The document's resource `index` (from 1) of the type; null when absent.
Handle HostGetPIResource(const ResourceProcs* procs, ResType type, int16 index);
int16 HostCountPIResources(const ResourceProcs* procs, ResType type);
OSErr HostAddPIResource(const ResourceProcs* procs, ResType type, Handle data);
void HostDeletePIResource(const ResourceProcs* procs, ResType type, int16 index);

// A new handle in *out holding the plug-in's resource of that type and id
// (a string resource "STR " is its length byte and characters); -192 and
// null when the plug-in has no such resource.
OSErr HostGetResource(const HandleProcs* procs, ResType type, int16 id, Handle* out);
// The plug-in's string resource of that id, empty when there is none.
void HostGetString(int16 id, unsigned char* out);

}  // namespace vov::velmora
