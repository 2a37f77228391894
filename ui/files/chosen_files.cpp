/*
 * Collects an accepted dialog's files: the list's selection first, then the names parsed from its
 * file-name field the way the dialog splits them. Each typed name is made absolute against the
 * dialog's folder and added only if no selected or earlier typed path matches it after cleanPath.
 */
#include "ui/files/chosen_files.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>

namespace {

QString fullPath(const QString& name, const QString& folder) {
    QString path = name;
    // Only "~" alone or followed by a slash means the home folder, so "~/a.jpg" becomes the home
    // path plus "/a.jpg"; any other name keeps its "~".
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/"))) path = QDir::homePath() + path.mid(1);
    return QDir::cleanPath(QDir(folder).absoluteFilePath(path));
}

}  // namespace

QStringList typedFileNames(const QString& text, const QString& folder) {
    QStringList names;
    if (!text.contains(QLatin1Char('"'))) {
        names << text;
    } else {
        // Every second piece lies between a pair of quotes.
        const QStringList pieces = text.split(QLatin1Char('"'));
        // For "a.jpg" "b.jpg" the pieces are "", "a.jpg", " ", "b.jpg", "", so the odd indexes 1
        // and 3 give the two names.
        for (qsizetype i = 1; i < pieces.size(); i += 2) names << pieces[i];
    }
    QStringList paths;
    for (const QString& name : names)
        if (!name.trimmed().isEmpty()) paths << fullPath(name, folder);
    return paths;
}

QStringList chosenFiles(const QFileDialog& dialog) {
    QStringList files = dialog.selectedFiles();
    // The file-name field of Qt's widget dialog.
    const auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // Without a child of that name only the selection is returned.
    if (!field) return files;
    QStringList taken;
    for (const QString& file : files) taken << QDir::cleanPath(file);
    for (const QString& path : typedFileNames(field->text(), dialog.directory().absolutePath())) {
        if (taken.contains(path)) continue;
        taken << path;
        files << path;
    }
    return files;
}
