#pragma once
// The images of a folder, searched on the task thread behind a modal
// progress bar, as the batch and merge dialogs add a folder:
//
//   const QStringList found = searchImages(this, *m_modal, tr("Finding Images..."), folder,
//                                          _supported_file_formats(FA_OPEN, FT_NONE).get_filters());

#include <QString>
#include <QStringList>

class QWidget;
class modalRunner;

// The files below `folder` whose names `filters` accept; a search the user
// cancelled gives what it had found by then.
QStringList searchImages(QWidget* parent, modalRunner& modal, const QString& title, const QString& folder,
                         const QStringList& filters);
