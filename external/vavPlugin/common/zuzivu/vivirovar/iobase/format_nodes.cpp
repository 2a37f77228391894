/*
 * Builds the option schema for the file formats from the driver pools. Each factories front end
 * adds one subnode per pool member, named after that member and holding the options the member
 * declares. The detail helpers return a format's parsed node, or else its schema node. They also
 * write that node's options as text, each option as its name followed by its value.
 */
#include "vivirovar/iobase/format_nodes.h"

#include "vivirovar/common_driver.h"
#include "vivirovar/iobase/input_factories.h"
#include "vivirovar/iobase/output_factories.h"
#include "vivirovar/utils/charconv.h"

namespace vov::io {

namespace {

// One subnode per member of the pool, in registration order, holding the
// member's options.
void register_pool_formats(const common_driver::_common_pool& pool,
                           configuration::_config_node& node) {
    for (const common_driver::_common_subdriver* member : pool.members()) {
        // The flags mean not multiple, not mandatory and not alternative, so formats are optional
        // and each may appear at most once.
        configuration::_config_node format(member->name(), member->description(), false, false,
                                           false);
        member->register_parameters(format);
        // register_subnode stores a deep copy, so the local node may go out of scope. A member
        // name that is already a key in the node raises the logic error.
        node.register_subnode(format);
    }
}

}  // namespace

void _input_factories::register_formats(configuration::_config_node& node) const {
    // pool() creates the pool when needed, so the dereference never meets null.
    register_pool_formats(*pool(), node);
}

void _output_factories::register_formats(configuration::_config_node& node) const {
    register_pool_formats(*pool(), node);
}

namespace detail {

const configuration::_config_node& format_node(const configuration::_config_node& node,
                                               const std::string& format) {
    // The first parsed instance if the format appeared in the tokens, otherwise the schema node
    // with its default values.
    if (node.is_subnode_parsed(format)) return node.get_parsed_subnodes(format).at(0);
    return node.get_schema_subnode(format);
}

std::string format_options_text(const configuration::_config_node& format) {
    std::string text;
    // Names come in ascending order, and get_param gives each parsed value or its default. With
    // precision 0.2 the result is " precision 0.2"; a format without options gives an empty
    // string.
    for (const std::string& name : format.list_schema_params_names()) {
        const std::wstring& value = format.get_param(name);
        text += ' ' + name + ' ' + utils::_charconv::wcs2utf8(value);
    }
    return text;
}

}  // namespace detail

}  // namespace vov::io
