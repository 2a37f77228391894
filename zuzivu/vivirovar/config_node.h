#pragma once
// Self-description of everything that takes options.
//
// Each format driver and each transformation publishes a _config_node: its
// name (the key it is registered and found under), a translated description,
// aliases (such as further file-name extensions), typed parameters with a
// default in the text form of _config_params, and owned child nodes. Roots
// ("input", "output", "transform") gather their members as subnodes. The
// option values themselves travel in a _config_params whose dotted keys
// follow this tree ("rotate.angle").
//
// The declared defaults only describe a parameter; getters of
// _config_params never consult them.
//
// A driver or transformation therefore writes each parameter once, as a
// _param declaration (key, English description, typed default and, for a
// number, the accepted range with the English text it is refused with), and
// both builds its schema from it and reads the value through it, so the
// schema, the value read and the check can never disagree (the libvips
// VIPS_ARG_* pattern):
//
//   static constexpr _float_param m_radius{"radius", "Radius, pixels (radius > 0)", 20.f,
//                                          above(0.f, "radius should be positive")};
//
//   node.register_param(m_radius, tr);      // key, type, default, range, translated texts
//   const float r = m_radius.get(params);    // the value, or the declared default
//   const float r = m_radius.checked(params, {kSource, G_TRANSFORM_DOMAIN});
//                                            // the same, refused when out of range
//
// Whoever shows or fills a parameter (a dialog's limits, a recipe's check)
// reads the same declaration, either directly (m_radius.default_value,
// m_radius.range.minimum, m_radius.range.maximum) or through the schema:
//
//   const auto& radius = schema.get_param("radius");
//   radius.default_text;                     // L"20"
//   radius.minimum, radius.maximum;          // std::optional<double>: 0, none
//   radius.minimum_excluded;                 // true: 0 itself is refused

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "vivirovar/param_range.h"

namespace vov::intl {
class _dgettext;
}

namespace vov::configuration {

class _config_params;

// The value type a declaration's getter returns.
template <class T>
struct _param_value {
    using type = T;
};
template <>
struct _param_value<const wchar_t*> {
    using type = std::wstring;
};

// Where a checked getter reports a refused value: the source file named in
// the error's where text and the message domain its text is translated in.
struct _refusal_site {
    const char* source;
    const char* domain;
};

// One parameter, declared once: its key, its English description (translated
// when a schema is built), its default and, for a number, its range. T is
// float, int, bool or const wchar_t* (a text parameter).
template <class T>
struct _param {
    const char* name;
    const char* description;
    T default_value;
    _param_range<T> range = {};

    // The value under the key, read by the typed getter of _config_params
    // with the declared default: a missing key or a text that is not wholly a
    // value of the type gives the default. Never throws.
    typename _param_value<T>::type get(const _config_params& params) const;

    // The value as get() reads it (float and int only). A value outside the
    // range is refused with _brxerror_bad_argument: the refusal text
    // translated in site.domain, an empty why, and the where text of
    // site.source and the caller's line; the default that stands in for a
    // missing or unreadable text is checked like any other value.
    // (The caller's line comes from __builtin_LINE, which the fuzz targets'
    // compiler has where it lacks std::source_location.)
    T checked(const _config_params& params, const _refusal_site& site,
              int caller_line = __builtin_LINE()) const;

    // The same declaration refused with another text (a family that shares
    // the parameter but names itself in its messages).
    constexpr _param refused_as(const char* refusal) const {
        _param copy = *this;
        copy.range.refusal = refusal;
        return copy;
    }
};

using _float_param = _param<float>;
using _int_param = _param<int>;
using _bool_param = _param<bool>;
using _string_param = _param<const wchar_t*>;

template <>
float _float_param::get(const _config_params& params) const;
template <>
int _int_param::get(const _config_params& params) const;
template <>
bool _bool_param::get(const _config_params& params) const;
template <>
std::wstring _string_param::get(const _config_params& params) const;
template <>
float _float_param::checked(const _config_params& params, const _refusal_site& site,
                            int caller_line) const;
template <>
int _int_param::checked(const _config_params& params, const _refusal_site& site,
                        int caller_line) const;

class _config_node {
public:
    enum _valuetype_t { vt_string = 0, vt_float = 1, vt_int = 2, vt_bool = 3, vt_pointer = 4 };

    // A parameter as the schema describes it. A range is recorded for a
    // parameter registered from a declaration that states one; the bounds are
    // exact (every float and int is a double) and refusal is the translated
    // text a value outside is refused with.
    struct _param_desc {
        std::string description;
        _valuetype_t type;
        std::wstring default_text;
        std::optional<double> minimum = std::nullopt;
        std::optional<double> maximum = std::nullopt;
        bool minimum_excluded = false;
        std::string refusal = {};
    };

    using params_map = std::map<std::string, _param_desc>;
    using subnodes_map = std::map<std::string, std::unique_ptr<_config_node>>;

    _config_node(const std::string& name, const std::string& description,
                 const std::set<std::string>& aliases);
    _config_node(const _config_node& other);
    _config_node& operator=(const _config_node& other);
    _config_node(_config_node&&) noexcept = default;
    _config_node& operator=(_config_node&&) noexcept = default;
    ~_config_node();

    const std::string& name() const { return name_; }
    const std::string& description() const { return description_; }
    const std::set<std::string>& aliases() const { return aliases_; }

    const params_map& get_params() const { return params_; }
    params_map& get_params() { return params_; }
    const subnodes_map& get_subnodes() const { return subnodes_; }
    subnodes_map& get_subnodes() { return subnodes_; }

    // Registration adds exactly one entry; a name already taken by a
    // parameter, a subnode or a subnode's alias is a logic error
    // "Subnode or parameter <name> already registered".
    void register_param(const std::string& name, const std::string& description,
                        _valuetype_t type, const std::wstring& default_text);
    void register_string(const std::string& name, const std::string& description,
                         const std::wstring& default_text);
    void register_float(const std::string& name, const std::string& description, float value);
    void register_int(const std::string& name, const std::string& description, int value);
    void register_bool(const std::string& name, const std::string& description, bool value);
    void register_pointer(const std::string& name, const std::string& description);
    // Stores a deep copy of the node under its name.
    void register_subnode(const _config_node& node);

    // Registers a declared parameter with its description (and, for a range,
    // its refusal text) translated by tr, and the declared range; the same
    // refusal as above.
    void register_param(const _float_param& param, const intl::_dgettext& tr);
    void register_param(const _int_param& param, const intl::_dgettext& tr);
    void register_param(const _bool_param& param, const intl::_dgettext& tr);
    void register_param(const _string_param& param, const intl::_dgettext& tr);

    bool has_param(const std::string& name) const;
    // True for a subnode's name or one of its aliases.
    bool has_subnode(const std::string& name) const;
    bool has(const std::string& name) const;

    // Look-ups by exact key (aliases are not consulted); a missing entry is
    // a logic error "Node '<node>': Parameter '<name>' is not registered".
    const _param_desc& get_param(const std::string& name) const;
    _param_desc& get_param(const std::string& name);
    const _config_node& get_subnode(const std::string& name) const;
    _config_node& get_subnode(const std::string& name);

private:
    std::string name_;
    std::string description_;
    std::set<std::string> aliases_;
    params_map params_;
    subnodes_map subnodes_;
};

}  // namespace vov::configuration
