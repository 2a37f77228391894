#pragma once
// When a run that writes many results (the batch, the batch merge) stops
// before its end, and the records that say so.
//
// A write the system refused for want of space (ENOSPC, EDQUOT) or because
// the drive became read-only (EROFS) would be refused alike for every
// further result, and an output folder that has gone while the run went on
// (a drive unplugged, the folder removed) is never made again: the run
// stops with one record that says why, and every result not yet begun gets
// the record "not processed".
//
//   const QString reason = batchStopReason(e.system_error(), message);
//   if (!reason.isEmpty()) stop(reason);         // else the one file's record
//   if (!QFileInfo(folder).isDir()) stop(batchFolderGone(folder));
//
// The texts are translated in the context "batchStop".

#include <QString>

// Whether a refusal with `systemError` was for want of space: results
// written beside it may have taken what one alone would find.
bool batchOutOfSpace(int systemError);

// Why a write the system refused with `systemError` stops the run, the
// library's text `message` after it; empty for a refusal that concerns one
// file only.
QString batchStopReason(int systemError, const QString& message);

// The record of the result at which the run found `folder` gone.
QString batchFolderGone(const QString& folder);

// The record of each result not begun because the run stopped.
QString batchNotProcessed();
