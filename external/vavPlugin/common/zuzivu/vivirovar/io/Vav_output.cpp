// The Vav output format's options in the plug-in's build; the writer itself
// is the library's (zuzivu/vivirovar/io/Vav_output.cpp).

#include "vivirovar/io/Vav_output.h"

#include <locale>
#include <sstream>

#include "vivirovar/intl/gettext.h"

namespace vov::io::vav_output {

namespace {

// The default as the option's text: one decimal, classic locale ("1.0").
std::wstring default_precision_text() {
    std::wostringstream text;
    text.imbue(std::locale::classic());
    text.setf(std::ios_base::fixed, std::ios_base::floatfield);
    text.precision(1);
    text << VAV_PRECISION_DEFAULT;
    return text.str();
}

}  // namespace

std::string _vav_output_factory::name() const { return VAV_FORMAT_NAME; }

std::string _vav_output_factory::description() const {
    return intl::_gettext::dtr(G_IO_DOMAIN, VAV_FORMAT_DESCRIPTION);
}

void _vav_output_factory::register_parameters(configuration::_config_node& node) const {
    node.register_param(configuration::_config_param(
        VAV_PRECISION_NAME, configuration::_config_param::vt_float,
        intl::_gettext::dtr(G_IO_DOMAIN, VAV_PRECISION_DESCRIPTION), default_precision_text()));
}

void _vav_output_file::set_parameters(const configuration::_config_node& node) {
    // Without a parsed value the file keeps the precision it was made with.
    if (node.is_param_parsed(VAV_PRECISION_NAME))
        set_precision(node.get_parsed_param(VAV_PRECISION_NAME));
}

}  // namespace vov::io::vav_output
