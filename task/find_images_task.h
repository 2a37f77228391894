#pragma once
// The worker task that collects the image files below a folder for the batch
// and merge dialogs.
//
//   findImagesTask task;
//   task.set_params(folder, _supported_file_formats(FA_OPEN, FT_NONE).get_filters());
//   ... run it behind the progress window (busy bar, Cancel) ...
//   if (!task.hasError()) files = task.getImages();
//
// The search descends into every sub-folder, whatever its name, and lists
// files depth-first in name order (case-sensitive, folders and files mixed)
// with absolute paths. Symbolic links are neither listed nor followed. A
// search that finds nothing, or is cancelled before finding anything, counts
// as failed.

#include <QString>
#include <QStringList>

#include "task/progress_task.h"

class findImagesTask : public _progress_task {
    Q_OBJECT

public:
    findImagesTask();
    ~findImagesTask() override;

    // `filters` are file-name patterns such as "*.jpg".
    void set_params(const QString& folder, const QStringList& filters);
    QStringList getImages() const;

    void run() override;
    // True when nothing was found.
    bool hasError() const override;

    // The recursive search; stops with what it found so far once the progress
    // singleton is aborted.
    QStringList findImage(const QString& folder, const QStringList& filters);

private:
    QString m_folder;
    QStringList m_filters;
    QStringList m_images;
};
