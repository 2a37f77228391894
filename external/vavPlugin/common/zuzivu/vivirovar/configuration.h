#pragma once
// The root of a token configuration: the node "configuration", whose whole
// token list must be consumed.
//
//   _configuration config;
//   _config_node& output = config.register_subnode(
//       _config_node("output", "Output driver options", false, true, false));
//   config.parse_cmdline(tokens);   // "Error parsing configuration" for leftovers
//   const _config_node& parsed = config.get_parsed_subnodes("output").at(0);

#include "vivirovar/config_node.h"

namespace vov::configuration {

class _configuration : public _config_node {
public:
    _configuration();
    ~_configuration() override;

    // The node parse of _config_node.
    virtual unsigned long parse_cmdline(unsigned long pos, const _tokens& tokens);
    // Parses the whole list from position 0; a token left over raises
    // _brxerror_runtime "Error parsing configuration" with the reason
    // "Configuration: unrecognized command line option '<token>'".
    virtual void parse_cmdline(const _tokens& tokens);
};

}  // namespace vov::configuration
