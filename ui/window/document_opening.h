#pragma once
// The ways a document reaches the window besides the Open dialog: a file
// named by its path (a recent file, a dropped one, a start-up argument),
// whose white balance is asked first when it is a camera raw file; files
// dropped on the window; and the program's arguments, where one file is
// opened and several go to the merge dialog.
//
//   documentOpening opening(window, {[&](path, wb) { openImage(path, wb); },
//                                     [&] { return mayCloseDocument(); },
//                                     [&](icon, title, text) { messageBox(icon, title, text); },
//                                     [&](task, label, failing) { return runTask(task, label, true, failing); }});
//   if (_historic_image* state; opening.load(path, wb, state)) <the old document goes, the new takes state>;
//   opening.start(arguments, 1);            // false when there were none
//   opening.drop(urls);

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <functional>

#include "core/document/wb_type.h"

class QDragEnterEvent;
class QDropEvent;
class QWidget;
class _historic_image;
class _progress_task;

class documentOpening {
public:
    using opener = std::function<void(const QString&, vov::ui::common_types::e_wb_type)>;
    // What the window does for the opening.
    struct windowSide {
        opener open;
        // Whether the window's document may go (the user asked when it is
        // modified); it stays open.
        std::function<bool()> mayCloseDocument;
        // Tells the user something.
        std::function<void(QMessageBox::Icon, const QString&, const QString&)> tell;
        // Runs a task behind the progress dialog; false after an abort or a
        // failure, which is reported after the given line.
        std::function<bool(_progress_task*, const QString&, const QString&)> run;
    };

    documentOpening(QWidget& window, windowSide side);

    // Loads the file to replace the window's document, which may go (asked
    // first) but is left open: false when the file does not exist (told), the
    // user kept the document or the loading did not end well (an error names
    // the file), the document then as it was. On true `state` is the loaded
    // state, the caller's, and the caller closes the old document.
    bool load(const QString& path, vov::ui::common_types::e_wb_type wb, _historic_image*& state);
    // The first line of the error box of a file that could not be opened;
    // the library's message follows.
    static QString openFailure(const QString& path);

    // Opens the file, after asking a camera raw file's white balance.
    void openWithWBOptions(const QString& path);

    // Accepts a drag that brings a file of a type the editor opens.
    static void dragEnter(QDragEnterEvent& event);
    // Takes the dropped files over, after the drop has ended.
    void dropEvent(QDropEvent& event);
    // The files of an ended drop, when there are any.
    void dropTimedOut();
    // One file is opened, several of the editor's types merged; files of
    // other types are left out, and an error told when none is left.
    void drop(const QList<QUrl>& urls);

    // The arguments from index `first` on: one file is opened, several go to
    // the merge dialog with their switches; false when there are none or the
    // user kept the document rather than merge.
    bool start(const QStringList& args, int first);
    // The welcome dialog, while the settings ask for it at start-up.
    void welcome();

private:
    // The merge dialog over the files, when the window's document may go
    // (asked first); the document stays open until a merge result replaces
    // it. False when the user kept the document.
    bool merge(const QStringList& sources, const QStringList& switches);

    QWidget& m_window;
    windowSide m_side;
    QList<QUrl> m_dropped;
    QTimer m_drop_timer;
};
