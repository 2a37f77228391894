/*
 * Walks the start-up arguments once, in order, and sorts each into sources or switches. An
 * argument naming the hand-off file is replaced, at its place in the order, by that file's lines,
 * and the file is removed.
 */
#include "core/merge/start_arguments.h"

#include <QFile>
#include <QStandardPaths>
#include <QTextStream>

#include "core/files/bounded_file.h"

namespace {
const char* const kHandOffFileName = "/AbCd1234TempInfoFile1234AbCd.vav";
// The hand-off file holds a few switch lines; anything larger is not ours
// and is not read into memory.
constexpr qint64 kMaxHandOffBytes = qint64(1) << 16;
}  // namespace

// The file name begins with "/", so it is joined to the folder as a path segment.
QString _start_arguments::handOffFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QString::fromLatin1(kHandOffFileName);
}

_start_arguments _start_arguments::classify(const QStringList& args, int start,
                                            const std::function<bool(const QString&)>& isImage) {
    _start_arguments sorted;
    const QString handOff = handOffFilePath();
    // A negative start counts as 0.
    for (int i = std::max(start, 0); i < args.size(); ++i) {
        const QString& entry = args[i];
        // Any argument that contains the path matches, not only an exact one. This test runs
        // first, so the hand-off file never ends up as a source or a switch.
        if (entry.contains(handOff, Qt::CaseSensitive)) {
            // When nothing comes back, no lines are added.
            if (const auto bytes = readBoundedFile(entry, kMaxHandOffBytes)) {
                QTextStream in(*bytes);
                while (!in.atEnd()) sorted.switches.append(in.readLine());
            }
            // The file is removed whether or not it was read, so its switches are not picked up
            // again on a later start.
            QFile::remove(entry);
        } else if (isImage(entry)) {
            sorted.sources.append(entry);
        } else if (entry.startsWith('/')) {
            sorted.switches.append(entry);
        }
    }
    return sorted;
}

bool _start_arguments::autorunMerge() const {
    // The whole entry must match, case included. readLine leaves out the line ending, so a
    // hand-off line can match too.
    return switches.contains(QStringLiteral("/autorun_merge"), Qt::CaseSensitive);
}
