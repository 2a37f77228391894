#include "task/batch_merge_task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <memory>
#include <stdexcept>

#include "core/files/output_folder.h"
#include "core/merge/batch_merge_processor.h"
#include "vivirovar/zorerror.h"
#include "zuzivu/throwif.h"

namespace {

constexpr const char* kSource = "task/batchmergetask";

using vov::configuration::_config_params;

}  // namespace

batchMergeTask::batchMergeTask() = default;

batchMergeTask::~batchMergeTask() = default;

void batchMergeTask::setParams(const mergeHDROperation& op) { m_operation = op; }

QList<_batch_processor::errorBatchProcessor> batchMergeTask::getErrors() const { return m_errors; }

bool batchMergeTask::hasError() const { return !m_errors.isEmpty(); }

int batchMergeTask::plannedCount() const {
    const QList<_operation_lib> op_list = m_operation.get_operation_list();
    if (op_list.size() != 1) return 0;
    const void* files = op_list.front().get_parameters().get_pointer("files", nullptr);
    const auto* groups = static_cast<const QList<QList<QFileInfo>>*>(files);
    return groups ? int(groups->size()) : 0;
}

void batchMergeTask::run() {
    m_written = 0;
    QString output_folder;
    try {
        const std::unique_ptr<batchMergeProcessor> processor(batchMergeProcessor::create());

        const QList<_operation_lib> op_list = m_operation.get_operation_list();
        VOV_ASSERT(op_list.size() == 1);
        const _config_params params = op_list.front().get_parameters();
        output_folder = QString::fromStdWString(params.get_string("output_folder"));
        const auto* groups = static_cast<const QList<QList<QFileInfo>>*>(params.get_pointer("files"));
        VOV_ASSERT(groups != nullptr);
        const int mapping = params.get_int("dynamic_range_mapping", 0);

        _progress_reporter* const reporter = _progress_reporter::get();
        reporter->reset();
        reporter->set_task_count(int(groups->size()) * (mapping != 0 ? 3 : 2));

        const auto* save = static_cast<const _config_params*>(params.get_pointer("save_configuration"));
        VOV_ASSERT(save != nullptr);
        const QString format = QString::fromStdWString(save->get_string("format"));
        const QList<QString> names = m_operation.getOutputFileNames();
        // Made when missing (the default folder under Documents does not
        // exist before the first merge); a folder that cannot take the
        // results, or is relative to wherever the program started, stops
        // the run before any scene is merged.
        const QString problem = outputFolderProblem(output_folder);
        if (!problem.isEmpty()) throw std::runtime_error(problem.toStdString());

        for (qsizetype i = 0; i < groups->size(); ++i) {
            const QString name = QString("%1.%2").arg(i < names.size() ? names[i] : QString(), format);
            const QString path = getOutputFilePath(output_folder, name);
            try {
                processor->processBatch((*groups)[i], path, m_operation);
                ++m_written;
            } catch (const vov::_brxerror_cancelled&) {
                // The user stopped the merge: no record, no further group.
                break;
            } catch (const std::exception& e) {
                m_errors.append({path, QString::fromUtf8(e.what())});
            }
        }
    } catch (const std::exception& e) {
        // Nothing was merged: say so rather than end as if complete.
        m_errors.append({output_folder, QString::fromUtf8(e.what())});
    }
}

QString batchMergeTask::getOutputFilePath(const QString& folder, const QString& name) {
    const QDir dir(folder);
    QString path = QFileInfo(dir, name).filePath();
    const QFileInfo info(name);
    for (int n = 1; QFile::exists(path); ++n) {
        const QString candidate = QString("%1(%2).%3").arg(info.baseName(), QString::number(n), info.suffix());
        path = QFileInfo(dir, candidate).filePath();
    }
    return path;
}
