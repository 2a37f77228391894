/*
 * Checks that an output folder is named as a full path and can take new files, by creating and
 * then removing a probe file in it. Both public checks apply the naming test first.
 * outputFolderProblem then makes a missing folder with its parents, while outputFolderWriteProblem
 * reports it as missing. Both end with the probe.
 */
#include "core/files/output_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("outputFolder", text); }

// Why `folder` cannot be named as an output folder at all; empty when it can.
QString namingProblem(const QString& folder) {
    if (folder.isEmpty()) return tr("No output folder is given.");
    if (QDir::isRelativePath(folder))
        return tr("The output folder '%1' is not a full path: begin it with '/', or with '~' for your home "
                  "folder.")
            .arg(QDir::toNativeSeparators(folder));
    return QString();
}

// Why no file can be made in the existing `folder`, with the system's
// error number in `systemError` when given; empty when one can.
QString probeProblem(const QString& folder, int* systemError) {
    // mkostemp replaces XXXXXX in place with a unique suffix, so the probe never overwrites an
    // existing file; O_CLOEXEC keeps the descriptor out of child processes.
    QByteArray name = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".write-check-XXXXXX")));
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        // errno is read straight after the failing call, before the translation below can change
        // it.
        if (systemError) *systemError = errno;
        return tr("The output folder '%1' is not writable.").arg(QDir::toNativeSeparators(folder));
    }
    ::close(fd);
    ::unlink(name.constData());
    return QString();
}

}  // namespace

QString typedOutputFolder(const QString& text) {
    if (text == QLatin1String("~")) return QDir::homePath();
    // mid(1) keeps the slash: "~/out" with home "/home/me" gives "/home/me/out". "~user" has no
    // slash after the tilde and stays as typed.
    if (text.startsWith(QLatin1String("~/"))) return QDir::homePath() + text.mid(1);
    return text;
}

QString outputFolderProblem(const QString& folder) {
    const QString naming = namingProblem(folder);
    if (!naming.isEmpty()) return naming;
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return tr("The output folder '%1' cannot be created.").arg(QDir::toNativeSeparators(folder));
    return probeProblem(folder, nullptr);
}

QString outputFolderWriteProblem(const QString& folder, int* systemError) {
    const QString naming = namingProblem(folder);
    if (!naming.isEmpty()) return naming;
    if (!QFileInfo(folder).isDir())
        return tr("The output folder '%1' is missing.").arg(QDir::toNativeSeparators(folder));
    return probeProblem(folder, systemError);
}
