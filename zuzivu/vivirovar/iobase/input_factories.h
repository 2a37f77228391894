#pragma once
// Input formats: the factories of the pool "input_driver".
//
// Every readable format registers one factory, a _common_subdriver that is
// also an _input_factory_itf; its schema's name is the format's name, its
// aliases further accepted names, its parameters the format's options:
//
//   _common_driver::register_subdriver(get_input_driver_id(), new tiff_factory);
//
// Given a stream, a factory recognises its format (or throws a
// std::exception) and opens the stream as an _input_file_itf, which keeps a
// reference to the stream: the stream must outlive it. g_ifactories opens a
// stream with a named format or with the first registered format that
// accepts the content. A format whose decoder runs apart from the library's
// process (camera raw) reports a decoder that died on the content, or a
// decoder it could not run for content only that decoder reads, as
// _decoder_failure.
//
// The plug-in's build (VOV_PLUGIN_BUILD) shares the factories and the look-
// ups; its files take their options from a token configuration node, and
// the front end lists the formats as subnodes of a node instead of handing
// out a schema.

#include <istream>
#include <string>

#include "vivirovar/common_driver.h"
#include "vivirovar/config_node.h"
#ifndef VOV_PLUGIN_BUILD
#include "vivirovar/config_params.h"
#endif
#include "vivirovar/task_controller.h"
#include "vivirovar/zorerror.h"

namespace vov::image {
class _generic_image;
class _generic_image_meta;
}  // namespace vov::image

namespace vov::io {

// The file's error from a format whose decoder runs apart: the decoder ran
// on the file and ended without a result it could have made (a crash, an
// exit code other than 0, a malformed result, no answer in time), or a file
// only that decoder reads met a decoder that could not be run at all
// (_decoder_unavailable). A _brxerror_runtime whose text names the file
// where it has a name. Such a file is refused, whatever another format
// might make of it; a decoder that cannot run is no error of a file of
// another format, whose probe fails as any format's refusal.
class _decoder_failure : public _brxerror_runtime {
public:
    using _brxerror_runtime::_brxerror_runtime;
    ~_decoder_failure() override;
};

// A decoder that could not be run: not installed, not startable, or a call
// of the system it needed failed (no shared memory, no descriptors left).
class _decoder_unavailable : public _decoder_failure {
public:
    using _decoder_failure::_decoder_failure;
    ~_decoder_unavailable() override;
};

// The id of the input formats' pool: "input_driver".
std::string get_input_driver_id();

// A picture's width and height in pixels; {0, 0} where it is not known.
struct _image_size {
    int width = 0;
    int height = 0;
    bool operator==(const _image_size&) const = default;
};

// One opened input file.
class _input_file_itf {
public:
    virtual ~_input_file_itf();
    // The format's name, also the prefix of its keys in a parameter set.
    virtual std::string name() const = 0;
#ifdef VOV_PLUGIN_BUILD
    // The format's node: the parsed instance, or the schema's defaults.
    virtual void set_parameters(const configuration::_config_node& node) = 0;
    // create_image with the library's dummy task controller.
    virtual image::_generic_image* create_image();
#else
    // The format's own parameters, prefix removed.
    virtual void set_parameters(const configuration::_config_params& params) = 0;
#endif
    // The decoded image, a bitmap naming its colour space or an internal
    // image; owned by the caller.
    virtual image::_generic_image* create_image(_task_controller& ctl) = 0;
    // The file's metadata without the pixels; owned by the caller.
    virtual image::_generic_image_meta* create_meta() = 0;
    // The picture's width and height as create_image will make them
    // (upright, as create_meta states them), read without decoding pixels:
    // from the header the factory already read where it can. {0, 0} when
    // the format cannot tell without decoding. The default takes them from
    // create_meta ({0, 0} for a size that is not positive), so every format
    // answers; a format whose metadata costs more than its header overrides
    // it.
    virtual _image_size image_size();
    // The sensor's width and height of a camera raw file, as its decoder
    // reads the file (the memory the decoder takes goes by it); {0, 0} for
    // every other format (the default) and when unknown.
    virtual _image_size sensor_size();
};

// The factory of one input format.
class _input_factory_itf {
public:
    virtual ~_input_factory_itf();
    // Reads from the stream's position what it needs to recognise the format
    // and returns the opened file (owned by the caller); throws a
    // std::exception when the content is not of this format.
    virtual _input_file_itf* create_file(std::istream& stream) const = 0;
};

class _input_factories : public common_driver::_common_driver {
public:
    std::string driver_id() const override;
    ~_input_factories() override;

#ifdef VOV_PLUGIN_BUILD
    // One subnode per registered format, in registration order: named by the
    // format's key, with its description and options, neither multiple,
    // mandatory nor alternative.
    void register_formats(configuration::_config_node& node) const;
#else
    // Node "input" with the schema of every format, in registration order.
    configuration::_config_node get_schema() const;
#endif
    // Opens the stream with the first format, in registration order, that
    // accepts it; every attempt starts from a cleared stream at offset 0. A
    // _decoder_failure ends the search: it is the file's error. When no
    // format accepts the stream: _brxerror_runtime "Input file is of unknown
    // format".
    _input_file_itf* create_any(std::istream& stream) const;
    // Opens the stream, at its current position, with the format of that name
    // or alias; _brxerror_runtime "Illegal input format '<name>' specified"
    // when there is none. The format's own errors pass unchanged.
    _input_file_itf* create_named(const std::string& name, std::istream& stream) const;
};

// The front end of the pool "input_driver".
extern const _input_factories g_ifactories;

}  // namespace vov::io
