#include "task/batch_processing_task.h"

#include <QStringList>

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>

#include "core/batch/batch_recipe_service.h"
#include "core/document/freed_memory.h"

batchProcessingTask::batchProcessingTask() = default;

batchProcessingTask::~batchProcessingTask() = default;

void batchProcessingTask::setParams(const vov::configuration::_config_params& save,
                                    const QList<_batch_processor::batchItem>& items) {
    m_save = save;
    m_items = items;
}

QList<_batch_processor::errorBatchProcessor> batchProcessingTask::getErrors() const { return m_errors; }

bool batchProcessingTask::hasError() const { return !m_errors.isEmpty(); }

int batchProcessingTask::plannedCount() const {
    qsizetype images = 0;
    for (const auto& item : m_items) images += item.images.size();
    return int(std::min<qsizetype>(images, std::numeric_limits<int>::max()));
}

void batchProcessingTask::run() {
    const _batch_recipe_service& recipes = _batch_recipe_service::current();
    // Why each job's recipe cannot run; empty for one that can.
    QStringList unusable;
    qint64 total = 0;
    for (const auto& item : m_items) {
        try {
            total += qint64(recipes.count_steps(item.recipePath) + 2) * item.images.size();
            unusable.append(QString());
        } catch (const std::exception& e) {
            unusable.append(QString::fromUtf8(e.what()));
        }
    }

    QString recipe;  // the recipe of the job at hand, named by a failure
    // One processor for every job, so that no job writes over another's
    // results.
    const std::unique_ptr<_batch_processor> processor(_batch_processor::create());
    m_written = 0;
    try {
        _progress_reporter* const reporter = _progress_reporter::get();
        reporter->reset();
        reporter->set_task_count(int(std::min<qint64>(total, std::numeric_limits<int>::max())));

        for (qsizetype i = 0; i < m_items.size(); ++i) {
            const auto& item = m_items[i];
            if (!unusable[i].isEmpty()) {
                for (const QString& image : item.images) m_errors.append({image, unusable[i]});
                continue;
            }
            recipe = item.recipePath;
            recipes.process(*processor, item.images, item.recipePath, item.outputFolder, item.autoNumber, m_save,
                            m_errors);
        }
    } catch (const std::exception& e) {
        m_errors.append({recipe, QString::fromUtf8(e.what())});
    }
    m_written = processor->writtenCount();
    // The planes and heap pages of the images that went side by side, the
    // workers' own heaps among them: an idle editor holds none of them.
    give_back_freed_memory();
}
