#pragma once
// The format subnodes of a driver's node (private to the plug-in's drivers).
// Their source also lists the formats of both factory front ends as
// subnodes (_input_factories::register_formats and
// _output_factories::register_formats).

#include <string>

#include "vivirovar/config_node.h"

namespace vov::io::detail {

// The node of the format: its parsed instance when the tokens named it,
// else its schema node.
const configuration::_config_node& format_node(const configuration::_config_node& node,
                                               const std::string& format);

// " <name> <value>" for every option of the format node, names ascending.
std::string format_options_text(const configuration::_config_node& format);

}  // namespace vov::io::detail
