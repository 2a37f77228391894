#pragma once
// Changes the display exposure of the display converter and renders the
// display images of the given states again, on the worker thread.
//
//   displayBrightnessOperation task;
//   task.set_params(state, QPoint(x, y), 3);   // make that bright point white
//   ... run ...
//   statusBar->setEV(task.getEV());
//
// The exposure of a bright point is log2 of the monitor white over the
// square's largest brightness, kept within [-20, 20] EV; a square without
// any light (largest brightness not above 0) leaves the exposure as it is.
// A failure or cancel while rendering ends the task without an error: the
// converter keeps the new exposure, each state keeps the display image it
// has.

#include <QList>
#include <QPoint>

#include "task/progress_task.h"

class _historic_image;

class displayBrightnessOperation : public _progress_task {
    Q_OBJECT

public:
    static constexpr float kMaxEV = 20.f;

    displayBrightnessOperation();
    ~displayBrightnessOperation() override;

    // The exposure chosen on the status bar and the states to render.
    void set_params(QList<_historic_image*> images, float ev);
    // The exposure that renders the brightest pixel of the (2 radius + 1)²
    // square around `point` (image pixels) at the monitor white; appends
    // `image` to the states to render.
    void set_params(_historic_image* image, const QPoint& point, int radius);

    float getEV() const { return float(m_ev); }

    void run() override;

private:
    double m_ev = 0.0;
    QList<_historic_image*> m_images;
};
