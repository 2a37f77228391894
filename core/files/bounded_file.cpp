/*
 * Reads a whole file into memory one block at a time, and refuses it as soon as its bytes would
 * pass the limit.
 */
#include "core/files/bounded_file.h"

#include <QFile>

std::optional<QByteArray> readBoundedFile(const QString& path, qint64 limit, bool* overLimit) {
    if (overLimit) *overLimit = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray data;
    char block[16384];
    for (;;) {
        const qint64 got = file.read(block, sizeof block);
        if (got < 0) return std::nullopt;
        if (got == 0) return data;
        // Subtracting from limit rather than adding to the size cannot overflow. A file of exactly
        // limit bytes still passes: its last block fits, and the next read returns 0.
        if (got > limit - data.size()) {
            if (overLimit) *overLimit = true;
            return std::nullopt;
        }
        data.append(block, got);
    }
}
