/*
 * Maps the slider's integer positions to zoom factors and back through a table of preferred steps,
 * with the 1.0 step at position 0. getZoom and getPos interpolate linearly between neighbouring
 * entries. Value changes become set_scale, Page Up and Page Down move one table step, and wheel
 * events leave through mouseWheel instead of moving the slider.
 */
#include "ui/status_bar/slider_zoom.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include <QKeyEvent>
#include <QWheelEvent>

namespace {
// The virtual point before the first table entry that the position and
// zoom look-ups interpolate from.
constexpr double kStartZoom = -1.0;
}  // namespace

sliderZoom::sliderZoom(Qt::Orientation orientation, QWidget* parent)
    : sliderDblclk(orientation, parent) {
    init();
}

sliderZoom::sliderZoom(QWidget* parent) : sliderDblclk(parent) {
    init();
}

void sliderZoom::init() {
    m_fineSteps = {0.05, 0.0625, 0.0833, 0.125, 0.1667, 0.25, 0.3333, 0.5, 0.6667,
                   1.0,  2.0,    3.0,    4.0,   5.0,    6.0,  7.0,  8.0};
    m_coarseSteps = {0.0625, 0.125, 0.25, 0.3333, 0.5, 1.0, 2.0, 3.0, 4.0, 6.0, 8.0};
    initZoomSteps();
    setToolTip(tr("Zoom In/Out"));
    setStatusTip(tr("Zoom In/Out"));
    setFixedWidth(200);
    QObject::connect(this, &QSlider::valueChanged, this, &sliderZoom::setZoomSliderValue);
}

// Rebuilds the step table, the positions and the range for the new mode.
void sliderZoom::setMode(e_zoom_steps_mode mode) {
    m_mode = mode;
    initZoomSteps();
}

void sliderZoom::initZoomSteps() {
    if (m_mode == zoom_steps_coarse) {
        m_steps = m_coarseSteps;
        m_range = 10;
        m_oneIndex = 5;
    } else {
        m_steps = m_fineSteps;
        m_range = 100;
        m_oneIndex = 9;
    }
    makeZoomPos();
    const int n = static_cast<int>(m_steps.size());
    setMaximum(n);
    setRange(-m_range / 2, m_range / 2);
    // Integer division: fine mode gives 100 / 17 = 5 positions per page, coarse gives 10 / 11 = 0.
    setPageStep(m_range / n);
}

void sliderZoom::makeZoomPos() {
    const double n = static_cast<double>(m_steps.size());
    const double k = m_oneIndex;
    const double range = m_range;
    // Fine mode: below = 100/18 and above = 100/14, so 0.05 lands at -50, 1.0 at 0, 2.0 at 7 and
    // 8.0 at 50. Coarse mode gives exactly -5 ... 5.
    const double above = range / ((n - k - 1) * 2);
    const double below = range / (k * 2);
    m_positions.clear();
    for (int i = 0; i < m_steps.size(); ++i) {
        double position;
        if (i <= m_oneIndex)
            position = std::floor(i * below + range * (-0.5) + 0.5);
        else
            position = std::floor((i - k) * above + 0.5);
        m_positions[static_cast<int>(position)] = m_steps[i];
    }
}

// Walks the entries in position order and interpolates between neighbours. Fine position 3 lies
// between 0 (1.0) and 7 (2.0), giving 1 + 3/7 ≈ 1.43. A position past the last entry gives 0.
double sliderZoom::getZoom(int position) const {
    int previousPos = -m_range;
    double previousZoom = kStartZoom;
    for (auto it = m_positions.constBegin(); it != m_positions.constEnd(); ++it) {
        const int q = it.key();
        const double z = it.value();
        if (position == q) return z;
        if (previousPos < position && position < q)
            return std::abs(position - previousPos) *
                       (std::abs(previousZoom - z) / std::abs(previousPos - q)) +
                   previousZoom;
        previousPos = q;
        previousZoom = z;
    }
    return 0.0;
}

// A zoom within float epsilon of a step returns that step's position; otherwise the offset is
// truncated, so 1.5 between 1.0 at 0 and 2.0 at 7 gives int(3.5) = 3. A zoom at or above the last
// step gives maximum().
int sliderZoom::getPos(double zoom) const {
    int previousPos = -m_range;
    double previousZoom = kStartZoom;
    for (auto it = m_positions.constBegin(); it != m_positions.constEnd(); ++it) {
        const int q = it.key();
        const double v = it.value();
        if (std::abs(v - zoom) < std::numeric_limits<float>::epsilon()) return q;
        if (previousZoom < zoom && zoom < v)
            return previousPos +
                   static_cast<int>(std::abs(previousZoom - zoom) *
                                    (std::abs(previousPos - q) / std::abs(previousZoom - v)));
        previousPos = q;
        previousZoom = v;
    }
    return (!m_steps.isEmpty() && zoom >= m_steps.last()) ? maximum() : 0;
}

// Moves to the first step above the current interpolated zoom, so from 1.43 it goes to 2.0.
void sliderZoom::zoomIn() {
    const double z = getZoom(sliderPosition());
    for (const double step : m_steps) {
        if (step > z) {
            setSliderPositionTracking(getPos(step), true);
            return;
        }
    }
}

// Moves to the largest step below the current zoom.
void sliderZoom::zoomOut() {
    const double z = getZoom(sliderPosition());
    for (auto it = m_steps.crbegin(); it != m_steps.crend(); ++it) {
        if (*it < z) {
            setSliderPositionTracking(getPos(*it), true);
            return;
        }
    }
}

void sliderZoom::setZoomSliderValue(int position) {
    emit set_scale(static_cast<float>(getZoom(position)));
}

void sliderZoom::keyPressEvent(QKeyEvent* event) {
    // The event is ignored after stepping so the key still travels to the parent widgets. Other
    // keys get QAbstractSlider's own handling.
    if (event->key() == Qt::Key_PageUp) {
        zoomIn();
        event->ignore();
    } else if (event->key() == Qt::Key_PageDown) {
        zoomOut();
        event->ignore();
    } else {
        QAbstractSlider::keyPressEvent(event);
    }
}

void sliderZoom::keyReleaseEvent(QKeyEvent* event) {
    // Page Up and Page Down releases go on to the parent instead of reaching sliderDblclk.
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        event->ignore();
        return;
    }
    sliderDblclk::keyReleaseEvent(event);
}

void sliderZoom::wheelEvent(QWheelEvent* event) {
    // The slider never scrolls itself; UStatusBar's imageMouseWheel handles the event.
    emit mouseWheel(event);
}
