#pragma once
// The three pixel jobs of the editor's worker tasks: opening a file into a
// new image state, applying a user operation to a copy of a state, and
// saving a state. Everything reports to the process-wide progress reporter
// and runs on the worker thread.
//
//   std::unique_ptr<_image_processor> processor(_image_processor::create());
//   _historic_image* result = nullptr;
//   processor->process_operation(current, &result, operation);   // result: the caller's

#include <memory>

#include <QSize>
#include <QString>

#include "core/records/operation_ui.h"
#include "core/document/wb_type.h"
#include "vivirovar/config_params.h"

class _historic_image;
namespace vov::image {
class _internal_image;
}

class _image_processor {
public:
    // A new processor; the caller owns it.
    static _image_processor* create();

    _image_processor() = default;
    virtual ~_image_processor();

    // _historic_image::create(path, wb, desktop): a new resident state the
    // caller owns. Errors and cancellation pass on.
    _historic_image* create_image(const QString& path, vov::ui::common_types::e_wb_type wb,
                                  QSize desktop = QSize());

    // Builds a new state from the resident `source` by the operation and
    // stores it in *result (the caller's); *result is not written when
    // nothing is produced or the work was cancelled after its last report.
    // Type "White Balance Manual" redevelops the source's raw bitmap with
    // the first step's white (name.srce, name.srcf) and "highlight_recovery";
    // every other type runs the steps in order on a copy of the source.
    // Running out of memory is std::runtime_error "Out of memory"; other
    // errors, cancellation included, pass on. The source is never changed.
    // A result `for_history` goes into the undo history as it is: its swap
    // file is written while its display image renders. A preview's is not,
    // as most previews are thrown away.
    void process_operation(const _historic_image* source, _historic_image** result,
                           const _operation_ui& operation, bool for_history = false);

    // Saves the resident state's internal image through the output driver
    // ("file", "format" and the format's own keys).
    void save_image(const _historic_image* state, vov::configuration::_config_params params);

private:
    // The planes of the result; null when there is nothing to develop.
    std::unique_ptr<vov::image::_internal_image> apply_steps(const _historic_image& source,
                                                             const _operation_ui& operation);
    std::unique_ptr<vov::image::_internal_image> redevelop_raw(const _historic_image& source,
                                                               const _operation_ui& operation);
};
