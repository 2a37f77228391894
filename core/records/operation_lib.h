#pragma once
// One step of a user operation: the name of a library transformation and the
// parameters it runs with, plus the application version that produced the
// step (the recipe reader replaces it with a recipe file's version, and its
// converters translate old parameter sets by it).
//
//   _operation_lib step("crop", params);
//   auto p = step.get_parameters();     // a copy: change it and set it back
//   p.set_int("x", 10);
//   step.set_parameters(p);
//
// Two steps are equal when their parameter maps are: the transformation name
// and the version take no part in the comparison.

#include <QString>

#include <string>

#include "vivirovar/config_params.h"

class _operation_lib {
public:
    // Every constructor takes the running application's version.
    _operation_lib();
    explicit _operation_lib(const std::string& name);
    _operation_lib(const std::string& name, const vov::configuration::_config_params& params);
    _operation_lib(const _operation_lib& other);
    _operation_lib& operator=(const _operation_lib& other);
    virtual ~_operation_lib();

    std::string get_name_driver() const;

    vov::configuration::_config_params get_parameters();
    vov::configuration::_config_params get_parameters() const;
    void set_parameters(const vov::configuration::_config_params& params);

    QString getRecipeVersion() const;
    void setRecipeVersion(const QString& version);

    bool operator==(const _operation_lib& other) const;

private:
    std::string m_name;
    vov::configuration::_config_params m_params;
    QString m_recipe_version;
};
