/*
 * Implements the option tree in two parts: a schema built by the register calls, and a parsed
 * state filled by walking the token list. Parameters live in maps keyed by name. Each subnode name
 * maps to a pointer vector that holds one deep copy in the schema, and one copy per occurrence in
 * the parsed state. parse_cmdline clears the parsed state, then reads parameters and then
 * subnodes, recursing into a fresh copy of the schema subnode for each occurrence. Getters look in
 * the parsed state first and fall back to the schema. Schema misuse raises logic errors;
 * unacceptable tokens raise runtime errors.
 */
#include "vivirovar/config_node.h"

#include <utility>

#include "vivirovar/intl/gettext.h"
#include "vivirovar/utils/charconv.h"
#include "zuzivu/throwif.h"

namespace vov::configuration {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/config_node";
constexpr const char* kCommandLineError = "Error in command line";

// A message pattern of the core domain, placeholders bound by the caller.
utils::_mformat iformat(const char* pattern) {
    return utils::_mformat(intl::_gettext::dtr(G_CORE_DOMAIN, pattern));
}

[[noreturn]] void logic_error(int line, const utils::_mformat& message) {
    brxthrowif_impl<_brxerror_logic>(kSource, line, message);
}

[[noreturn]] void command_line_error(int line, const utils::_mformat& reason) {
    brxthrowif_impl<_brxerror_runtime>(kSource, line, kCommandLineError, reason);
}

std::string utf8(const std::wstring& token) { return utils::_charconv::wcs2utf8(token); }

}  // namespace

_config_node::_config_node(const std::string& name, const std::string& description,
                           bool allow_multiple, bool is_mandatory, bool is_alternative)
    : m_name(name),
      m_description(description),
      m_allow_multiple(allow_multiple),
      m_is_mandatory(is_mandatory),
      m_is_alternative(is_alternative) {}

_config_node::~_config_node() = default;

// For a node named "vav" this gives "endvav".
std::string _config_node::make_endmarker() const { return "end" + m_name; }

_config_param& _config_node::register_param(const _config_param& param) {
    // Parameters and subnodes share one name space, so a token never names both.
    if (is_param_registered(param.name()) || is_subnode_registered(param.name()))
        logic_error(__LINE__,
                    utils::_mformat("Subnode or parameter {0} already registered") % param.name());
    // Duplicates were rejected above, so emplace always inserts; the returned map element stays
    // valid when later entries are added.
    return m_schema_params.emplace(param.name(), param).first->second;
}

_config_node& _config_node::register_subnode(const _config_node& node) {
    if (is_param_registered(node.name()) || is_subnode_registered(node.name()))
        logic_error(__LINE__,
                    utils::_mformat("Subnode or parameter {0} already registered") % node.name());
    // operator[] creates the slot; the heap copy pushed into it becomes the schema entry at index
    // 0.
    _simplified_pvector<_config_node>& slot = m_schema_subnodes[node.name()];
    slot.push_back(new _config_node(node));
    _config_node& stored = slot.at(0);
    if (stored.is_alternative()) {
        // The first alternative fixes the mode, and each later one must match it. For example, a
        // mandatory first alternative followed by an optional one raises the logic error.
        if (m_alternatives_count == 0)
            m_alternatives_mandatory = stored.is_mandatory();
        else if (stored.is_mandatory() != m_alternatives_mandatory)
            logic_error(__LINE__, iformat("Node ''{0}'': all alternatives should be mandatory or "
                                          "optional altogether") %
                                      m_name);
        ++m_alternatives_count;
    }
    // Recorded so that parse_subnodes can check that these names were found.
    if (stored.is_mandatory()) m_mandatory_names.insert(stored.name());
    return stored;
}

unsigned long _config_node::parse_cmdline(unsigned long pos, const _tokens& tokens) {
    // Clearing makes each parse start afresh; a parse that throws partway keeps what it had
    // stored.
    m_parsed_params.clear();
    m_parsed_subnodes.clear();
    pos = parse_params(pos, tokens);
    pos = parse_subnodes(pos, tokens);
    // Only this step consumes the end marker, because both halves stop at it. Example for
    // "output": the tokens "file /tmp/a.vav vav precision 0.2 endvav". Parameters end at 2 on
    // "vav". The vav copy reads "precision" from 3 to 5 and stops at "endvav", then consumes it
    // here and returns 6.
    if (pos < tokens.size() && utf8(tokens[pos]) == make_endmarker()) ++pos;
    return pos;
}

unsigned long _config_node::parse_params(unsigned long pos, const _tokens& tokens) {
    const std::string end = make_endmarker();
    const unsigned long n = tokens.size();
    while (pos < n) {
        const std::string t = utf8(tokens[pos]);
        if (t == end) break;
        const auto schema = m_schema_params.find(t);
        if (schema == m_schema_params.end()) break;
        // The name is the last token, so its argument is missing.
        if (pos == n - 1)
            command_line_error(
                __LINE__, iformat("Node ''{0}'': parameter ''{1}'' has no argument") % m_name % t);
        // The entry is refilled from the schema and then set, so a parameter given twice keeps the
        // later argument. set raises the conversion error for a bad number.
        _config_param& parsed = m_parsed_params[t];
        parsed = schema->second;
        parsed.set(tokens[pos + 1]);
        pos += 2;
    }
    return pos;
}

