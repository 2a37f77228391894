#pragma once
// The main window's side of a hosted operation dialog: previews and the
// final result computed on the operation task, the result recorded as one
// undo step, and the view and the display exposure restored on Cancel.
//
// The window owns one host (and through it the one operation task);
// operationDialogHosting makes it and wires it once to the window, its view,
// status bar and undo menu (see operation_dialog_hosting.cpp), and for each
// dialog it shows calls adopt(dlg); the host then answers the dialog's
// operationPreview, operationOk and operationCanceled. The hosting keeps the
// rest: enabling the window's actions, the tools, the placement and the
// status bar's brightness link.
// getCurrentImage() is what the window's "getCurrentImage" returns.

#include <functional>

#include <QList>
#include <QObject>
#include <QPointer>

#include "task/operation_task.h"
#include "ui/operations/operation_base_dlg.h"

class _historic_image;
class _edited_document;
class _progress_reporter_dialog;
class _undo_redo_manager;

class operationDialogHost : public QObject {
    Q_OBJECT

public:
    // The results go into `document`'s states.
    operationDialogHost(_progress_reporter_dialog& progress, _edited_document& document,
                        QObject* parent = nullptr);
    ~operationDialogHost() override;

    // Answers the dialog's requests from now on and remembers the display
    // exposure to restore on Cancel. One dialog at a time.
    void adopt(operationBaseDlg* dialog);
    operationBaseDlg* dialog() const { return m_dialog; }
    // Closes the hosted dialog, when there is one. The document is going
    // away, so a manual white balance is not asked about it again.
    void closeDialog();

    // Asked on Cancel of the manual white balance (of a camera raw file),
    // whose OK replaces the history: whether the document may close (and the
    // dialog with it). Without it the dialog closes and the document stays.
    void setCloseDocument(std::function<bool()> closeDocument);
    // The dynamic-range mapping applied after a manual white balance's
    // result, by mapping number. Without it the mapping is skipped.
    void setMappingOperation(std::function<_operation_ui(int)> mapping);
    // What a noise-elimination preview computes instead of the dialog's
    // operation: the same on the preview square only. Its result is shown
    // by the noise tool, never in the view, and never committed: OK always
    // computes the whole image.
    void setNoisePreviewOperation(std::function<_operation_ui(const _operation_ui&)> restrict);
    // Remembers the display exposure to restore on Cancel (adopt does too).
    void rememberDisplayExposure();

    _operation_task& task() { return m_task; }
    float savedDisplayExposure() const { return m_savedExposure; }
    // The image the user sees: the preview while a visible dialog has one,
    // else the undo manager's current state (null without a document).
    _historic_image* getCurrentImage() const;

    // The states a new display exposure re-renders, in order: the committed
    // state and, while the dialog shows a computed result, that result too
    // (not for noise elimination, whose preview lives in its own square). A
    // dialog not showing a result is told its preview is stale (PREVIEW_BUSY).
    // Empty without a document. The window runs displayBrightnessOperation
    // on them and shows the last one.
    QList<_historic_image*> displayBrightnessStates();

public slots:
    void operationPreview(const _operation_ui& op, const operationBaseDlg::preview_status& status);
    void operationOk(const _operation_ui& op);
    void operationCanceled(bool& accept);

signals:
    void showImage(_historic_image* state);
    void errorOccurred(const QString& text);
    void pushedToMenu(const QString& text);
    void historyChanged();
    void viewToolReset();
    void viewRefit();
    // The history took a result, or a computation after OK was given up.
    void documentChanged();
    void toolReset();
    void displayExposureRestored(float ev);
    // A noise-elimination preview of the square is ready; or its visibility
    // changes with the dialog's preview status.
    void noisePreview(_historic_image* result);
    void noisePreviewVisible(bool visible);

private:
    enum class Outcome { Done, Aborted, Failed };
    Outcome run(_operation_task& task, const QString& label);
    _undo_redo_manager* manager() const;
    _historic_image* committedState() const;
    bool hostsNoiseElimination() const;
    // Records the task's result; Failed ends the commit without a message.
    Outcome commitComputed(const _operation_ui& op);
    // Manual white balance: replaces the history with the result, mapped when the
    // current state asks for a dynamic-range mapping.
    Outcome commitManualWhiteBalance(const QString& label);

    _progress_reporter_dialog& m_progress;
    _edited_document& m_document;
    std::function<bool()> m_closeDocument;
    std::function<_operation_ui(int)> m_mapping;
    std::function<_operation_ui(const _operation_ui&)> m_noisePreview;
    _operation_task m_task;
    QPointer<operationBaseDlg> m_dialog;
    float m_savedExposure = 0.f;
    bool m_closing = false;
};
