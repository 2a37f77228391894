#include "vivirovar/iobase/format_nodes.h"

#include "vivirovar/utils/charconv.h"

namespace vov::io::detail {

void register_pool_formats(const common_driver::_common_pool& pool,
                           configuration::_config_node& node) {
    for (const common_driver::_common_subdriver* member : pool.members()) {
        configuration::_config_node format(member->name(), member->description(), false, false,
                                           false);
        member->register_parameters(format);
        node.register_subnode(format);
    }
}

const configuration::_config_node& format_node(const configuration::_config_node& node,
                                               const std::string& format) {
    if (node.is_subnode_parsed(format)) return node.get_parsed_subnodes(format).at(0);
    return node.get_schema_subnode(format);
}

std::string format_options_text(const configuration::_config_node& format) {
    std::string text;
    for (const std::string& name : format.list_schema_params_names()) {
        const std::wstring& value = format.get_param(name);
        text += ' ' + name + ' ' + utils::_charconv::wcs2utf8(value);
    }
    return text;
}

}  // namespace vov::io::detail
