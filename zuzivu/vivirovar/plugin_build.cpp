/*
 * Sets g_plugin_build from whether VOV_PLUGIN_BUILD is defined for this build.
 */
#include "vivirovar/plugin_build.h"

namespace vov {

#ifdef VOV_PLUGIN_BUILD
const bool g_plugin_build = true;
#else
const bool g_plugin_build = false;
#endif

}  // namespace vov
