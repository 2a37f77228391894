/*
 * Runs a findImagesTask behind the modal progress dialog and returns what it found.
 */
#include "ui/files/image_search.h"

#include "core/facade/progress_reporter.h"
#include "task/find_images_task.h"
#include "ui/dialogs/progress_reporter_dialog.h"

QStringList searchImages(QWidget* parent, modalRunner& modal, const QString& title, const QString& folder,
                         const QStringList& filters) {
    findImagesTask scan;
    scan.set_params(folder, filters);
    _progress_reporter::get()->reset();
    {
        _progress_reporter_dialog progress(parent, title);
        progress.set_modal_runner(modal);
        progress.set_task(&scan);
        // The inner scope destroys the progress dialog before the reporter's second reset and
        // before the images are read.
        progress.show(false, true);
    }
    _progress_reporter::get()->reset();
    return scan.getImages();
}
