#pragma once
// Which of the two libraries this is: the plug-in's build, compiled with
// VOV_PLUGIN_BUILD, or the editor's.
//
// Sources whose only difference between the builds is a choice made at run
// time read this flag instead of testing the define, so that both libraries
// share one compiled object of them; only plugin_build.cpp is compiled twice.

namespace vov {

extern const bool g_plugin_build;

}  // namespace vov
