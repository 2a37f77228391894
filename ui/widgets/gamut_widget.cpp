/*
 * Shows the gamut picture scaled by the zoom inside its own scroll area and maps between picture
 * pixels and widget positions. setZoomFactor sets the minimum size from the zoomed picture and
 * re-centres the scroll bars. pictureOffset centres a smaller picture, and onWidget and
 * placeTarget apply zoom and offset in opposite directions. Left presses and drags move the target
 * with markerChanging, its release reports it with markerChanged, and right drags pan through the
 * scroll bar values.
 */
#include "ui/widgets/gamut_widget.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// Sides of the marks in screen pixels.
constexpr int kMarkSize = 7;

// v to the nearest integer, halves toward positive infinity.
int rounded(double v) { return static_cast<int>(std::floor(v + 0.5)); }

}  // namespace

// The scroll area shares the widget's parent until the owner's layout takes
// it, so it is never left without an owner.
_gamut_widget::_gamut_widget(QWidget* parent)
    : QWidget(parent), m_scrollArea(new QScrollArea(parent)) {
    // setWidget places the widget in the scroll area's viewport, which becomes its parentWidget
    // for the resize in setZoomFactor.
    m_scrollArea->setWidget(this);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setToolTip(tr("Select target color with the left mouse button,") + QLatin1Char('\n') +
               tr("move gamut holding right mouse button"));
}

_gamut_widget::~_gamut_widget() = default;

void _gamut_widget::setPixmap(const QPixmap& picture) {
    m_picture = picture;
    setZoomFactor(m_zoom);
}

void _gamut_widget::setMinMaxZoom(float minimum, float maximum) {
    m_minZoom = minimum;
    m_maxZoom = maximum;
}

void _gamut_widget::setZoomStep(float step) { m_zoomStep = step; }
void _gamut_widget::setMarker(const QPoint& target) { m_target = target; }
void _gamut_widget::setMarkerX(const QPoint& source) { m_source = source; }

void _gamut_widget::zoomIn() { setZoomFactor(std::min(m_maxZoom, m_zoom + m_zoomStep)); }
void _gamut_widget::zoomOut() { setZoomFactor(std::max(m_minZoom, m_zoom - m_zoomStep)); }

void _gamut_widget::setZoomFactor(float zoom) {
    m_zoom = zoom;
    emit zoomFactorChanged(zoom);
    // A 200 by 150 picture at zoom 1.5 sets the minimum to 300 by 225; the casts truncate.
    setMinimumSize(static_cast<int>(static_cast<float>(m_picture.width()) * zoom),
                   static_cast<int>(static_cast<float>(m_picture.height()) * zoom));
    // Resizing to the viewport is bounded by that minimum, so the widget is never smaller than the
    // zoomed picture and fills a larger viewport.
    if (QWidget* viewport = parentWidget()) resize(viewport->size());
    // Half of each maximum centres the view, so every zoom change drops an earlier pan.
    for (QScrollBar* bar : {m_scrollArea->horizontalScrollBar(), m_scrollArea->verticalScrollBar()})
        bar->setValue(bar->maximum() / 2);
    repaint();
}

QPoint _gamut_widget::pictureOffset() const {
    const float shownWidth = static_cast<float>(m_picture.width()) * m_zoom;
    const float shownHeight = static_cast<float>(m_picture.height()) * m_zoom;
    const float w = static_cast<float>(width());
    const float h = static_cast<float>(height());
    // Widget 400 wide and picture 200 wide at zoom 1.5, shown 300 wide: the x offset is 50.
    return {w > shownWidth ? static_cast<int>((w - shownWidth) * 0.5f) : 0,
            h > shownHeight ? static_cast<int>((h - shownHeight) * 0.5f) : 0};
}

QPoint _gamut_widget::onWidget(const QPoint& mark) const {
    // Mark (10, 20) at zoom 1.5 with offset (50, 0) lands at (65, 30).
    return QPoint(rounded(mark.x() * static_cast<double>(m_zoom)),
                  rounded(mark.y() * static_cast<double>(m_zoom))) +
           pictureOffset();
}

void _gamut_widget::placeTarget(const QPointF& position) {
    const QPointF onPicture = position - QPointF(pictureOffset());
    // The inverse of onWidget, without clamping: position (65, 30) gives back (10, 20), and a
    // point left of the picture gives a negative x.
    m_target = QPoint(rounded(onPicture.x() / static_cast<double>(m_zoom)),
                      rounded(onPicture.y() / static_cast<double>(m_zoom)));
    emit markerChanging(m_target);
    repaint();
}

void _gamut_widget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // The widget's top-left in the viewport is the negated scroll values, so each move sets
        // the bars to their press values minus the mouse's travel and the picture follows the
        // mouse.
        m_panAnchor = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
    } else if (event->button() == Qt::LeftButton) {
        event->accept();
        placeTarget(event->position());
    }
}

void _gamut_widget::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::RightButton) {
        const QPoint global = event->globalPosition().toPoint();
        m_scrollArea->horizontalScrollBar()->setValue(m_panAnchor.x() - global.x());
        m_scrollArea->verticalScrollBar()->setValue(m_panAnchor.y() - global.y());
        event->accept();
        repaint();
    } else if (event->buttons() & Qt::LeftButton) {
        event->accept();
        placeTarget(event->position());
    }
}

void _gamut_widget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    emit markerChanged(m_target);
    event->accept();
}

void _gamut_widget::wheelEvent(QWheelEvent* event) {
    // A zero vertical delta, such as a purely horizontal wheel, zooms out.
    if (event->angleDelta().y() > 0)
        zoomIn();
    else
        zoomOut();
    // Taken here: the wheel never scrolls the view.
    event->accept();
}

void _gamut_widget::paintEvent(QPaintEvent*) {
    const QPoint offset = pictureOffset();
    const bool framed = static_cast<float>(width()) > m_picture.width() * m_zoom ||
                        static_cast<float>(height()) > m_picture.height() * m_zoom;
    QPainter painter(this);
    painter.save();
    painter.translate(offset);
    painter.scale(m_zoom, m_zoom);
    painter.drawPixmap(0, 0, m_picture);
    // Marks are drawn after restore, unscaled, so they keep their size in screen pixels at every
    // zoom.
    painter.restore();

    painter.setPen(Qt::gray);
    const QPoint target = onWidget(m_target);
    // Both marks lie up and left of their point: the square ends one pixel short of it, the X has
    // its corner on it.
    painter.drawRect(QRect(target - QPoint(kMarkSize, kMarkSize), target - QPoint(1, 1)));
    const QPoint source = onWidget(m_source);
    painter.drawLine(source - QPoint(kMarkSize, kMarkSize), source);
    painter.drawLine(source - QPoint(kMarkSize, 0), source - QPoint(0, kMarkSize));

    if (framed) {
        const int w = static_cast<int>(static_cast<float>(m_picture.width()) * m_zoom + 1.f);
        const int h = static_cast<int>(static_cast<float>(m_picture.height()) * m_zoom + 1.f);
        painter.setPen(Qt::black);
        painter.drawRect(QRect(offset - QPoint(1, 1), offset + QPoint(w - 2, h - 2)));
    }
}
