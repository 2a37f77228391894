#pragma once
// Output formats: the factories of the pool "output_driver".
//
// Every writable format registers one factory, a _common_subdriver that is
// also an _output_factory_itf; its schema's name is the format's name, its
// aliases further accepted names, its parameters the format's options:
//
//   _common_driver::register_subdriver(get_output_driver_id(), new tiff_factory);
//
// Given the metadata of the image to save, a factory creates an
// _output_file_itf, which renders the internal image into the format's own
// colour space and writes the whole file to a stream.
//
// The plug-in's build (VOV_PLUGIN_BUILD) shares the factories and the look-
// up; its files take their options from a token configuration node, and
// the front end lists the formats as subnodes of a node instead of handing
// out a schema.

#include <ostream>
#include <string>

#include "vivirovar/common_driver.h"
#include "vivirovar/config_node.h"
#ifndef VOV_PLUGIN_BUILD
#include "vivirovar/config_params.h"
#endif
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
    // The format's name, also the prefix of its keys in a parameter set.
    virtual std::string name() const = 0;
#ifdef VOV_PLUGIN_BUILD
    // The format's node: the parsed instance, or the schema's defaults.
    virtual void set_parameters(const configuration::_config_node& node) = 0;
#else
    // The format's own parameters, prefix removed.
    virtual void set_parameters(const configuration::_config_params& params) = 0;
#endif
    // Writes the whole file to the stream, rendering the image through the
    // colour management.
    virtual void save(const image::_generic_image& image, std::ostream& stream,
                      const cmss::_cmss& cmss, _task_controller& ctl) const = 0;
};

// The factory of one output format.
class _output_factory_itf {
public:
    virtual ~_output_factory_itf();
    // A new output file for an image with this metadata, owned by the caller.
    // With `original` the format keeps the compression or data type of the
    // file the image was read from, as its metadata records it.
    virtual _output_file_itf* create_file(const image::_generic_image_meta& meta,
                                          bool original) const = 0;
};

class _output_factories : public common_driver::_common_driver {
public:
    std::string driver_id() const override;
    ~_output_factories() override;

#ifdef VOV_PLUGIN_BUILD
    // One subnode per registered format, as _input_factories does.
    void register_formats(configuration::_config_node& node) const;
#else
    // Node "output" with the schema of every format, in registration order.
    configuration::_config_node get_schema() const;
#endif
    // The output file of the format of that name or alias (exact match);
    // _brxerror_runtime "Illegal output format specified: '<name>'" when
    // there is none. The format's own errors pass unchanged.
    _output_file_itf* create_named(const std::string& name, const image::_generic_image_meta& meta,
                                   bool original) const;
};

// The front end of the pool "output_driver".
extern const _output_factories g_ofactories;

}  // namespace vov::io
