/*
 * Turns a system error from a refused write into the text that stops a batch run, and builds the
 * records for a gone output folder and for results not begun. Every text is translated in the
 * context "batchStop".
 */
#include "core/batch/batch_stop.h"

#include <QCoreApplication>
#include <QDir>

#include <cerrno>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("batchStop", text); }

}  // namespace

bool batchOutOfSpace(int systemError) { return systemError == ENOSPC || systemError == EDQUOT; }

QString batchStopReason(int systemError, const QString& message) {
    switch (systemError) {
    case ENOSPC:
        return tr("No space is left on the drive: the batch stopped. %1").arg(message);
    case EDQUOT:
        return tr("The disk quota is used up: the batch stopped. %1").arg(message);
    case EROFS:
        return tr("The drive has become read-only: the batch stopped. %1").arg(message);
    default:
        // Any other error, EACCES for instance, yields an empty text: that refusal concerns the
        // one file only.
        return QString();
    }
}

QString batchFolderGone(const QString& folder) {
    return tr("The output folder '%1' is gone (its drive disconnected, or the folder removed): the batch "
              "stopped.")
        .arg(QDir::toNativeSeparators(folder));
}

QString batchNotProcessed() { return tr("Not processed: the batch stopped."); }
