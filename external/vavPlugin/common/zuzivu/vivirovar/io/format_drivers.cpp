// The plug-in's file formats: the Vav input and output drivers, registered
// once per process (the editor's build registers every format,
// zuzivu/vivirovar/io/format_drivers.cpp).

#include "vivirovar/io/format_drivers.h"

#include "vivirovar/common_driver.h"
#include "vivirovar/io/Vav_input.h"
#include "vivirovar/io/Vav_output.h"
#include "vivirovar/iobase/input_factories.h"
#include "vivirovar/iobase/output_factories.h"

namespace vov::io {

void register_drivers(const std::string& input_pool, const std::string& output_pool, bool) {
    common_driver::_common_driver::register_subdriver(input_pool,
                                                      new vav_input::_input_vav_factory);
    common_driver::_common_driver::register_subdriver(output_pool,
                                                      new vav_output::_vav_output_factory);
}

void init() {
    // Once per process: the pools keep their drivers for good, and a second
    // registration could only clash with the first.
    static bool registered = false;
    if (registered) return;
    registered = true;
    register_drivers(get_input_driver_id(), get_output_driver_id(), true);
}

}  // namespace vov::io
