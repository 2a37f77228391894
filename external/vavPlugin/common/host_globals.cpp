/*
 * Defines the shared host pointers, each null until first assigned.
 */
#include "host_globals.h"

namespace vov::velmora {

SPBasicSuite* sSPBasic = nullptr;
HandleProcs* g_handleProcs = nullptr;
SPPluginRef gPlugInRef = nullptr;

}  // namespace vov::velmora
