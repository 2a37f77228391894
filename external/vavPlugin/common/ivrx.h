#pragma once
// State of the plug-in's entry during one call, and the globals record the
// host keeps for the plug-in between the calls of one operation.

#include <cstdint>

#include "host_interface.h"

namespace vov::velmora {

// Kept in a host handle in the host's data slot.
struct _globals {
    float precision;  // the Vav precision of a save
};

extern FormatRecord* g_FormatRecord;
extern intptr_t* g_DataHandle;
extern int16* g_Result;
extern _globals* g_Data;

}  // namespace vov::velmora
