#pragma once
// The library's file formats, registered in one place.
//
// vov::io::init() hands one factory per format driver to the pools of the
// I/O framework ("input_driver", "output_driver"); from then on every format
// is found there by name or alias, and the "auto" probe tries the input
// formats in registration order:
//
//   vov::init();
//   vov::io::init();
//   std::unique_ptr<_input_file_itf> f(g_ifactories.create_any(stream));
//
// The registration table in format_drivers.cpp lists the drivers in that
// order, one row each; adding a driver is adding its row. The plug-in's build
// (VOV_PLUGIN_BUILD) registers only the rows marked for it, the Vav drivers.
//
// Registration happens once per process: later calls return at once and
// leave the pools as they are, so a host that initialises the library for
// every request keeps working. Call it while no other thread uses the
// library.

#include <string>

namespace vov::io {

void init();

// Registers the table's rows (with plugin_build only the plug-in's) into the
// named pools, in order; init() does this once with get_input_driver_id()
// and get_output_driver_id(). A name clash is the pool's _brxerror_logic:
// rows before it stay registered, later ones are not created.
void register_drivers(const std::string& input_pool, const std::string& output_pool,
                      bool plugin_build);

}  // namespace vov::io
