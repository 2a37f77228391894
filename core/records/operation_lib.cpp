/*
 * Defines a step record holding a transformation name, a parameter map and a version string. Every
 * constructor stamps QCoreApplication::applicationVersion, the parameter getters and setter copy
 * the whole map, and equality looks only at the parameters.
 */
#include "core/records/operation_lib.h"

#include <QCoreApplication>

// The version is read once, here. Later changes to the application version do not reach existing
// steps, and copies carry the source's version through the defaulted copy operations.
_operation_lib::_operation_lib() : m_recipe_version(QCoreApplication::applicationVersion()) {}

_operation_lib::_operation_lib(const std::string& name)
    : m_name(name), m_recipe_version(QCoreApplication::applicationVersion()) {}

_operation_lib::_operation_lib(const std::string& name, const vov::configuration::_config_params& params)
    : m_name(name), m_params(params), m_recipe_version(QCoreApplication::applicationVersion()) {}

_operation_lib::_operation_lib(const _operation_lib& other) = default;

_operation_lib& _operation_lib::operator=(const _operation_lib& other) = default;

_operation_lib::~_operation_lib() = default;

std::string _operation_lib::get_name_driver() const { return m_name; }

vov::configuration::_config_params _operation_lib::get_parameters() { return m_params; }

vov::configuration::_config_params _operation_lib::get_parameters() const { return m_params; }

void _operation_lib::set_parameters(const vov::configuration::_config_params& params) { m_params = params; }

QString _operation_lib::getRecipeVersion() const { return m_recipe_version; }

void _operation_lib::setRecipeVersion(const QString& version) { m_recipe_version = version; }

bool _operation_lib::operator==(const _operation_lib& other) const {
    // The self check only skips the map comparison; the result would be the same without it.
    if (this == &other) return true;
    // std::map's equality: same size, then keys and values pairwise in key
    // order (values compared with their lengths).
    const std::map<std::string, std::wstring>& mine = m_params;
    const std::map<std::string, std::wstring>& theirs = other.m_params;
    // A crop step and a resize step with the same map compare equal, because neither the name nor
    // the version is consulted.
    return mine == theirs;
}
