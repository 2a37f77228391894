#include "vivirovar/iobase/driver_log.h"

#include "vivirovar/utils/charconv.h"

namespace vov::io::detail {

std::string driver_log_line(const std::string& direction, const std::string& format,
                            const configuration::_config_params& params) {
    std::string line = direction + " (" + format + ")";
    for (const auto& [key, value] : params)
        line += " " + key + " " + utils::_charconv::wcs2utf8(value);
    return line;
}

void log_driver_call(const std::string& direction, const std::string& format,
                     const configuration::_config_params& params) {
    const std::string line = driver_log_line(direction, format, params);
    // TODO: hand the line to vov::utils::logger::log when the library's
    // logger is merged; until then loads and saves are not traced.
    static_cast<void>(line);
}

}  // namespace vov::io::detail
