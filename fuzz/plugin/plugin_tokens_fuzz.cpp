// The plug-in's token configuration over untrusted token lists:
//   ./build-fuzz/fuzz/plugin_tokens_fuzz -max_total_time=300
// The input is split at newlines into tokens, each byte one character. The
// first byte chooses the schema (the plug-in's writing configuration, or a
// tree with every parameter type, multiple subnodes and alternatives) and
// the start position. A parse either refuses with one of the library's
// errors or leaves a tree whose every getter answers; copies and
// self-assignment keep it whole.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vivirovar/config_node.h"
#include "vivirovar/configuration.h"
#include "vivirovar/zorerror.h"

namespace {

using vov::configuration::_config_node;
using vov::configuration::_config_param;
using vov::configuration::_configuration;

_configuration writing_schema() {
    _configuration config;
    _config_node& output = config.register_subnode(
        _config_node("output", "Output driver options", false, true, false));
    output.register_param(_config_param("file", "output file name", L""));
    output.register_param(_config_param("format", "output driver name", L"auto"));
    output.register_param(_config_param("original", _config_param::vt_bool, "original", L"false"));
    _config_node& vav = output.register_subnode(_config_node("vav", "Vav", false, false, false));
    vav.register_param(_config_param("precision", _config_param::vt_float, "precision", L"1.0"));
    return config;
}

_configuration rich_schema() {
    _configuration config;
    config.register_param(_config_param("n", _config_param::vt_int, "n", L"0"));
    config.register_param(_config_param("flag", _config_param::vt_bool, "flag", L"no"));
    _config_node item("item", "i", true, false, false);
    item.register_param(_config_param("x", _config_param::vt_float, "x", L"0.5"));
    item.register_param(_config_param("n", _config_param::vt_int, "n", L"1"));
    _config_node leaf("leaf", "l", true, false, false);
    leaf.register_param(_config_param("s", "s", L""));
    item.register_subnode(leaf);
    config.register_subnode(item);
    config.register_subnode(_config_node("a", "a", true, false, true));
    _config_node& b = config.register_subnode(_config_node("b", "b", false, false, true));
    b.register_subnode(item);
    return config;
}

// Reads every parameter and walks every parsed subnode.
void walk(const _config_node& node, int depth) {
    for (const std::string& name : node.list_schema_params_names()) {
        const _config_param& p = node.get_param(name);
        (void)float(p);
        (void)int(p);
        (void)bool(p);
        if (node.is_param_parsed(name)) (void)node.get_parsed_param(name);
    }
    for (const std::string& name : node.list_schema_subnodes_names()) {
        if (!node.is_subnode_parsed(name)) continue;
        const auto& instances = node.get_parsed_subnodes(name);
        for (std::size_t i = 0; i < instances.size(); ++i) walk(instances.at(i), depth + 1);
    }
    if (depth > 8) __builtin_trap();  // deeper than any schema here
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t mode = data[0];
    std::vector<std::wstring> tokens(1);
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == '\n')
            tokens.emplace_back();
        else
            tokens.back().push_back(wchar_t(data[i]));
    }
    _configuration config = (mode & 1) ? rich_schema() : writing_schema();
    try {
        if (mode & 2)
            config.parse_cmdline(tokens);
        else
            config.parse_cmdline((mode >> 2) % 8, tokens);
    } catch (const vov::_brxerror&) {
        // Refused: what was parsed so far must still read.
    }
    walk(config, 0);
    _configuration copy(config);
    _config_node& same = copy;
    copy = static_cast<const _configuration&>(same);
    walk(copy, 0);
    return 0;
}
