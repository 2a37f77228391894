#include "core/files/output_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("outputFolder", text); }

}  // namespace

QString typedOutputFolder(const QString& text) {
    if (text == QLatin1String("~")) return QDir::homePath();
    if (text.startsWith(QLatin1String("~/"))) return QDir::homePath() + text.mid(1);
    return text;
}

QString outputFolderProblem(const QString& folder) {
    if (folder.isEmpty()) return tr("No output folder is given.");
    const QString shown = QDir::toNativeSeparators(folder);
    if (QDir::isRelativePath(folder))
        return tr("The output folder '%1' is not a full path: begin it with '/', or with '~' for your home "
                  "folder.")
            .arg(shown);
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return tr("The output folder '%1' cannot be created.").arg(shown);
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".write-check-XXXXXX")));
    if (!probe.open()) return tr("The output folder '%1' is not writable.").arg(shown);
    return QString();
}
