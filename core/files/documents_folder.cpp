/*
 * Builds the editor's folder path below the user's Documents location without creating it.
 */
#include "core/files/documents_folder.h"

#include <QDir>
#include <QStandardPaths>

QString documentsFolder() {
    return QDir::fromNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)) +
           QStringLiteral("/REV Arozezor");
}
