#include "core/batch_merge_processor.h"

#include <cmath>
#include <list>
#include <memory>
#include <string>

#include "core/doraravovoz.h"
#include "core/progress_reporter.h"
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
// The format block of a camera's development, holding its white.
constexpr const char* k_camera_block = "LibRaw";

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

// The transformation of a dynamic-range mapping value; empty for none.
std::string mapping_transformation(int mapping) {
    switch (mapping) {
        case 1: return "wand-contrast";
        case 2: return "3wand-contrast";
        case 3: return "3wand-shl";
        default: return {};
    }
}

}  // namespace

batchMergeProcessor::batchMergeProcessor() = default;

batchMergeProcessor::~batchMergeProcessor() = default;

batchMergeProcessor* batchMergeProcessor::create() { return new batchMergeProcessor; }

vov::image::_internal_image* batchMergeProcessor::merge(const QList<QFileInfo>& files, _config_params params) {
    const bool align = params.get_bool("align_source_images");
    const int wb_type = params.get_int("wb_type", 0);
    const int mapping = params.get_int("dynamic_range_mapping", 0);

    _progress_reporter* const reporter = _progress_reporter::get();
    if (reporter->is_aborted()) vov::brxthrowif_impl<vov::_brxerror_cancelled>("", 0, "Merge to HDR canceled");

    std::list<std::wstring> paths;
    for (const QFileInfo& file : files) paths.push_back(file.absoluteFilePath().toStdWString());

    std::unique_ptr<vov::image::_generic_image> merged(merge_files(paths, *reporter, align));
    // A batch merge develops with the default or the as-shot white; the
    // manual choice needs the dialog of a custom merge.
    const vov::color::_ef white = wb_type == 1 ? as_shot_white(*merged) : vov::color::_ef(0.0f, 0.0f);
    // Only a camera's frames carry the white the balance starts from; a merge
    // of ordinary images has nothing to neutralise.
    if (merged->get_meta().get_format_blocks().count(k_camera_block)) vov::raw::apply_wb(*merged, white);
    if (vov::raw::has_overlights(*merged)) vov::raw::blend_overlights(*merged, std::exp2(-1.5f));

    std::unique_ptr<vov::image::_internal_image> image(
        vov::cmss::_cmss(true).convert_to_internal(merged.release(), *reporter, vov::cmss::RI_PERCEPTUAL));

    const std::string transformation = mapping_transformation(mapping);
    if (!transformation.empty())
        _doraravovoz::instance()->getTransformDriver()->run(transformation, *image, _config_params(), *reporter);
    return image.release();
}

int batchMergeProcessor::processBatch(const QList<QFileInfo>& group, const QString& outputPath,
                                      const _operation_ui& op) {
    const QList<_operation_lib> op_list = op.get_operation_list();
    VOV_ASSERT(op_list.size() == 1);
    const _config_params params = op_list.front().get_parameters();
    auto* save = static_cast<_config_params*>(const_cast<void*>(params.get_pointer("save_configuration")));
    VOV_ASSERT(save != nullptr);

    std::unique_ptr<vov::image::_internal_image> image(merge(group, params));
    save->set_string("file", outputPath.toStdWString());
    vov::io::_output_driver().save_image(vov::cmss::_cmss(true), *image, *save, *_progress_reporter::get());
    return 0;
}
