#pragma once
// Copying an image state to a clipboard picture and pasting a picture into
// a new image state, on the worker thread.
//
//   clipboardTask copy;
//   copy.setMode(clipboardTask::COPY); copy.setImage(current);
//   ... run ...
//   QGuiApplication::clipboard()->setImage(copy.getQImage());
//
// The copied picture owns its pixels: it stays valid after the state it was
// made from is deleted.

#include <QImage>

#include "task/progress_task.h"

class _historic_image;

class clipboardTask : public _progress_task {
    Q_OBJECT

public:
    enum eMode : int { NONE = 0, COPY = 1, PASTE = 2 };

    clipboardTask();
    ~clipboardTask() override;

    void setMode(eMode mode) { m_mode = mode; }
    // The state to copy (not owned).
    void setImage(_historic_image* image) { m_image = image; }
    // The picture to paste.
    void setImage(const QImage& image) { m_qimage = image; }

    // The copied picture, format RGB32.
    QImage getQImage() const { return m_qimage; }
    // The pasted state (passed to the caller), or the one set for copying.
    _historic_image* getHistoricImage() const { return m_image; }

    void run() override;

private:
    void copy();
    void paste();

    eMode m_mode = NONE;
    QImage m_qimage;
    _historic_image* m_image = nullptr;
};
