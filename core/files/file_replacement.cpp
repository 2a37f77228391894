#include "core/files/file_replacement.h"

#include <QSaveFile>

bool replace_file(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // Unbuffered: a short write shows at once, not lost in a later flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    return file.write(bytes) == bytes.size() && file.commit();
}
