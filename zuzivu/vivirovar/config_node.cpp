/*
 * Builds named configuration nodes that hold parameter descriptions and child nodes, all in one
 * namespace of names. Each register call first checks that the name is not yet taken by a
 * parameter, a subnode or a subnode's alias, then stores the default as wide text written in the
 * classic locale. The typed parameter objects register through the same calls, attach their range
 * and translated refusal to the stored description, and later read values from a _config_params
 * with their default as fallback, checked variants throwing _brxerror_bad_argument when the range
 * refuses them. Lookups of unregistered names throw _brxerror_logic.
 */
#include "vivirovar/config_node.h"

#include <locale>
#include <sstream>

#include "vivirovar/config_params.h"
#include "vivirovar/intl/gettext.h"
#include "zuzivu/throwif.h"

namespace vov::configuration {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/config_node";

// Unlike refusals, these logic-error messages are formatted without translation; the doubled
// quotes are part of the _mformat pattern.
[[noreturn]] void throw_not_registered(int line, const std::string& node, const std::string& name) {
    brxthrowif_impl<_brxerror_logic>(
        kSource, line,
        utils::_mformat("Node ''{0}'': Parameter ''{1}'' is not registered") % node % name);
}

[[noreturn]] void throw_already_registered(int line, const std::string& name) {
    brxthrowif_impl<_brxerror_logic>(
        kSource, line, utils::_mformat("Subnode or parameter {0} already registered") % name);
}

}  // namespace

_config_node::_config_node(const std::string& name, const std::string& description,
                           const std::set<std::string>& aliases)
    : name_(name), description_(description), aliases_(aliases) {}

// Subnodes are owned through unique_ptr, so each one is copied recursively; the copy shares no
// child with the original.
_config_node::_config_node(const _config_node& other)
    : name_(other.name_),
      description_(other.description_),
      aliases_(other.aliases_),
      params_(other.params_) {
    for (const auto& [key, node] : other.subnodes_)
        subnodes_.emplace(key, std::make_unique<_config_node>(*node));
}

_config_node& _config_node::operator=(const _config_node& other) {
    if (this != &other) {
        // The full copy is built first, so if copying throws partway, this node is left unchanged.
        _config_node copy(other);
        *this = std::move(copy);
    }
    return *this;
}

_config_node::~_config_node() = default;

void _config_node::register_param(const std::string& name, const std::string& description,
                                  _valuetype_t type, const std::wstring& default_text) {
    // has() looks at parameters, subnode names and subnode aliases, so a parameter cannot reuse a
    // name a subnode already answers to.
    if (has(name)) throw_already_registered(218, name);
    params_.emplace(name, _param_desc{description, type, default_text});
}

void _config_node::register_string(const std::string& name, const std::string& description,
                                   const std::wstring& default_text) {
    register_param(name, description, vt_string, default_text);
}

void _config_node::register_float(const std::string& name, const std::string& description,
                                  float value) {
    std::wostringstream text;
    // The classic locale keeps the decimal point a "." whatever the global locale. The float is
    // widened to double and printed at the stream's default six significant digits: 0.1f becomes
    // 0.100000001490116 and is written as "0.1".
    text.imbue(std::locale::classic());
    text << double(value);
    register_param(name, description, vt_float, text.str());
}

void _config_node::register_int(const std::string& name, const std::string& description,
                                int value) {
    std::wostringstream text;
    text.imbue(std::locale::classic());
    text << value;
    register_param(name, description, vt_int, text.str());
}

void _config_node::register_bool(const std::string& name, const std::string& description,
                                 bool value) {
    register_param(name, description, vt_bool, value ? L"true" : L"false");
}

void _config_node::register_pointer(const std::string& name, const std::string& description) {
    // A pointer parameter has no default of its own, so its text always starts as "0".
    register_param(name, description, vt_pointer, L"0");
}

void _config_node::register_subnode(const _config_node& node) {
    if (has(node.name())) throw_already_registered(322, node.name());
    // The node is stored under its name only; its aliases are found by has_subnode's scan, not by
    // the map lookup in get_subnode.
    subnodes_.emplace(node.name(), std::make_unique<_config_node>(node));
}

