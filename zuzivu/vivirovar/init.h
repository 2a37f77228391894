#pragma once
// Library start-up and the library's version.
//
// vov::init() prepares the library's global state and must run before any
// other library call:
//
//   vov::init();
//   vov::io::init();               // then the registries, where used
//
// In order it sizes the thread pool ("ZUZ_NUM_THREADS"), builds the converter
// graph between colour coordinate systems, installs the file logger when
// "ZUZ_LOG_FILE" asks for one and writes its greeting, and builds the
// human-gamut locus. It may be called again (a plug-in calls it for every host
// request): the pool, the graph and the locus are made once per process and
// stay as they are, so converters made earlier keep working; only the logger
// step is repeated, which installs a new file logger (dump numbers start
// again at 0) and writes the greeting once more. Not thread-safe: call it
// while no other thread uses the library.

#include <string>

namespace vov {

void init();

// "4.10.22.4387".
std::string get_library_version();

}  // namespace vov
