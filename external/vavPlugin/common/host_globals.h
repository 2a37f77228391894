#pragma once
// The host's services of the current call, refreshed by the entry at the
// start of every call: the allocation operators, the suite holders and the
// dialogs reach the host through them.

#include "host_interface.h"

namespace vov::velmora {

extern SPBasicSuite* sSPBasic;
extern HandleProcs* g_handleProcs;
extern SPPluginRef gPlugInRef;

}  // namespace vov::velmora
