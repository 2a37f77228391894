#include "core/files/output_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("outputFolder", text); }

}  // namespace

QString outputFolderProblem(const QString& folder) {
    if (folder.isEmpty()) return tr("No output folder is given.");
    const QString shown = QDir::toNativeSeparators(folder);
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return tr("The output folder '%1' cannot be created.").arg(shown);
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".write-check-XXXXXX")));
    if (!probe.open()) return tr("The output folder '%1' is not writable.").arg(shown);
    return QString();
}
