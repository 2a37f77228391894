/*
 * Keeps the two ends of a reference line in image pixels and reports the line's angle in degrees
 * through changingRotateAngle whenever an end moves or the mode changes. A press inside the image
 * either grabs the end under it or collapses both ends onto the press and grabs end 1, so the drag
 * draws a new line. Moves then drag the grabbed end, clamped to the image, until release drops the
 * grab. on_paint maps both ends into GL space, flipping y, and draws the line with a handle square
 * at each end.
 */
#include "ui/view/tools/tool_free_rotate.h"

#include <cmath>
#include <numbers>

namespace {
// Half the side of the box around an end that grabs it, in image pixels, and
// of the handle drawn there, in screen pixels.
constexpr int kGrabHalf = 4;
constexpr float kHandleHalf = 4.0f;
}  // namespace

// The widget gets no area; everything visible comes from the GL line and handle drawn in on_paint.
toolFreeRotate::toolFreeRotate(QWidget* parent) : QWidget(parent) {
    setGeometry(0, 0, 0, 0);
    m_line.setWidth(2.0f);
    m_line.setColor(1.0f, 1.0f, 0.0f, 0.5f);
    m_handle.setColor(1.0f, 1.0f, 0.0f, 0.5f);
}

void toolFreeRotate::setImageDimensions(int w, int h) {
    m_imageWidth = w;
    m_imageHeight = h;
}

// The scroll, view size and scale are unused; an 800 by 600 image gives ends (200, 300) and (600,
// 300), a level line of angle 0.
void toolFreeRotate::setupTool(const QPoint&, const QPoint&, float) {
    m_point1 = QPoint(m_imageWidth / 4, m_imageHeight / 2);
    m_point2 = QPoint(3 * m_imageWidth / 4, m_imageHeight / 2);
    m_activePoint = 0;
}

int toolFreeRotate::detect_point_type(const QPoint& p) const {
    // The bounds are strict, so an end at (10, 10) is hit for x and y from 7 to 13. End 1 is
    // tested first, so it wins where both ends overlap.
    const auto near = [&p](const QPoint& end) {
        return end.x() - kGrabHalf < p.x() && p.x() < end.x() + kGrabHalf &&
               end.y() - kGrabHalf < p.y() && p.y() < end.y() + kGrabHalf;
    };
    if (near(m_point1)) return 1;
    if (near(m_point2)) return 2;
    return 0;
}

void toolFreeRotate::mousePressEvent(const QPoint& p) {
    if (p.x() < 0 || p.x() > m_imageWidth || p.y() < 0 || p.y() > m_imageHeight) return;
    m_activePoint = detect_point_type(p);
    // Only a fresh line repaints at once; a grabbed existing end repaints on the first move.
    if (m_activePoint == 0) {
        m_point1 = p;
        m_point2 = p;
        m_activePoint = 1;
        emit updateImage();
    }
}

void toolFreeRotate::mouseMoveEvent(const QPoint& p) {
    if (m_activePoint == 0) return;
    set_point_value(p);
    emit updateImage();
}

void toolFreeRotate::mouseReleaseEvent(const QPoint&) {
    m_activePoint = 0;
}

void toolFreeRotate::set_point_value(const QPoint& p) {
    QPoint q = p;
    if (q.x() < 0) q.setX(0);
    if (q.y() < 0) q.setY(0);
    if (q.x() > m_imageWidth) q.setX(m_imageWidth);
    if (q.y() > m_imageHeight) q.setY(m_imageHeight);
    if (m_activePoint == 1)
        m_point1 = q;
    else if (m_activePoint == 2)
        m_point2 = q;
    emit changingRotateAngle(get_rotate_angle());
}

float toolFreeRotate::get_rotate_angle() const {
    const float dx = float(m_point2.x() - m_point1.x());
    const float dy = float(m_point2.y() - m_point1.y());
    // Coincident ends: no direction to align to, so no rotation.
    if (dx == 0.0f && dy == 0.0f) return 0.0f;
    // Ends (0, 0) and (100, 100) give 45 in the horizontal form. With dx 10 and dy 100, automatic
    // mode finds the line steeper than 45°, so the vertical form gives about −5.71.
    const auto horizontal = [&] { return float(double(atanf(dy / dx) * 180.0f) / std::numbers::pi); };
    const auto vertical = [&] { return float(double(atanf(dx / dy) * -180.0f) / std::numbers::pi); };
    switch (m_mode) {
    case freeRotateHorizontal:
        return horizontal();
    case freeRotateVertical:
        return vertical();
    case freeRotateAutomatic:
        return std::fabs(dy) > std::fabs(dx) ? vertical() : horizontal();
    }
    return 0.0f;
}

void toolFreeRotate::changedRotateMode(enumFreeRotateMode mode) {
    m_mode = mode;
    emit changingRotateAngle(get_rotate_angle());
}

void toolFreeRotate::on_paint(const QPoint&, const QPoint& offset, const QSize&, float s) {
    const float ih = float(m_imageHeight);
    const auto place = [&](const QPoint& p) {
        return QPointF(float(offset.x()) + float(p.x()) * s,
                       ih * s + float(offset.y()) - float(p.y()) * s);
    };
    const QPointF a = place(m_point1), b = place(m_point2);
    m_line.setPoint1(float(a.x()), float(a.y()));
    m_line.setPoint2(float(b.x()), float(b.y()));
    for (const QPointF& end : {a, b}) {
        m_handle.setRect(float(end.x()) - kHandleHalf, float(end.y()) - kHandleHalf,
                         float(end.x()) + kHandleHalf, float(end.y()) + kHandleHalf);
        m_handle.on_paint();
    }
    m_line.on_paint();
}
