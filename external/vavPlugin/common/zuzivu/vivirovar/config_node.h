#pragma once
// The plug-in's option tree: a node declares typed parameters and subnodes
// (its schema) and is filled by parsing a list of wide-text tokens that
// reads like a command line (its parsed state).
//
//   _config_node output("output", "Output driver options", false, true, false);
//   output.register_param(_config_param("file", "output file name", L""));
//   _config_node& vav = output.register_subnode(_config_node("vav", "Vav", false, false, false));
//   vav.register_param(_config_param("precision", _config_param::vt_float, "...", L"1.0"));
//
//   // tokens: file /tmp/a.vav vav precision 0.2
//   output.parse_cmdline(0, tokens);
//   float p = output.get_parsed_subnodes("vav").at(0).get_param("precision");
//
// One node's tokens are its parameters (a name and one argument each), then
// its subnodes (a name and that subnode's own tokens), then optionally its
// end marker "end<name>". A parse stops at the end of the list, at its end
// marker (consumed), at an enclosing node's end marker or at a token that
// names nothing the node accepts (both left to the enclosing nodes). Names
// are compared as UTF-8, case-sensitively; arguments are taken as given.
//
// Every parsed subnode is a fresh copy of its schema node; copies of a node
// are deep, schema and parsed state alike. Errors are the library's:
// _brxerror_logic for a misuse of the schema, _brxerror_runtime "Error in
// command line" (the reason in why) for tokens the schema does not accept.
// A failed parse keeps what it parsed so far; the next parse starts afresh.
//
// This class is the plug-in's own; the editor's option schema of the same
// name is another class and never shares a deliverable with it.

#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "vivirovar/config_param.h"
#include "vivirovar/simplified_pvector.h"

namespace vov::configuration {

class _config_node {
public:
    using _tokens = std::vector<std::wstring>;

    _config_node(const std::string& name, const std::string& description, bool allow_multiple,
                 bool is_mandatory, bool is_alternative);
    _config_node(const _config_node& other) = default;
    _config_node& operator=(const _config_node& other) = default;
    virtual ~_config_node();

    const std::string& name() const { return m_name; }
    const std::string& description() const { return m_description; }
    bool allow_multiple() const { return m_allow_multiple; }
    bool is_mandatory() const { return m_is_mandatory; }
    bool is_alternative() const { return m_is_alternative; }

    // Stores a copy in the schema and returns it; a name already used by a
    // parameter or a subnode raises "Subnode or parameter <name> already
    // registered" and stores nothing.
    _config_param& register_param(const _config_param& param);
    // Stores a deep copy in the schema and returns it, open to further
    // registration. Alternatives must agree on is_mandatory ("Node '<name>':
    // all alternatives should be mandatory or optional altogether").
    _config_node& register_subnode(const _config_node& node);

    // Replaces the parsed state by what the tokens from pos on give; returns
    // the position after this node's tokens. From a position at or past the
    // end nothing is read (mandatory subnodes are still required).
    unsigned long parse_cmdline(unsigned long pos, const _tokens& tokens);
    // The two halves of parse_cmdline, without clearing the parsed state.
    unsigned long parse_params(unsigned long pos, const _tokens& tokens);
    unsigned long parse_subnodes(unsigned long pos, const _tokens& tokens);

    // The parsed parameter if it was given, else the schema's (its default).
    const _config_param& get_param(const std::string& name) const;
    const _config_param& get_parsed_param(const std::string& name) const;
    _config_param& get_schema_param(const std::string& name);
    const _config_param& get_schema_param(const std::string& name) const;
    _config_node& get_schema_subnode(const std::string& name);
    const _config_node& get_schema_subnode(const std::string& name) const;
    // The parsed instances in token order; never empty.
    const _simplified_pvector<_config_node>& get_parsed_subnodes(const std::string& name) const;

    // Registered names in ascending byte order.
    std::list<std::string> list_schema_params_names() const;
    std::list<std::string> list_schema_subnodes_names() const;

    bool is_param_registered(const std::string& name) const;
    bool is_subnode_registered(const std::string& name) const;
    bool is_param_parsed(const std::string& name) const;
    bool is_subnode_parsed(const std::string& name) const;

    // The token that closes the node: "end" and its name.
    std::string make_endmarker() const;

private:
    std::string m_name;
    std::string m_description;
    bool m_allow_multiple;
    bool m_is_mandatory;
    bool m_is_alternative;
    int m_alternatives_count = 0;
    // The is_mandatory of the first alternative registered.
    bool m_alternatives_mandatory = false;
    std::map<std::string, _config_param> m_schema_params;
    std::map<std::string, _config_param> m_parsed_params;
    std::map<std::string, _simplified_pvector<_config_node>> m_schema_subnodes;
    std::map<std::string, _simplified_pvector<_config_node>> m_parsed_subnodes;
    std::set<std::string> m_mandatory_names;
};

}  // namespace vov::configuration
