/*
 * Carries out the processor's jobs on the worker thread. process_operation sends a manual white
 * balance to redevelop_raw and every other operation type to apply_steps; both return new planes
 * or null, and process_operation wraps the planes in a new _historic_image. Each job first sets or
 * resets the task count of the process-wide progress reporter and then reports its work to it. The
 * source state is only read: each job works on a copy of its planes or of its raw bitmap.
 * save_image hands a resident state's internal image to the output driver.
 */
#include "core/document/image_processor.h"

#include <cmath>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>

#include "core/document/bitmap_image_float_ex.h"
#include "core/facade/doraravovoz.h"
#include "core/document/historic_image.h"
#include "core/facade/ipctrace.h"
#include "core/facade/progress_reporter.h"
#include "core/document/raw_development.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/io/RAW_input.h"
#include "vivirovar/iobase/output_driver.h"
#include "zuzivu/throwif.h"

namespace {

constexpr const char* kSource = "core/image_processor";
// The balance of a developed merge of ordinary images, which keeps brightness.
constexpr const char* k_plain_balance = "wb-locus";

}  // namespace

_image_processor* _image_processor::create() { return new _image_processor(); }

_image_processor::~_image_processor() = default;

_historic_image* _image_processor::create_image(const QString& path,
                                                vov::ui::common_types::e_wb_type wb,
                                                QSize desktop) {
    return _historic_image::create(path, wb, desktop);
}

void _image_processor::process_operation(const _historic_image* source, _historic_image** result,
                                         const _operation_ui& operation, bool for_history) {
    // The source must be resident: both paths read its internal image or its raw bitmap and
    // parameters.
    VOV_ASSERT(source != nullptr && source->get_internal_image() != nullptr);
    _progress_reporter* reporter = _progress_reporter::get();
    // Holds the new state until every step has succeeded, so *result is written only at the end;
    // an exception or an early return leaves *result as it was and frees whatever was made.
    std::unique_ptr<_historic_image> made;
    try {
        std::unique_ptr<vov::image::_internal_image> planes =
            operation.get_type() == _operation_ui::e_operation_type::OT_WHITE_BALANCE_MANUAL
                ? redevelop_raw(*source, operation)
                : apply_steps(*source, operation);
        // Null planes come from redevelop_raw when the source has no raw bitmap to develop.
        if (!planes) return;
        // A cancel that came after the last report still counts.
        if (reporter->is_aborted()) return;
        // Rendered once, for the finished planes; the swap file that the
        // history needs is written meanwhile, here rather than on the
        // window's thread.
        made.reset(for_history ? _historic_image::create_stored(std::move(planes), *reporter)
                               : _historic_image::create(std::move(planes), *reporter));
    } catch (const std::bad_alloc&) {
        // Only std::bad_alloc is translated, whether it comes from the steps or from creating the
        // state; every other exception passes on unchanged.
        throw std::runtime_error("Out of memory");
    }
    *result = made.release();
}

std::unique_ptr<vov::image::_internal_image> _image_processor::apply_steps(
    const _historic_image& source, const _operation_ui& operation) {
    const QList<_operation_lib> steps = operation.get_operation_list();
    _progress_reporter* reporter = _progress_reporter::get();
    // One task per step plus two more, so an operation of three steps sets a count of five.
    reporter->set_task_count(int(steps.size()) + 2);
    // The planes only: the source's display image would be rendered anew.
    std::unique_ptr<vov::image::_internal_image> planes(
        clone_internal_image(*source.get_internal_image()));
    IPCTRACE("operation of %d steps", int(steps.size()));
    const auto* driver = _doraravovoz::instance()->getTransformDriver();
    // The steps run in list order on the same planes, so each step sees the output of the one
    // before it; a step that throws stops the loop, and the unique_ptr frees the planes.
    for (const _operation_lib& step : steps)
        driver->run(step.get_name_driver(), *planes, step.get_parameters(), *reporter);
    return planes;
}

std::unique_ptr<vov::image::_internal_image> _image_processor::redevelop_raw(
    const _historic_image& source, const _operation_ui& operation) {
    _progress_reporter* reporter = _progress_reporter::get();
    reporter->set_task_count(3);
    const QList<_operation_lib> steps = operation.get_operation_list();
    // Only the first step is read; any later steps of the operation are ignored.
    VOV_ASSERT(!steps.isEmpty());
    const _operation_lib& step = steps.front();
    const std::string name = step.get_name_driver();
    const auto params = step.get_parameters();
    // The keys are built from the step's driver name: for a driver named "wb" they are "wb.srce"
    // and "wb.srcf", and a missing key gives 0.
    const vov::color::_ef white(params.get_float(name + ".srce", 0.f),
                                params.get_float(name + ".srcf", 0.f));

    const vov::image::_bitmap_image_common<float>* raw = source.get_raw_image();
    const auto state_params = source.get_params();
    // Unless the state asks for its original raw image, the bitmap stored under k_scaled_key
    // replaces it, and a missing pointer gives null.
    if (!state_params.get_bool("use_original_raw_image", false))
        raw = static_cast<const vov::image::_bitmap_image_common<float>*>(
            state_params.get_pointer(_historic_image::k_scaled_key, nullptr));
    if (!raw) return nullptr;

    // The copy is developed, so the source's bitmap stays unchanged.
    std::unique_ptr<vov::image::_bitmap_image_common<float>> copy(
        _bitmap_image_float_ex::create_copy(*raw));
    // A camera's frames are balanced against the camera's own white; a merge
    // of ordinary images has none, so its white is balanced once developed.
    const bool camera = copy->get_meta().get_format_blocks().count(vov::io::raw_input::G_LIBRAW_BLOCK) != 0;
    const float recovery = params.get_float("highlight_recovery", 0.f);
    std::optional<float> blend;
    // The blend is 2 raised to minus the recovery: a recovery of 1 gives 0.5, and a recovery of 0
    // on an image with overlights gives 1. With neither condition there is no blend.
    if (state_params.get_bool("has_overlights", false) || recovery > 0.f) blend = std::exp2(-recovery);
    std::unique_ptr<vov::image::_internal_image> internal(
        _raw_development::develop(std::move(copy), white, blend, *reporter));
    if (!camera) {
        vov::configuration::_config_params balance;
        // The same white is passed to the balance driver under its own key names, "wb-locus.srce"
        // and "wb-locus.srcf".
        balance.set_float(std::string(k_plain_balance) + ".srce", white.values[0]);
        balance.set_float(std::string(k_plain_balance) + ".srcf", white.values[1]);
        _doraravovoz::instance()->getTransformDriver()->run(k_plain_balance, *internal, balance, *reporter);
    }
    return internal;
}

void _image_processor::save_image(const _historic_image* state,
                                  vov::configuration::_config_params params) {
    _progress_reporter* reporter = _progress_reporter::get();
    // The reporter is shared by every job, so it is reset before the save reports to it.
    reporter->reset();
    const vov::cmss::_cmss cms(true);
    vov::image::_internal_image* image = _historic_image::get_internal_image(state);
    // A state that is not in memory has no internal image and fails here.
    VOV_ASSERT(image != nullptr);
    vov::io::_output_driver().save_image(cms, *image, params, *reporter);
}
