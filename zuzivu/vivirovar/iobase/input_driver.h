#pragma once
// The loader: opens an image file by name with a named or detected format.
//
//   _config_params params;
//   params.set_string("file", L"/photos/dusk.tif");
//   params.set_string("format", L"auto");       // or a format name or alias
//   params.set_string("tiff.option", L"...");   // reaches the format as "option"
//   std::unique_ptr<_input_file_itf> f(_input_driver().create_ifile(params, stream));
//
// "format" absent or "auto" detects the format from the content (the first
// registered format that accepts it wins); any other text must be a format
// name or alias, matched exactly. Every load writes one line to the
// library's log: "input (<format>)" and then " <key> <value>" for each
// parameter in ascending key order. The chosen format receives the keys that
// begin with its name and a dot, without that prefix.

#include <istream>

#include "vivirovar/config_node.h"
#include "vivirovar/config_params.h"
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
    // The formats' schemas plus "file" and "format".
    configuration::_config_node get_schema() const;

    // Chooses the format, opens the stream with it and hands it its
    // parameters; the file object is owned by the caller and reads the
    // stream, which must outlive it.
    _input_file_itf* create_ifile(const configuration::_config_params& params,
                                  std::istream& stream) const;

    // Loads the image from the stream: decoding reports progress from 0 to
    // 0.5, the conversion into the internal image from 0.5 to 1. The image is
    // owned by the caller.
    image::_internal_image* create_image(_task_controller& ctl, const cmss::_cmss& cmss,
                                         const configuration::_config_params& params,
                                         std::istream& stream) const;
    // Loads the file named by "file"; _brxerror_runtime "Input file '<name>'
    // can't be opened" when it cannot be read.
    image::_internal_image* create_image(_task_controller& ctl, const cmss::_cmss& cmss,
                                         const configuration::_config_params& params) const;
};

}  // namespace vov::io
