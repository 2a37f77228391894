/*
 * Builds the single log line of a driver call from its direction, the format name and the
 * parameter set, and hands it to the library's logger.
 */
#include "vivirovar/iobase/driver_log.h"

#include "vivirovar/utils/charconv.h"
#include "vivirovar/utils/logger.h"

namespace vov::io::detail {

std::string driver_log_line(const std::string& direction, const std::string& format,
                            const configuration::_config_params& params) {
    std::string line = direction + " (" + format + ")";
    // Entries follow the parameter set's own iteration order; each wide value is converted to
    // UTF-8 before it is appended.
    for (const auto& [key, value] : params)
        line += " " + key + " " + utils::_charconv::wcs2utf8(value);
    return line;
}

void log_driver_call(const std::string& direction, const std::string& format,
                     const configuration::_config_params& params) {
    utils::logger::log(driver_log_line(direction, format, params));
}

}  // namespace vov::io::detail
