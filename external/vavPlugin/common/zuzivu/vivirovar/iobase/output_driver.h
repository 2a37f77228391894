#pragma once
// The plug-in's saver: options from a token configuration node.
//
//   _configuration config;
//   _config_node& output = config.register_subnode(
//       _config_node("output", "Output driver options", false, true, false));
//   _output_driver driver(output);              // registers the schema
//   config.parse_cmdline({L"output", L"file", path, L"format", L"vav",
//                         L"vav", L"precision", L"0.2"});
//   driver.save_image(cmss, image, config.get_parsed_subnodes("output").at(0));
//
// "file" must be given in the tokens; "format" (default "auto") names a
// format or takes it from the file name's extension; "original" asks the
// format to keep the data type of the file the image came from. The format
// writes a temporary file that replaces the target only once complete.
// Every save logs "output file <file> format <format> <name>" and the
// format's options. Targets are the plug-in's scratch files, whose bytes it
// passes on at once: the save flushes nothing to the disk.

#include "vivirovar/config_node.h"
#include "vivirovar/iobase/output_factories.h"
#include "vivirovar/task_controller.h"

namespace vov::io {

class _output_driver {
public:
    // Registers "file", "format", "original" and one subnode per output
    // format into the node.
    explicit _output_driver(configuration::_config_node& node);

    // _brxerror_runtime "Output filename was not specified" when the tokens
    // gave no "file". The image is not changed.
    void save_image(const cmss::_cmss& cmss, image::_generic_image& image,
                    const configuration::_config_node& node, _task_controller& ctl) const;
    void save_image(const cmss::_cmss& cmss, image::_generic_image& image,
                    const configuration::_config_node& node) const;
};

}  // namespace vov::io
