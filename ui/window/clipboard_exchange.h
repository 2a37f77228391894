#pragma once
// Copy and paste of the picture through the system clipboard: a copy puts
// the display rendering of a state there, a paste makes a state from the
// clipboard's image; each runs its task behind the progress dialog.
//
//   clipboardExchange clipboard([&](task, label) { return runTask(task, label, false); });
//   clipboard.copy(state);
//   if (clipboard.holdsImage()) if (_historic_image* pasted = clipboard.paste()) <a new document>;

#include <QString>

#include <functional>

#include "core/clipboard/clipboard_helper.h"

class _historic_image;
class _progress_task;

class clipboardExchange {
public:
    // Runs a task behind the progress dialog; false after an abort or a
    // failure (already reported).
    using runner = std::function<bool(_progress_task*, const QString&)>;

    explicit clipboardExchange(runner run);

    // The clipboard offers an image (in a form Qt reads as one).
    bool offersImage() const { return m_clipboard.hasImage(); }
    // The clipboard's image can be turned into a picture.
    bool holdsImage() const { return !m_clipboard.pasteImage().isNull(); }
    // Puts the state's display rendering on the clipboard; nothing for null.
    void copy(_historic_image* state);
    // A new state (the caller's) from the clipboard's image; null when there
    // is none or the task did not end well.
    _historic_image* paste();

private:
    runner m_run;
    clipboardHelper m_clipboard;
};
