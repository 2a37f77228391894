/*
 * Makes a save path end in the first extension of the filter, e.g. "Images (*.png *.jpg)" gives
 * ".png". It asks before replacing an existing file, but only when the extension was added here.
 */
#include "ui/files/save_path_extension.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

#include "ui/window/main_window_prompts.h"

QString savePathWithExtension(QWidget* parent, const QString& caption, const QString& chosen,
                              const QString& filter) {
    static const QRegularExpression kPattern(QStringLiteral("\\*\\.(\\w+)"));
    const QRegularExpressionMatch first = kPattern.match(filter);
    // An empty path or a filter without a "*.ext" pattern passes through unchanged, as does a path
    // already ending in the extension in any letter case.
    if (chosen.isEmpty() || !first.hasMatch()) return chosen;
    const QString ending = QLatin1Char('.') + first.captured(1);
    if (chosen.endsWith(ending, Qt::CaseInsensitive)) return chosen;

    // A final dot ("photo.") ends a name without an extension: the
    // extension takes the dot's place. A name of dots alone stays as typed.
    const qsizetype nameStart = chosen.lastIndexOf(QLatin1Char('/')) + 1;
    qsizetype end = chosen.size();
    while (end > nameStart && chosen[end - 1] == QLatin1Char('.')) --end;
    // E.g. "dir/photo.." loses both dots and becomes "dir/photo.png".
    const QString path = (end > nameStart ? chosen.left(end) : chosen) + ending;
    if (!QFileInfo::exists(path)) return path;
    const QString question =
        QCoreApplication::translate("savePathWithExtension", "%1 already exists.\nDo you want to replace it?")
            .arg(QFileInfo(path).fileName());
    const auto answer = _main_window_prompts::current().ask(parent, caption, question,
                                                            QMessageBox::Yes | QMessageBox::No);
    // Answering No gives an empty path, the same answer as a cancel.
    return answer == QMessageBox::Yes ? path : QString();
}
