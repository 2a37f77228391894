/*
 * Collects image files below a folder by recursive search after set_params has given the folder
 * and filters; run resets the progress singleton, stores the result and reports one completed
 * task.
 */
#include "task/find_images_task.h"

#include <QDir>
#include <QFileInfo>

findImagesTask::findImagesTask() = default;

findImagesTask::~findImagesTask() = default;

void findImagesTask::set_params(const QString& folder, const QStringList& filters) {
    m_folder = folder;
    m_filters = filters;
}

QStringList findImagesTask::getImages() const { return m_images; }

bool findImagesTask::hasError() const { return m_images.isEmpty(); }

void findImagesTask::run() {
    _progress_reporter::get()->reset();
    runGuarded([&] {
        m_images = findImage(m_folder, m_filters);
        _progress_reporter::report_task_complete();
    });
}

QStringList findImagesTask::findImage(const QString& folder, const QStringList& filters) {
    QStringList found;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(filters, QDir::Files | QDir::AllDirs | QDir::NoSymLinks | QDir::NoDotAndDotDot,
                                   QDir::Name);
    for (const QFileInfo& entry : entries) {
        // Checked before each entry, so a cancel returns the files found so far up through every
        // level of recursion.
        if (_progress_reporter::get()->is_aborted()) break;
        if (entry.isDir())
            found += findImage(entry.absoluteFilePath(), filters);
        else
            found.append(entry.absoluteFilePath());
    }
    return found;
}
