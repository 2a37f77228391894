#pragma once
// The plug-in's loader: options from a token configuration node.
//
//   _config_node input("input", "input call", false, true, false);
//   _input_driver driver(input);                // registers the schema
//   _config_node call(input);
//   call.parse_cmdline(0, {L"file", path, L"format", L"vav"});
//   std::unique_ptr<_internal_image> image(driver.create_image(cmss, call));
//
// "format" (default "auto") names a format or detects it from the content;
// the chosen format takes its options from its subnode, parsed or schema.
// Every load logs "input format <format> <name>" and the format's options.

#include <istream>

#include "vivirovar/config_node.h"
#include "vivirovar/iobase/input_factories.h"
#include "vivirovar/task_controller.h"

namespace vov::image {
class _internal_image;
}  // namespace vov::image

namespace vov::cmss {
class _cmss;
}  // namespace vov::cmss

namespace vov::io {

class _input_driver {
public:
    // Registers "file", "format" and one subnode per input format into the
    // node; a name already there raises the node's registration error.
    explicit _input_driver(configuration::_config_node& node);

    // Opens the stream with the chosen format and hands it its options; the
    // file is owned by the caller and reads the stream, which must outlive it.
    _input_file_itf* create_ifile(const configuration::_config_node& node,
                                  std::istream& stream) const;

    // Decodes the stream (progress 0 to 0.5) and converts it into an internal
    // image (0.5 to 1), owned by the caller.
    image::_internal_image* create_image(_task_controller& ctl, const cmss::_cmss& cmss,
                                         const configuration::_config_node& node,
                                         std::istream& stream) const;
    image::_internal_image* create_image(const cmss::_cmss& cmss,
                                         const configuration::_config_node& node,
                                         std::istream& stream) const;
    // Loads the file named by "file"; _brxerror_runtime "Input file '<name>'
    // can't be opened" when it cannot be read.
    image::_internal_image* create_image(_task_controller& ctl, const cmss::_cmss& cmss,
                                         const configuration::_config_node& node) const;
    image::_internal_image* create_image(const cmss::_cmss& cmss,
                                         const configuration::_config_node& node) const;
};

}  // namespace vov::io
