#pragma once
// How the batch writes one result, as a replaceable service: the library's
// output driver (through its temporary file, which replaces the target only
// once written whole).
//
//   _batch_output_writer::current().save(cms, image, output, ctl);
//
// Tests install a double that refuses a write as a full disk would:
//
//   _batch_output_writer::install(&full);    // not owned
//   _batch_output_writer::install(nullptr);  // the output driver again
//
// save() is called from the batch's file workers, several at once.

#include "vivirovar/config_params.h"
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
    // format's keys); throws what the output driver throws, a refused
    // write as vov::io::_write_failure.
    virtual void save(const vov::cmss::_cmss& cms, vov::image::_internal_image& image,
                      const vov::configuration::_config_params& output, vov::_task_controller& ctl) const;

    static const _batch_output_writer& current();
    static void install(const _batch_output_writer* writer);
};
