/*
 * Merges a series of image files into one HDR image through the library, develops it, and maps its
 * dynamic range when a mapping is chosen. merge does the shared work. merge_image turns its result
 * into history states, and with a manual white balance it passes the undeveloped full-size merge
 * and a preview through _hand_over. processBatch saves the result of merge to a file through the
 * output driver. merge_image runs merge_check_dimensions before merging and refuses files of
 * different sizes.
 */
#include "core/merge/batch_merge_processor.h"

#include <list>
#include <memory>
#include <optional>
#include <string>

#include "core/document/bitmap_image_float_ex.h"
#include "core/facade/doraravovoz.h"
#include "core/operations/dynamic_range_mapping_operation.h"
#include "core/document/historic_image.h"
#include "core/facade/progress_reporter.h"
#include "core/document/raw_development.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/color.h"
#include "vivirovar/hdrimerge/merge.h"
#include "vivirovar/hdrimerge/nonraw/merge.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/iobase/output_driver.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/zorraw.h"
#include "zuzivu/throwif.h"

namespace {

constexpr const char* kSource = "core/batchmergeprocessor";
// Hand-over key of a manual white balance naming the full-size merge.
constexpr const char* k_raw_key = "original_raw_image";
// Values of wb_type: 2 is manual, 1 uses the merge's as-shot white, and any other value develops
// neutral.
constexpr int k_wb_manual = 2;

using vov::configuration::_config_params;

// The library's merge of a series of files into a float bitmap the caller
// owns. The one place that names the merge entry.
vov::image::_generic_image* merge_files(const std::list<std::wstring>& files, vov::_task_controller& ctl,
                                        bool align) {
    return vov::hdri::HDRi_merge(files, ctl, align);
}

// The merge's as-shot white; neutral when the tags are missing or unreadable.
vov::color::_ef as_shot_white(const vov::image::_generic_image& merged) {
    try {
        const auto& meta = merged.get_meta();
        const float e = vov::image::_meta_tag_read_float::get(meta.get_tag(vov::hdri::G_HDRI_MERGE_WB_E));
        const float f = vov::image::_meta_tag_read_float::get(meta.get_tag(vov::hdri::G_HDRI_MERGE_WB_F));
        return vov::color::_ef(e, f);
    } catch (const std::exception&) {
        // A merge without the tags has no as-shot white: develop neutral.
        return vov::color::_ef(0.0f, 0.0f);
    }
}

}  // namespace

batchMergeProcessor::batchMergeProcessor() = default;

batchMergeProcessor::~batchMergeProcessor() = default;

batchMergeProcessor* batchMergeProcessor::create() { return new batchMergeProcessor; }

vov::image::_internal_image* batchMergeProcessor::merge(const QList<QFileInfo>& files, _config_params params,
                                                        _hand_over& handed,
                                                        std::unique_ptr<_historic_image>* unmapped,
                                                        QSize desktop) {
    // The settings are read once; a missing wb_type or dynamic_range_mapping counts as 0.
    const bool align = params.get_bool("align_source_images");
    const int wb_type = params.get_int("wb_type", 0);
    const int mapping = params.get_int("dynamic_range_mapping", 0);

    _progress_reporter* const reporter = _progress_reporter::get();
    // A cancel that was already requested stops the work before any file is merged.
    if (reporter->is_aborted()) vov::brxthrowif_impl<vov::_brxerror_cancelled>("", 0, "Merge to HDR canceled");

    std::list<std::wstring> paths;
    for (const QFileInfo& file : files) paths.push_back(file.absoluteFilePath().toStdWString());

    // The merged bitmap is owned here from the start, so an exception in a later step frees it.
    std::unique_ptr<vov::image::_generic_image> merged(merge_files(paths, *reporter, align));
    const vov::color::_ef shot_white = as_shot_white(*merged);
    const bool overlights = vov::raw::has_overlights(*merged);
    // A blend is looked up only when has_overlights reports such areas in the merge; otherwise
    // development gets none.
    const std::optional<float> blend =
        overlights ? std::optional<float>(_raw_development::first_blend()) : std::nullopt;

    std::unique_ptr<vov::image::_internal_image> image;
    if (wb_type != k_wb_manual) {
        // wb_type 0 develops with (0, 0), the neutral white.
        const vov::color::_ef white = wb_type == 1 ? shot_white : vov::color::_ef(0.0f, 0.0f);
        image.reset(_raw_development::develop(std::move(merged), white, blend, *reporter));
    } else {
        // A preview for the manual white-balance dialog; the full-size merge
        // waits undeveloped for its answer.
        std::unique_ptr<vov::image::_bitmap_image_common<float>> full(
            dynamic_cast<vov::image::_bitmap_image_common<float>*>(merged.get()));
        VOV_ASSERT(full != nullptr);
        // merged gives up the pointer that full now owns, so the bitmap is freed only once.
        merged.release();
        std::unique_ptr<vov::image::_bitmap_image_common<float>> scaled(_raw_development::fit(*full, desktop));
        // The preview is developed from a copy, which develop takes over, so scaled stays
        // undeveloped for the hand-over.
        std::unique_ptr<vov::image::_bitmap_image_common<float>> copy(_bitmap_image_float_ex::create_copy(*scaled));
        image.reset(_raw_development::develop(std::move(copy), shot_white, blend, *reporter));

        // Beside the bitmaps, the hand-over carries the two values of the as-shot white and the
        // overlight flag.
        handed.params.set_float("tone_e", shot_white.values[0]);
        handed.params.set_float("tone_f", shot_white.values[1]);
        handed.params.set_bool("has_overlights", overlights);
        handed.raw_image = std::move(full);
        handed.scaled_image = std::move(scaled);
        // The parameters name the bitmaps by raw pointer, while the unique_ptrs in handed still
        // own them.
        handed.params.set_pointer(k_raw_key, handed.raw_image.get());
        handed.params.set_pointer(_historic_image::k_scaled_key, handed.scaled_image.get());
    }
    // This is stored in both branches. In the manual case the mapping is not applied here, and the
    // developed preview returns at once.
    handed.params.set_int("dynamic_range_mapping", mapping);
    if (wb_type == k_wb_manual) return image.release();

    const std::string transformation = dynamicRangeMappingOperation(mapping).get_name_driver();
    // An empty driver name means no mapping: no unmapped state is kept, and the developed image
    // returns as it is.
    if (transformation.empty()) {
        if (unmapped) unmapped->reset();
        return image.release();
    }
    // When the caller asks, a state is made from the image before the transform changes it.
    if (unmapped) unmapped->reset(_historic_image::create(*image, *reporter));
    // The transform runs on the image in place, with default parameters.
    _doraravovoz::instance()->getTransformDriver()->run(transformation, *image, _config_params(), *reporter);
    return image.release();
}

