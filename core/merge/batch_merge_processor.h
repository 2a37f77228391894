#pragma once
// The merge processor: turns one bracketed series of exposure files into one
// HDR image, either as new document states (a custom merge) or written to a
// file (one scene of a batch merge).
//
//   std::unique_ptr<batchMergeProcessor> p(batchMergeProcessor::create());
//   p->merge_image(states, operation, desktop);     // custom merge
//   p->processBatch(group, "/out/scene.vav", operation);
//
// The operation holds exactly one "mergetohdr" step (mergeHDROperation); from
// it the processor reads "align_source_images" (required), "wb_type" and
// "dynamic_range_mapping" (0 when absent), "files", the custom series, and
// "save_configuration", the output driver's parameters, whose "file" it sets
// to the output path. Camera raw brackets are merged from their raw data,
// other files as bitmaps. Progress and cancellation go through the progress
// singleton; for a batch the task that calls it has set the task count. The
// file is written through the output driver's temporary file, so a failed
// save leaves an existing target as it was.

#include <QFileInfo>
#include <QList>
#include <QSize>
#include <QString>
#include <QVector>

#include <memory>

#include "core/records/operation_ui.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/config_params.h"

class _historic_image;

namespace vov::image {
class _internal_image;
}

class batchMergeProcessor {
public:
    static batchMergeProcessor* create();
    virtual ~batchMergeProcessor();

    // The custom merge of the step's "files": appends to `out` the merged
    // state, and, when a dynamic-range mapping is asked for, first the
    // unmapped state and then the mapped one; the caller owns them. The
    // reporter is reset to 3 tasks (5 with a mapping). Files of different
    // pixel sizes are the runtime error "Merge images must all be of the
    // same size" before any merging; an aborted reporter then gives the
    // cancellation "User canceled". Manual white balance ("wb_type" 2)
    // gives one state showing the merge scaled to fit `desktop` (the
    // desktop's size, read by the caller on the GUI thread; empty: not
    // scaled) that holds the full-size merge as its raw image and the
    // parameters "tone_e", "tone_f", "has_overlights", "bitmap_image_scaled"
    // and "dynamic_range_mapping" from which the editor develops it.
    void merge_image(QVector<_historic_image*>& out, const _operation_ui& op, QSize desktop = QSize());

    // Merges the scene and saves it to `outputPath`; always 0.
    int processBatch(const QList<QFileInfo>& group, const QString& outputPath, const _operation_ui& op);

    // True when every file's header gives the same pixel size as the one
    // before it; a file no reader handles counts as the previous size. A file
    // of an unsupported type is the facade's error "Unsupported file type".
    bool merge_check_dimensions(const QList<QFileInfo>& files);

private:
    batchMergeProcessor();

    // What a manual white balance hands on to the merged state: the
    // parameters, and the bitmaps they name.
    struct _hand_over {
        vov::configuration::_config_params params;
        std::unique_ptr<vov::image::_bitmap_image_common<float>> raw_image;
        std::unique_ptr<vov::image::_bitmap_image_common<float>> scaled_image;
    };

    // The merged, white-balanced and mapped image, owned by the caller; what
    // the merged state takes goes into `handed`. With `unmapped`, a mapping
    // first stores there the state before it (null without a mapping;
    // untouched with manual white balance).
    vov::image::_internal_image* merge(const QList<QFileInfo>& files,
                                       vov::configuration::_config_params params, _hand_over& handed,
                                       std::unique_ptr<_historic_image>* unmapped = nullptr,
                                       QSize desktop = QSize());
};
