#pragma once
// The batch's output writer, but the user cancels as the writing of one
// result (named by its base name) begins, so that the run is cancelled at a known
// file:
//
//   cancellingWriter writer;
//   writer.at = "b";                          // cancels as b's result is saved
//   _batch_output_writer::install(&writer);   // not owned

#include <QFileInfo>
#include <QString>

#include "core/batch/batch_output_writer.h"
#include "core/facade/progress_reporter.h"

namespace vov_test {

struct cancellingWriter : _batch_output_writer {
    QString at;
    std::unique_ptr<vov::io::_tmpofile> write(const vov::cmss::_cmss& cms, vov::image::_internal_image& image,
                                              const vov::configuration::_config_params& output,
                                              vov::_task_controller& ctl) const override {
        if (QFileInfo(QString::fromStdWString(output.get_string("file"))).baseName() == at)
            _progress_reporter::get()->abort();
        return _batch_output_writer::write(cms, image, output, ctl);
    }
};

}  // namespace vov_test
