#pragma once
// The merge processor: turns one bracketed series of exposure files into one
// HDR image and writes it to a file, the work of one scene of a batch merge.
//
//   std::unique_ptr<batchMergeProcessor> p(batchMergeProcessor::create());
//   p->processBatch(group, "/out/scene.vav", operation);
//
// The operation holds exactly one "mergetohdr" step (mergeHDROperation); from
// it the processor reads "align_source_images" (required), "wb_type" and
// "dynamic_range_mapping" (0 when absent) and "save_configuration", the output
// driver's parameters, whose "file" it sets to the output path. Camera raw
// brackets are merged from their raw data, other files as bitmaps. Progress and
// cancellation go through the progress singleton; the task that calls it has
// set the task count. The file is written through the output driver's
// temporary file, so a failed save leaves an existing target as it was.

#include <QFileInfo>
#include <QList>
#include <QString>

#include "core/operation_ui.h"
#include "vivirovar/config_params.h"

namespace vov::image {
class _internal_image;
}

class batchMergeProcessor {
public:
    static batchMergeProcessor* create();
    virtual ~batchMergeProcessor();

    // Merges the scene and saves it to `outputPath`; always 0.
    int processBatch(const QList<QFileInfo>& group, const QString& outputPath, const _operation_ui& op);

private:
    batchMergeProcessor();

    // The merged, white-balanced and mapped image, owned by the caller.
    vov::image::_internal_image* merge(const QList<QFileInfo>& files,
                                       vov::configuration::_config_params params);
};
