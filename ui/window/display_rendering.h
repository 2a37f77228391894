#pragma once
// The document rendered for the display: its display images redone for a
// new display exposure or a new monitor profile, and the exposure that
// makes a picked bright point white. While an operation dialog shows a
// computed result, that result is rendered along with the document.
//
//   displayRendering display(document, host, [&](task, label, progress) { return runTask(task, label, progress); });
//   if (_historic_image* shown = display.changeExposure(ev)) <show it>;

#include <QPoint>
#include <QString>

#include <functional>

class _edited_document;
class _historic_image;
class _progress_task;
class operationDialogHost;

class displayRendering {
public:
    // Runs a task behind the progress dialog (with its progress bar when
    // asked); false after an abort or a failure (already reported).
    using runner = std::function<bool(_progress_task*, const QString&, bool)>;

    displayRendering(_edited_document& document, operationDialogHost& host, runner run);

    // Renders for the display exposure `ev` (kept to the status bar's
    // range); the state to show then, or null when nothing was rendered (the
    // same exposure, or no document).
    _historic_image* changeExposure(float ev);
    // Renders for the monitor profile now chosen; the state to show then, or
    // null without a document.
    _historic_image* changeMonitorProfile();
    // The display exposure that makes the point `p` of `state`, averaged over
    // `radius`, white.
    float brightPointExposure(_historic_image* state, QPoint p, int radius);

private:
    _edited_document& m_document;
    operationDialogHost& m_host;
    runner m_run;
};
