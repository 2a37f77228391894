/*
 * Merges exposures into new states: run() first deletes states an earlier run left, then a fresh
 * batch merge processor appends its results to m_results, which the destructor deletes unless
 * clear() handed them over.
 */
#include "task/merge_hdr_task.h"

#include <memory>

#include "core/merge/batch_merge_processor.h"
#include "core/document/historic_image.h"

mergeHDRTask::mergeHDRTask() = default;

mergeHDRTask::~mergeHDRTask() { qDeleteAll(m_results); }

void mergeHDRTask::set_params(const _operation_ui& op, QSize desktop) {
    m_operation = op;
    m_desktop = desktop;
}

// Copies pointers only, so the task still owns the states until clear().
void mergeHDRTask::get_params(QVector<_historic_image*>& out) { out = m_results; }

void mergeHDRTask::clear() { m_results.clear(); }

void mergeHDRTask::run() {
    // What a run that ended badly left behind is no part of this one.
    qDeleteAll(m_results);
    m_results.clear();
    runGuarded([&] {
        const std::unique_ptr<batchMergeProcessor> processor(batchMergeProcessor::create());
        processor->merge_image(m_results, m_operation, m_desktop);
    });
}