unsigned long _config_node::parse_subnodes(unsigned long pos, const _tokens& tokens) {
    const std::string end = make_endmarker();
    const unsigned long n = tokens.size();
    // seen holds names already parsed in this call, for the non-multiple check; found counts
    // alternatives parsed in this call.
    std::set<std::string> seen;
    int found = 0;
    while (pos < n) {
        const std::string t = utf8(tokens[pos]);
        if (t == end) break;
        const auto schema = m_schema_subnodes.find(t);
        // Once subnodes have started, a parameter name also ends up here and ends this node's
        // parse, leaving the token to the enclosing nodes.
        if (schema == m_schema_subnodes.end()) break;
        const _config_node& registered = schema->second.at(0);
        if (!registered.allow_multiple() && seen.count(t) != 0)
            command_line_error(
                __LINE__,
                iformat("Node ''{0}'': found non-multiple subnode ''{1}'' twice") % m_name % t);
        if (registered.is_alternative()) {
            // Any second alternative conflicts, even a repeat of the same name that allows
            // multiple instances.
            if (found > 0)
                command_line_error(
                    __LINE__,
                    iformat("Node ''{0}'': alternative node ''{1}'' conflicts with previous") %
                        m_name % t);
            ++found;
        }
        seen.insert(t);
        _simplified_pvector<_config_node>& instances = m_parsed_subnodes[t];
        instances.push_back(new _config_node(registered));
        // The subnode's tokens start after its name, and the copy's returned position is where
        // this loop continues.
        pos = instances.at(instances.size() - 1).parse_cmdline(pos + 1, tokens);
    }
    for (const std::string& name : m_mandatory_names) {
        // Mandatory alternatives are skipped here and checked as a group below, since only one of
        // them may appear.
        if (get_schema_subnode(name).is_alternative()) continue;
        if (!is_subnode_parsed(name))
            command_line_error(
                __LINE__, iformat("Node ''{0}'': mandatory subnode {1} not found") % m_name % name);
    }
    // This applies only when the registered alternatives are mandatory; for example, mandatory "a"
    // and "b" with neither in the tokens raise the error.
    if (m_alternatives_count > 0 && m_alternatives_mandatory && found == 0)
        command_line_error(__LINE__,
                           iformat("Node ''{0}'': mandatory alternatives were not found") % m_name);
    return pos;
}

const _config_param& _config_node::get_param(const std::string& name) const {
    const auto parsed = m_parsed_params.find(name);
    if (parsed != m_parsed_params.end()) return parsed->second;
    // An unregistered name raises the logic error from get_schema_param.
    return get_schema_param(name);
}

const _config_param& _config_node::get_parsed_param(const std::string& name) const {
    const auto parsed = m_parsed_params.find(name);
    // Unlike the schema getters, a missing value here is reported as a command-line error.
    if (parsed == m_parsed_params.end())
        command_line_error(
            __LINE__, iformat("Node ''{0}'': Parameter ''{1}'' was not scanned") % m_name % name);
    return parsed->second;
}

_config_param& _config_node::get_schema_param(const std::string& name) {
    // The non-const overload reuses the const lookup.
    return const_cast<_config_param&>(std::as_const(*this).get_schema_param(name));
}

const _config_param& _config_node::get_schema_param(const std::string& name) const {
    const auto schema = m_schema_params.find(name);
    if (schema == m_schema_params.end())
        logic_error(__LINE__,
                    iformat("Node ''{0}'': Parameter ''{1}'' is not registered") % m_name % name);
    return schema->second;
}

_config_node& _config_node::get_schema_subnode(const std::string& name) {
    return const_cast<_config_node&>(std::as_const(*this).get_schema_subnode(name));
}

const _config_node& _config_node::get_schema_subnode(const std::string& name) const {
    const auto schema = m_schema_subnodes.find(name);
    if (schema == m_schema_subnodes.end())
        logic_error(__LINE__,
                    iformat("Node ''{0}'': subnode ''{1}'' is not registered") % m_name % name);
    return schema->second.at(0);
}

const _simplified_pvector<_config_node>& _config_node::get_parsed_subnodes(
    const std::string& name) const {
    const auto parsed = m_parsed_subnodes.find(name);
    // An entry with no instances counts as not parsed, so a returned vector always has at least
    // index 0.
    if (parsed == m_parsed_subnodes.end() || parsed->second.size() == 0)
        logic_error(__LINE__,
                    iformat("Node ''{0}'': none of ''{1}'' subnodes were parsed") % m_name % name);
    return parsed->second;
}

std::list<std::string> _config_node::list_schema_params_names() const {
    std::list<std::string> names;
    // Map iteration yields the names in ascending key order.
    for (const auto& entry : m_schema_params) names.push_back(entry.first);
    return names;
}

std::list<std::string> _config_node::list_schema_subnodes_names() const {
    std::list<std::string> names;
    for (const auto& entry : m_schema_subnodes) names.push_back(entry.first);
    return names;
}

bool _config_node::is_param_registered(const std::string& name) const {
    return m_schema_params.count(name) != 0;
}

bool _config_node::is_subnode_registered(const std::string& name) const {
    return m_schema_subnodes.count(name) != 0;
}

bool _config_node::is_param_parsed(const std::string& name) const {
    return m_parsed_params.count(name) != 0;
}

bool _config_node::is_subnode_parsed(const std::string& name) const {
    const auto parsed = m_parsed_subnodes.find(name);
    // As in get_parsed_subnodes, an entry without instances does not count as parsed.
    return parsed != m_parsed_subnodes.end() && parsed->second.size() != 0;
}

}  // namespace vov::configuration
