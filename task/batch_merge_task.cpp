#include "task/batch_merge_task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <memory>
#include <stdexcept>

#include "core/batch/batch_stop.h"
#include "core/document/freed_memory.h"
#include "core/files/output_folder.h"
#include "core/merge/batch_merge_processor.h"
#include "vivirovar/iobase/write_failure.h"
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

        const auto pathOf = [&](qsizetype i) {
            const QString name = QString("%1.%2").arg(i < names.size() ? names[i] : QString(), format);
            return getOutputFilePath(output_folder, name);
        };
        // The run stops at scene `at` for `reason`: no later scene is merged.
        const auto stopAt = [&](qsizetype at, const QString& reason) {
            m_errors.append({pathOf(at), reason});
            for (qsizetype i = at + 1; i < groups->size(); ++i) m_errors.append({pathOf(i), batchNotProcessed()});
        };
        for (qsizetype i = 0; i < groups->size(); ++i) {
            // Asked before each scene: the folder may go while the run goes
            // on, and it is never made again here.
            if (!QFileInfo(output_folder).isDir()) {
                stopAt(i, batchFolderGone(output_folder));
                break;
            }
            const QString path = pathOf(i);
            try {
                processor->processBatch((*groups)[i], path, m_operation);
                ++m_written;
            } catch (const vov::_brxerror_cancelled&) {
                // The user stopped the merge: no record, no further group.
                break;
            } catch (const vov::io::_write_failure& e) {
                // A full drive, or one gone read-only, would refuse every
                // further scene after its merging.
                const QString reason = batchStopReason(e.system_error(), QString::fromUtf8(e.what()));
                if (!reason.isEmpty() || !QFileInfo(output_folder).isDir()) {
                    stopAt(i, reason.isEmpty() ? batchFolderGone(output_folder) : reason);
                    break;
                }
                m_errors.append({path, QString::fromUtf8(e.what())});
            } catch (const std::exception& e) {
                m_errors.append({path, QString::fromUtf8(e.what())});
            }
        }
    } catch (const std::exception& e) {
        // Nothing was merged: say so rather than end as if complete.
        m_errors.append({output_folder, QString::fromUtf8(e.what())});
    }
    // The frames and planes of the last scene: an idle editor holds none
    // of them.
    give_back_freed_memory();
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
