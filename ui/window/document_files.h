#pragma once
// The file steps of the edited document that talk to the user: choosing a
// file to open, Save (to the saved name with the save settings, else Save
// As) and Save As (a name, then the format's output settings). A name typed
// without an extension takes the one of the filter left chosen. Only a save
// that writes its file changes the document's name, format and options, and
// the folder Save As starts in. The window runs the save task and shows the
// saved name.
//
//   documentFiles files(document, window, [&](task, label) { return runTask(task, label); },
//                       [&](const QString& path) { setCurrentFile(path, true); });
//   if (QString path; files.chooseToOpen(path, wb)) openImage(path, wb);
//   files.save();

#include <QString>

#include <functional>

#include "core/document/wb_type.h"
#include "vivirovar/config_params.h"

class QWidget;
class _edited_document;
class _progress_task;

class documentFiles {
public:
    // Runs a task behind the progress dialog; false after an abort or a
    // failure (already reported).
    using runner = std::function<bool(_progress_task*, const QString&)>;

    documentFiles(_edited_document& document, QWidget& parent, runner run,
                  std::function<void(const QString&)> savedAs);

    // Asks for a file to open from the last folder and type; false when the
    // user chose none.
    bool chooseToOpen(QString& path, vov::ui::common_types::e_wb_type& wb) const;
    bool save();
    bool saveAs();
    // Whether the document may close: a modified one is offered to be saved
    // first (false when the user cancels or the save fails). While a manual
    // white balance is open (`balancing`) the user is asked instead whether
    // to give it up.
    bool mayClose(bool balancing);
    // Saves the current state to `path` with the document's save settings.
    bool save(const QString& path);
    // The name Save As proposes for a document opened from `path`.
    static QString vavFileName(const QString& path);

private:
    // Saves the current state to `path` in the format and with the options
    // of `settings`; the document takes them on only when the file is
    // written.
    bool save(const QString& path, const vov::configuration::_config_params& settings);

    _edited_document& m_document;
    QWidget& m_parent;
    runner m_run;
    std::function<void(const QString&)> m_savedAs;
};
