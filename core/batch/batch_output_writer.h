#pragma once
// How the batch writes one result, as a replaceable service: the library's
// output driver writes the whole result into a temporary file, which takes
// its name later, when the batch places it (results are named in source
// order, whatever order they were written in).
//
//   std::unique_ptr<vov::io::_tmpofile> result = _batch_output_writer::current().write(cms, image, output, ctl);
//   ...
//   _batch_output_writer::current().place(*result, target);   // or drop it: no file
//
// Tests install a double that refuses a write as a full disk would:
//
//   _batch_output_writer::install(&full);    // not owned
//   _batch_output_writer::install(nullptr);  // the output driver again
//
// write() is called from the batch's file workers, several at once;
// place() from the batch's own thread, one result at a time.

#include <QString>

#include <memory>

#include "vivirovar/config_params.h"
#include "vivirovar/iobase/tmpofile.h"
#include "vivirovar/task_controller.h"

namespace vov::cmss {
class _cmss;
}
namespace vov::image {
class _internal_image;
}

class _batch_output_writer {
public:
    virtual ~_batch_output_writer();

    // Writes `image` as the output parameters say ("format", "file" and the
    // format's keys) into a complete temporary file, null for the format
    // "none"; throws what the output driver throws, a refused write as
    // vov::io::_write_failure naming "file".
    virtual std::unique_ptr<vov::io::_tmpofile> write(const vov::cmss::_cmss& cms,
                                                      vov::image::_internal_image& image,
                                                      const vov::configuration::_config_params& output,
                                                      vov::_task_controller& ctl) const;
    // Gives a written result the name `target`, replacing a file of that
    // name only once it is whole; throws as the temporary file's rename_to.
    virtual void place(vov::io::_tmpofile& result, const QString& target) const;

    static const _batch_output_writer& current();
    static void install(const _batch_output_writer* writer);
};
