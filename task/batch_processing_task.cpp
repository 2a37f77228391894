#include "task/batch_processing_task.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>

#include "core/batch/batch_recipe_service.h"

batchProcessingTask::batchProcessingTask() = default;

batchProcessingTask::~batchProcessingTask() = default;

void batchProcessingTask::setParams(const vov::configuration::_config_params& save,
                                    const QList<_batch_processor::batchItem>& items) {
    m_save = save;
    m_items = items;
}

QList<_batch_processor::errorBatchProcessor> batchProcessingTask::getErrors() const { return m_errors; }

bool batchProcessingTask::hasError() const { return !m_errors.isEmpty(); }

void batchProcessingTask::run() {
    const _batch_recipe_service& recipes = _batch_recipe_service::current();
    QString recipe;  // the recipe of the job at hand, named by a failure
    try {
        qint64 total = 0;
        for (const auto& item : m_items) {
            recipe = item.recipePath;
            total += qint64(recipes.count_steps(item.recipePath) + 2) * item.images.size();
        }

        _progress_reporter* const reporter = _progress_reporter::get();
        reporter->reset();
        reporter->set_task_count(int(std::min<qint64>(total, std::numeric_limits<int>::max())));

        // One processor for every job, so that no job writes over another's
        // results.
        const std::unique_ptr<_batch_processor> processor(_batch_processor::create());
        for (const auto& item : m_items) {
            recipe = item.recipePath;
            recipes.process(*processor, item.images, item.recipePath, item.outputFolder, item.autoNumber, m_save,
                            m_errors);
        }
    } catch (const std::exception& e) {
        m_errors.append({recipe, QString::fromUtf8(e.what())});
    }
}
