#pragma once
// Output formats of the plug-in's build: the factories of the pool
// "output_driver", whose options come from a token configuration node.
//
//   _common_driver::register_subdriver(get_output_driver_id(), new vav_factory);
//   g_ofactories.register_formats(output_node);   // one subnode per format

#include <ostream>
#include <string>

#include "vivirovar/common_driver.h"
#include "vivirovar/config_node.h"
#include "vivirovar/task_controller.h"

namespace vov::image {
class _generic_image;
class _generic_image_meta;
}  // namespace vov::image

namespace vov::cmss {
class _cmss;
}  // namespace vov::cmss

namespace vov::io {

// The id of the output formats' pool: "output_driver".
std::string get_output_driver_id();

// One file being saved.
class _output_file_itf {
public:
    virtual ~_output_file_itf();
    virtual std::string name() const = 0;
    // The format's node: the parsed instance, or the schema's defaults.
    virtual void set_parameters(const configuration::_config_node& node) = 0;
    // Writes the whole file to the stream.
    virtual void save(const image::_generic_image& image, std::ostream& stream,
                      const cmss::_cmss& cmss, _task_controller& ctl) const = 0;
};

// The factory of one output format.
class _output_factory_itf {
public:
    virtual ~_output_factory_itf();
    virtual _output_file_itf* create_file(const image::_generic_image_meta& meta,
                                          bool original) const = 0;
};

class _output_factories : public common_driver::_common_driver {
public:
    std::string driver_id() const override;
    ~_output_factories() override;

    // One subnode per registered format, as _input_factories does.
    void register_formats(configuration::_config_node& node) const;
    // _brxerror_runtime "Illegal output format specified: '<name>'" for a
    // name no format has.
    _output_file_itf* create_named(const std::string& name, const image::_generic_image_meta& meta,
                                   bool original) const;
};

// The front end of the pool "output_driver".
extern const _output_factories g_ofactories;

}  // namespace vov::io