void batchMergeProcessor::merge_image(QVector<_historic_image*>& out, const _operation_ui& op, QSize desktop) {
    const QList<_operation_lib> op_list = op.get_operation_list();
    VOV_ASSERT(op_list.size() == 1);
    const _config_params params = op_list.front().get_parameters();
    const int mapping = params.get_int("dynamic_range_mapping", 0);

    _progress_reporter* const reporter = _progress_reporter::get();
    reporter->reset();
    reporter->set_task_count(mapping != 0 ? 5 : 3);

    // The caller puts the file list into the parameters as a pointer; it is not owned here.
    const auto* files = static_cast<const QList<QFileInfo>*>(params.get_pointer("files"));
    VOV_ASSERT(files != nullptr);
    // This check runs before merge, so files of different sizes are refused before any merging
    // work.
    if (!merge_check_dimensions(*files))
        vov::brxthrowif_impl<vov::_brxerror_runtime>(kSource, __LINE__, "Merge images must all be of the same size");
    if (reporter->is_aborted()) vov::brxthrowif_impl<vov::_brxerror_cancelled>("", 0, "User canceled");

    _hand_over handed;
    std::unique_ptr<_historic_image> unmapped;
    std::unique_ptr<vov::image::_internal_image> image(merge(*files, params, handed, &unmapped, desktop));
    // The state takes over the developed or preview image; the unmapped state, if any, was made
    // earlier inside merge.
    std::unique_ptr<_historic_image> state(_historic_image::create(std::move(image), *reporter));
    // The state takes the bitmaps the parameters name.
    state->set_params(handed.params);
    // When a preview was handed over, the state refers to it through the parameters, so handed
    // must give it up rather than free it.
    if (handed.params.has_pointer(_historic_image::k_scaled_key)) (void)handed.scaled_image.release();
    // Outside the manual case raw_image is empty, so the state is given null.
    state->set_raw_image(handed.raw_image.release());

    // When an unmapped state exists it comes before the mapped one, and both are appended after
    // any states already in out.
    out.reserve(out.size() + 2);
    if (unmapped) out.append(unmapped.release());
    out.append(state.release());
}

bool batchMergeProcessor::merge_check_dimensions(const QList<QFileInfo>& files) {
    // The value -1 marks that no image has been read yet. An empty or one-file list passes.
    int width = -1;
    int height = -1;
    _doraravovoz* const lib = _doraravovoz::instance();
    for (qsizetype i = 0; i < files.size(); ++i) {
        const int previous_width = width;
        const int previous_height = height;
        // width and height are overwritten in place, which is why their previous values are saved
        // first; the first file is never compared.
        lib->get_image_dimension(files[i].absoluteFilePath(), width, height);
        if (i > 0 && (width != previous_width || height != previous_height)) return false;
    }
    return true;
}

int batchMergeProcessor::processBatch(const QList<QFileInfo>& group, const QString& outputPath,
                                      const _operation_ui& op) {
    const QList<_operation_lib> op_list = op.get_operation_list();
    VOV_ASSERT(op_list.size() == 1);
    const _config_params params = op_list.front().get_parameters();
    // The save configuration comes as a pointer in the parameters and is changed through
    // const_cast: its "file" entry is overwritten for each group.
    auto* save = static_cast<_config_params*>(const_cast<void*>(params.get_pointer("save_configuration")));
    VOV_ASSERT(save != nullptr);

    _hand_over unused;  // a batch writes the merge and makes no state
    // No unmapped slot is passed, so merge keeps no state from before the mapping, and the
    // hand-over is dropped on return.
    std::unique_ptr<vov::image::_internal_image> image(merge(group, params, unused));
    save->set_string("file", outputPath.toStdWString());
    vov::io::_output_driver().save_image(vov::cmss::_cmss(true), *image, *save, *_progress_reporter::get());
    // Returns 0 on reaching this point; errors from the steps above leave as exceptions.
    return 0;
}
