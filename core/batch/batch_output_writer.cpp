/*
 * Picks the service current() returns: the one last installed, else a function-local standard one
 * that forwards write to the output driver and place to the temporary file's rename.
 */
#include "core/batch/batch_output_writer.h"

#include <atomic>

#include "vivirovar/internal_image.h"
#include "vivirovar/iobase/output_driver.h"

namespace {

std::atomic<const _batch_output_writer*> g_installed{nullptr};

}  // namespace

_batch_output_writer::~_batch_output_writer() = default;

std::unique_ptr<vov::io::_tmpofile> _batch_output_writer::write(const vov::cmss::_cmss& cms,
                                                                vov::image::_internal_image& image,
                                                                const vov::configuration::_config_params& output,
                                                                vov::_task_controller& ctl) const {
    return vov::io::_output_driver().write_image(cms, image, output, ctl);
}

void _batch_output_writer::place(vov::io::_tmpofile& result, const QString& target) const {
    result.rename_to(target.toStdWString());
}

const _batch_output_writer& _batch_output_writer::current() {
    static const _batch_output_writer standard;
    // The acquire load pairs with install's release store, so a writer installed on one thread is
    // seen whole on a worker; null means the standard one.
    const _batch_output_writer* installed = g_installed.load(std::memory_order_acquire);
    return installed ? *installed : standard;
}

void _batch_output_writer::install(const _batch_output_writer* writer) {
    g_installed.store(writer, std::memory_order_release);
}
