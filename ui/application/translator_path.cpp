#include "ui/application/translator_path.h"

#include <QDir>
#include <QSettings>

// The translations are compiled into the editor's static library, whose
// unreferenced objects the linker drops; naming them here keeps them.
// (Q_INIT_RESOURCE must be used outside any namespace.)
static void initTranslations() { Q_INIT_RESOURCE(translations); }

QString getTranslatorPath() {
    initTranslations();
    const int language = QSettings().value(QStringLiteral("Settings/Current language"), 1033).toInt();
    if (language != 1049) return QString();
    const QDir folder(QStringLiteral(":/translations/translations"));
    const QStringList found = folder.entryList({QStringLiteral("ru_RU.qm")}, QDir::Files, QDir::Name);
    return found.isEmpty() ? QString() : folder.filePath(found.first());
}
