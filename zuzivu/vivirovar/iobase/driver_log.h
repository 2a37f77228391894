#pragma once
// The log line of a driver call: a load, a save or a transformation
// (private to the library's drivers).
//
//   driver_log_line("input", "tiff", params)
//     == "input (tiff) file /tmp/a.tif format auto"
//
// Every entry of the parameter set follows in ascending key order as
// " <key> <value>", the value in UTF-8, whichever format the key belongs to.

#include <string>

#include "vivirovar/config_params.h"

namespace vov::io::detail {

std::string driver_log_line(const std::string& direction, const std::string& format,
                            const configuration::_config_params& params);

// Writes the line to the library's log.
void log_driver_call(const std::string& direction, const std::string& format,
                     const configuration::_config_params& params);

}  // namespace vov::io::detail
