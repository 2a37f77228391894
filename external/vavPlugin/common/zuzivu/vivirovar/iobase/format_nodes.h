#pragma once
// The format subnodes of a driver's node (private to the plug-in's drivers).

#include "vivirovar/common_driver.h"
#include "vivirovar/config_node.h"

namespace vov::io::detail {

// One subnode per member of the pool, in registration order, holding the
// member's options.
void register_pool_formats(const common_driver::_common_pool& pool,
                           configuration::_config_node& node);

// The node of the format: its parsed instance when the tokens named it,
// else its schema node.
const configuration::_config_node& format_node(const configuration::_config_node& node,
                                               const std::string& format);

// " <name> <value>" for every option of the format node, names ascending.
std::string format_options_text(const configuration::_config_node& format);

}  // namespace vov::io::detail
