#pragma once
// The saver: writes an image to a file by format name or file extension.
//
//   _config_params params;
//   params.set_string("file", L"/photos/dusk.TIF");
//   params.set_string("format", L"auto");         // "tif" from the extension
//   params.set_string("tiff.compression", L"..."); // reaches the format as "compression"
//   _output_driver().save_image(cmss, image, params, ctl);
//
// "format" absent or "auto" takes the format from the text after the file
// name's last dot, lower-cased; "none" writes nothing; any other text must
// be a format name or alias, matched exactly. "original" (a bool) asks the
// format to keep the compression or data type of the file the image came
// from. The format writes into a temporary file that replaces the target
// only once it is complete: a failed save leaves the target as it was; one
// that the system refused (a full disk, a read-only folder, a full temporary
// folder while the format writes) is a _write_failure whose text names the
// file and the system's reason (tmpofile.h). A caller that decides when a
// result takes its name (a batch that places its results in source order)
// writes it with write_image() and names it later with the temporary file's
// rename_to(). Every save writes one line to the library's log: "output (<format>)" and then
// " <key> <value>" for each parameter in ascending key order.

#include <memory>

#include "vivirovar/config_node.h"
#include "vivirovar/config_params.h"
#include "vivirovar/iobase/output_factories.h"
#include "vivirovar/iobase/tmpofile.h"
#include "vivirovar/task_controller.h"

namespace vov::io {

class _output_driver {
public:
    // The formats' schemas plus "file", "format" and "original".
    configuration::_config_node get_schema() const;

    // Saves the image as the parameters say; the image is not changed.
    void save_image(const cmss::_cmss& cmss, image::_generic_image& image,
                    const configuration::_config_params& params, _task_controller& ctl) const;

    // Writes the image as save_image() does, whole, into a temporary file
    // that does not take a name yet: rename_to() gives it the target's
    // name (the "file" parameter's, or another), dropping it removes it.
    // Errors as save_image()'s, naming "file"; null for the format "none".
    std::unique_ptr<_tmpofile> write_image(const cmss::_cmss& cmss, image::_generic_image& image,
                                           const configuration::_config_params& params,
                                           _task_controller& ctl) const;
};

}  // namespace vov::io
