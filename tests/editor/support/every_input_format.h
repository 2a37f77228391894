#pragma once
// Test support: the table of supported formats lists the formats whose input
// driver the library registered. Where the library is built without the
// camera raw reader, a stand-in "raw" format that recognises no content takes
// its place, so the table holds all of its formats.

#include <istream>
#include <stdexcept>

#include "core/facade/doraravovoz.h"
#include "vivirovar/common_driver.h"
#include "vivirovar/iobase/input_factories.h"

namespace editor_test {

class standInRawFactory : public vov::common_driver::_common_subdriver,
                          public vov::io::_input_factory_itf {
public:
    vov::configuration::_config_node get_schema() const override {
        return vov::configuration::_config_node("raw", "stand-in camera raw reader", {});
    }
    vov::io::_input_file_itf* create_file(std::istream&) const override {
        throw std::runtime_error("not a camera raw file");
    }
};

// Starts the library through the facade and makes sure "raw" is registered.
inline void register_every_input_format() {
    _doraravovoz::instance();
    if (!vov::io::g_ifactories.pool()->find_subdriver("raw"))
        vov::common_driver::_common_driver::register_subdriver(vov::io::get_input_driver_id(),
                                                               new standInRawFactory);
}

}  // namespace editor_test
