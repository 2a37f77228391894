#pragma once
// The zoom slider: integer positions mapped to zoom factors (1.0 = one
// screen pixel per image pixel) through a table of preferred steps, linear
// between neighbouring steps, and back. Its steps are also the stops for
// zooming in and out by one step.

#include <QList>
#include <QMap>

#include "ui/widgets/slider_dblclk.h"

class sliderZoom : public sliderDblclk {
    Q_OBJECT
public:
    enum e_zoom_steps_mode : int {
        zoom_steps_fine = 0,    // 17 steps from 0.05 to 8, positions -50 ... 50
        zoom_steps_coarse = 1,  // 11 steps from 0.0625 to 8, positions -5 ... 5
    };

    sliderZoom(Qt::Orientation orientation, QWidget* parent);
    explicit sliderZoom(QWidget* parent);

    void setMode(e_zoom_steps_mode mode);
    e_zoom_steps_mode mode() const { return m_mode; }

    double getZoom(int position) const;
    int getPos(double zoom) const;

    // One step up or down from the zoom of the current position; nothing at
    // the ends of the table.
    void zoomIn();
    void zoomOut();

public slots:
    void setZoomSliderValue(int position);

signals:
    void set_scale(float scale);
    void mouseWheel(QWheelEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void init();
    void initZoomSteps();
    void makeZoomPos();

    int m_range = 100;
    int m_oneIndex = 9;
    e_zoom_steps_mode m_mode = zoom_steps_fine;
    QMap<int, double> m_positions;
    QList<double> m_fineSteps;
    QList<double> m_coarseSteps;
    QList<double> m_steps;
};
