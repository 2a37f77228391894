#pragma once
// The files the user chose in Qt's own open-files dialog, once it is
// accepted: the files selected in its list, then the names typed into its
// file-name field that the list did not select.
//
// Qt reads the typed names only while nothing in the list is selected. As
// soon as one typed name is a listed file the list holds a selection, and
// the other typed names are dropped without a word: one that the chosen
// filter hides (a JPEG typed while the camera raw filter is chosen), or one
// that names no file. They are taken here too, so that the caller sees every
// name the user gave and can say which ones it does not take.
//
//   if (dialog.exec() == QDialog::Accepted) paths = chosenFiles(dialog);

#include <QString>
#include <QStringList>

class QFileDialog;

// The dialog's selected files, then its typed names that are not among
// them, in the order typed; each a full path.
QStringList chosenFiles(const QFileDialog& dialog);

// The names in the text of a file-name field, as the dialog reads them: the
// whole text is one name, unless it holds double quotes, which enclose each
// of several names ("a.jpg" "b.jpg"). Each becomes a full path: a relative
// name is below `folder`, and "~" at its start is the home folder.
QStringList typedFileNames(const QString& text, const QString& folder);