namespace {

// The declared range of a registered parameter, recorded beside it.
template <class T>
void record_range(_config_node::_param_desc& desc, const _param_range<T>& range,
                  const intl::_dgettext& tr) {
    // Only the bounds that are set are written. minimum_excluded is always copied, and the refusal
    // text is translated at registration time.
    if (range.minimum) desc.minimum = double(*range.minimum);
    if (range.maximum) desc.maximum = double(*range.maximum);
    desc.minimum_excluded = range.minimum_excluded;
    if (range.refusal) desc.refusal = tr.tr(range.refusal);
}

// NaN, which no parameter text reads as, would lie outside every bound.
template <class T>
T checked_value(const _param<T>& param, T value, const _refusal_site& site,
                int caller_line) {
    // The refusal is translated in the site's domain and raised under the caller's source, so the
    // error points at the code that read the value, not at this file.
    if (!param.range.accepts(value))
        brxthrowif_impl<_brxerror_bad_argument>(site.source, caller_line,
                                                intl::_dgettext(site.domain).tr(param.range.refusal));
    return value;
}

}  // namespace

void _config_node::register_param(const _float_param& param, const intl::_dgettext& tr) {
    register_float(param.name, tr.tr(param.description), param.default_value);
    // The description exists only after register_float has stored it, so the range is attached
    // afterwards through the non-const get_param.
    record_range(get_param(param.name), param.range, tr);
}

void _config_node::register_param(const _int_param& param, const intl::_dgettext& tr) {
    register_int(param.name, tr.tr(param.description), param.default_value);
    record_range(get_param(param.name), param.range, tr);
}

void _config_node::register_param(const _bool_param& param, const intl::_dgettext& tr) {
    // Booleans and strings carry no range, so nothing beyond the default is recorded for them.
    register_bool(param.name, tr.tr(param.description), param.default_value);
}

void _config_node::register_param(const _string_param& param, const intl::_dgettext& tr) {
    register_string(param.name, tr.tr(param.description), param.default_value);
}

template <>
float _float_param::get(const _config_params& params) const {
    // The stored value is returned if present; otherwise the parameter's own default is used.
    return params.get_float(name, default_value);
}

template <>
int _int_param::get(const _config_params& params) const {
    return params.get_int(name, default_value);
}

template <>
bool _bool_param::get(const _config_params& params) const {
    return params.get_bool(name, default_value);
}

template <>
std::wstring _string_param::get(const _config_params& params) const {
    // Copied before the temporary default goes.
    return params.get_string(name, std::wstring(default_value));
}

template <>
float _float_param::checked(const _config_params& params, const _refusal_site& site,
                            int caller_line) const {
    // The value is read first, falling back to the default, and then range-checked, so a default
    // that lies outside its own range also throws.
    return checked_value(*this, get(params), site, caller_line);
}

template <>
int _int_param::checked(const _config_params& params, const _refusal_site& site,
                        int caller_line) const {
    return checked_value(*this, get(params), site, caller_line);
}

bool _config_node::has_param(const std::string& name) const { return params_.count(name) != 0; }

bool _config_node::has_subnode(const std::string& name) const {
    // This is a linear scan so that aliases match too, whereas get_subnode finds only the name the
    // subnode was stored under.
    for (const auto& [key, node] : subnodes_)
        if (node->name() == name || node->aliases().count(name) != 0) return true;
    return false;
}

bool _config_node::has(const std::string& name) const {
    return has_param(name) || has_subnode(name);
}

const _config_node::_param_desc& _config_node::get_param(const std::string& name) const {
    auto it = params_.find(name);
    // The message names this node and the missing parameter. The const and non-const overloads
    // behave the same.
    if (it == params_.end()) throw_not_registered(136, name_, name);
    return it->second;
}

_config_node::_param_desc& _config_node::get_param(const std::string& name) {
    auto it = params_.find(name);
    if (it == params_.end()) throw_not_registered(151, name_, name);
    return it->second;
}

const _config_node& _config_node::get_subnode(const std::string& name) const {
    auto it = subnodes_.find(name);
    if (it == subnodes_.end()) throw_not_registered(177, name_, name);
    return *it->second;
}

_config_node& _config_node::get_subnode(const std::string& name) {
    auto it = subnodes_.find(name);
    if (it == subnodes_.end()) throw_not_registered(192, name_, name);
    return *it->second;
}

}  // namespace vov::configuration
