// The Vav input format's options in the plug-in's build; the reader itself
// is the library's (zuzivu/vivirovar/io/Vav_input.cpp).

#include "vivirovar/io/Vav_input.h"

#include "vivirovar/intl/gettext.h"

namespace vov::io::vav_input {

std::string _input_vav_factory::name() const { return VAV_FORMAT_NAME; }

std::string _input_vav_factory::description() const {
    return intl::_gettext::dtr(G_IO_DOMAIN, VAV_FORMAT_DESCRIPTION);
}

void _input_vav_factory::register_parameters(configuration::_config_node&) const {
    // The format has no options.
}

void _input_vav_file::set_parameters(const configuration::_config_node&) {
    // No options: nothing to take.
}

}  // namespace vov::io::vav_input
