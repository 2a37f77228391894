#pragma once
// Input formats of the plug-in's build: the factories of the pool
// "input_driver", whose options come from a token configuration node.
//
//   _common_driver::register_subdriver(get_input_driver_id(), new vav_factory);
//   g_ifactories.register_formats(input_node);   // one subnode per format
//
// A factory recognises its format (or throws a std::exception) and opens the
// stream as an _input_file_itf, which keeps a reference to the stream: the
// stream must outlive it.

#include <istream>
#include <string>

#include "vivirovar/common_driver.h"
#include "vivirovar/config_node.h"
#include "vivirovar/task_controller.h"

namespace vov::image {
class _generic_image;
class _generic_image_meta;
}  // namespace vov::image

namespace vov::io {

// The id of the input formats' pool: "input_driver".
std::string get_input_driver_id();

// One opened input file.
class _input_file_itf {
public:
    virtual ~_input_file_itf();
    virtual std::string name() const = 0;
    // The format's node: the parsed instance, or the schema's defaults.
    virtual void set_parameters(const configuration::_config_node& node) = 0;
    // create_image with the library's dummy task controller.
    virtual image::_generic_image* create_image();
    // The decoded image, owned by the caller.
    virtual image::_generic_image* create_image(_task_controller& ctl) = 0;
    // The file's metadata without the pixels; owned by the caller.
    virtual image::_generic_image_meta* create_meta() = 0;
};

// The factory of one input format.
class _input_factory_itf {
public:
    virtual ~_input_factory_itf();
    // The opened file (owned by the caller); throws a std::exception when the
    // content is not of this format.
    virtual _input_file_itf* create_file(std::istream& stream) const = 0;
};

class _input_factories : public common_driver::_common_driver {
public:
    std::string driver_id() const override;
    ~_input_factories() override;

    // One subnode per registered format, in registration order: named by the
    // format's key, with its description and options, neither multiple,
    // mandatory nor alternative.
    void register_formats(configuration::_config_node& node) const;
    // Opens the stream with the first format, in registration order, that
    // accepts it, each from a cleared stream at offset 0; _brxerror_runtime
    // "Input file is of unknown format" when none does.
    _input_file_itf* create_any(std::istream& stream) const;
    // _brxerror_runtime "Illegal input format '<name>' specified" for a name
    // no format has.
    _input_file_itf* create_named(const std::string& name, std::istream& stream) const;
};

// The front end of the pool "input_driver".
extern const _input_factories g_ifactories;

}  // namespace vov::io
