#pragma once
// The file that a save dialog's answer names, with the extension of the
// files it saves: a name typed without it ("Sepia tone") gets the extension
// of the filter's first pattern ("Recipe files (*.recipe)" gives
// "Sepia tone.recipe"), so that the file is listed again where such files
// are looked for; a name typed with a final dot ("Sepia tone.") gets it in
// place of the dot. A name that ends with it already is kept as it is. When
// the name so made belongs to a file already, which the dialog did not ask
// about, the user is asked before that file is replaced.
//
//   const QString path = savePathWithExtension(window, caption, chosen, filter);
//   if (path.isEmpty()) return;   // nothing chosen, or the file is kept

#include <QString>

class QWidget;

QString savePathWithExtension(QWidget* parent, const QString& caption, const QString& chosen,
                              const QString& filter);
