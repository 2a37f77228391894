#include "core/batch/batch_processor.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <memory>

#include "core/facade/doraravovoz.h"
#include "core/files/output_folder.h"
#include "core/facade/progress_reporter.h"
#include "core/recipes/recipe_operation.h"
#include "core/files/supported_file_formats.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/iobase/input_driver.h"
#include "vivirovar/iobase/output_driver.h"
#include "vivirovar/zorerror.h"

namespace {

using vov::configuration::_config_params;

// The files' own paths, symbolic links resolved; a missing file has none.
QSet<QString> canonicalPaths(const QStringList& files) {
    QSet<QString> paths;
    for (const QString& file : files) {
        const QString path = QFileInfo(file).canonicalFilePath();
        if (!path.isEmpty()) paths.insert(path);
    }
    return paths;
}

void processFile(const QString& source, const QString& recipePath, const _config_params& output) {
    _progress_reporter* const reporter = _progress_reporter::get();
    _config_params input;
    input.set_string("file", source.toStdWString());
    const vov::cmss::_cmss cms(true);
    _doraravovoz* const lib = _doraravovoz::instance();
    const std::unique_ptr<vov::image::_internal_image> image(
        lib->getInputDriver()->create_image(*reporter, cms, input));

    recipeOperation recipe;
    recipe.setParams(nullptr, image->get_width(), image->get_height(), recipePath);
    const auto* driver = lib->getTransformDriver();
    for (const _operation_lib& step : recipe.get_operations().get_operation_list())
        driver->run(step.get_name_driver(), *image, step.get_parameters(), *reporter);

    vov::io::_output_driver().save_image(cms, *image, output, *reporter);
}

// autonumering with the canonical paths of the names a batch must not write
// over: its sources, found once, and what it has written so far.
QString outputPath(const QString& source, const QString& format, const QString& outputFolder, bool autoNumber,
                   const QSet<QString>& inputs, const QSet<QString>& written) {
    _doraravovoz::instance();  // registers the drivers that the format table lists
    QDir folder(outputFolder);
    if (!folder.exists()) QDir().mkpath(outputFolder);
    const QString ext = _supported_file_formats(FA_SAVE, FT_NONE).get_ext(format);
    const QString base = QFileInfo(source).baseName();

    const auto ownFile = [&](const QString& path) {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        return inputs.contains(canonical) || written.contains(canonical);
    };
    QString path = folder.absoluteFilePath(QString("%1.%2").arg(base, ext));
    if (!ownFile(path) && !(autoNumber && QFileInfo::exists(path))) return path;
    // Once numbered, an existing name is never replaced.
    for (qint64 n = 0;; ++n) {
        path = folder.absoluteFilePath(QString("%1 - %2.%3").arg(base, QString::number(n), ext));
        if (!QFileInfo::exists(path)) return path;
    }
}

}  // namespace

_batch_processor* _batch_processor::create() { return new _batch_processor(); }

QString _batch_processor::autonumering(const QString& source, const QString& format, const QString& outputFolder,
                                       bool autoNumber, const QStringList& sources) {
    return outputPath(source, format, outputFolder, autoNumber, canonicalPaths(sources), {});
}

bool _batch_processor::processBatch(const QStringList& files, const QString& recipePath,
                                    const QString& outputFolder, bool autoNumber, const _config_params& save,
                                    QList<errorBatchProcessor>& errors) {
    _progress_reporter* const reporter = _progress_reporter::get();
    const QSet<QString> inputs = canonicalPaths(files);
    bool begun = false;
    for (const QString& source : files) {
        if (reporter->is_aborted()) break;

        // Asked before each file: the folder may go while the batch runs.
        const QString folderProblem = outputFolderProblem(outputFolder);
        if (!folderProblem.isEmpty()) {
            errors.append({source, folderProblem});
            continue;
        }

        _config_params output = save;
        QString target;
        try {
            const QString format = QString::fromStdWString(save.get_string("format"));
            target = outputPath(source, format, outputFolder, autoNumber, inputs, m_written);
            output.set_string("file", target.toStdWString());
        } catch (const vov::_brxerror_cancelled&) {
            break;
        } catch (const vov::_brxerror& e) {
            // This file cannot be named (no format); the next one may be.
            errors.append({source, QString::fromUtf8(e.what())});
            continue;
        }

        begun = true;
        try {
            processFile(source, recipePath, output);
            // A file the driver did not leave at the target has no path.
            const QString written = QFileInfo(target).canonicalFilePath();
            if (!written.isEmpty()) m_written.insert(written);
        } catch (const vov::_brxerror_cancelled&) {
            // The user stopped the batch: no record; the next round stops.
        } catch (const std::exception& e) {
            errors.append({source, QString::fromUtf8(e.what())});
        }
    }
    return begun;
}
