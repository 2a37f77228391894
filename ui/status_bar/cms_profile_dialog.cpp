/*
 * Asks through the file-dialog seam for an .icc or .icm file, starting in the profile type's
 * folder.
 */
#include "ui/status_bar/cms_profile_dialog.h"

#include <QObject>

#include "ui/files/file_dialog_seam.h"

void _cms_profile_dialog::openColorProfile(QString& path, QWidget* parent,
                                           _cms_profile::_profile_type type) {
    path = _file_dialog_seam::current().get_open_file_name(
        parent, QObject::tr("Open ICC profile"), _cms_profile::profileFolder(type),
        QObject::tr("ICC profiles (*.icc *.icm);;All Files (*.*)"));
}
