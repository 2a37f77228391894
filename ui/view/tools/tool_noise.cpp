/*
 * Keeps a preview square of at most kSide by kSide image pixels. It is centred when the image size
 * is set, moved by left-button drags that begin inside it, and clamped to the image. A release
 * that follows a press emits operationPreview. The result arrives through setPreviewImage, and
 * on_paint places it from the square's position, then shades the image around the square and
 * outlines it in yellow.
 */
#include "ui/view/tools/tool_noise.h"

#include <algorithm>
#include <cstdlib>

#include <QMouseEvent>
#include <QOpenGLWidget>

toolNoise::toolNoise(QWidget* parent) : toolSelectionArea(parent), m_view(parent) {}

void toolNoise::setImageDimensions(int w, int h) {
    toolSelectionArea::setImageDimensions(w, h);
    // The square raises no signals while it is rebuilt; a 60 by 300 image gives a 60 by 100 square
    // at (0, 100).
    const QSignalBlocker quiet(&m_selection);
    const int across = std::min(w, kSide);
    const int down = std::min(h, kSide);
    m_selection.setWidth(across);
    m_selection.setHeight(down);
    m_selection.setX((w - across) / 2);
    m_selection.setY((h - down) / 2);
}

void toolNoise::setClickPoint(const QPoint& p) {
    m_clickPoint = p;
    m_lastPoint = p;
    m_inQuad = isInQuad(p);
    setVisiblePreview(!m_inQuad);
}

void toolNoise::mouseMoveQuard(QMouseEvent* event, const QPoint& p) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    if (m_inQuad) {
        cQuad& q = m_selection;
        q.setX(q.x() + p.x() - m_lastPoint.x());
        q.setY(q.y() + p.y() - m_lastPoint.y());
        // Right and top are checked before left and bottom, so where both checks of a pair apply,
        // the later one decides the position.
        if (q.right() >= m_imageWidth) q.setX(m_imageWidth - q.width());
        if (q.left() < 0) q.setX(0);
        if (q.top() <= 0) q.setY(0);
        if (q.bottom() > m_imageHeight) q.setY(m_imageHeight - q.height());
    }
    if (m_view) m_view->QWidget::setCursor(Qt::ClosedHandCursor);
    m_lastPoint = p;
    emit updateImage();
}

void toolNoise::mouseRelease(const QPoint&) {
    // (0, 0) serves as the no-press marker, so a press exactly at the image origin asks for no
    // preview.
    if (m_lastPoint != QPoint(0, 0) && m_clickPoint != QPoint(0, 0)) {
        emit operationPreview();
        m_inQuad = false;
    }
    m_lastPoint = QPoint(0, 0);
    m_clickPoint = QPoint(0, 0);
}

toolNoise::~toolNoise() {
    // The scene makes its context current before it deletes its tools.
    m_preview.deleteTextures();
}

void toolNoise::setPreviewImage(const _bitmap_image_rgb32& bitmap) {
    // The textures belong to the scene's context.
    if (auto* view = qobject_cast<QOpenGLWidget*>(m_view)) view->makeCurrent();
    m_preview.setImage(bitmap);
}

void toolNoise::setVisiblePreview(bool visible) {
    m_previewVisible = visible;
    emit updateImage();
}

void toolNoise::setQuadByPoint(const QPoint& p) {
    m_selection.setX(std::min(m_clickPoint.x(), p.x()));
    m_selection.setY(std::min(m_clickPoint.y(), p.y()));
    m_selection.setWidth(std::abs(p.x() - m_clickPoint.x()));
    m_selection.setHeight(std::abs(p.y() - m_clickPoint.y()));
}

void toolNoise::on_paint(const QPoint& origin, const QPoint& offset, const QSize& viewSize,
                         float s) {
    const float x = float(m_selection.x()), y = float(m_selection.y());
    const float w = float(m_selection.width()), h = float(m_selection.height());
    if (m_previewVisible) {
        const float ih = float(m_imageHeight);
        const float ph = float(m_preview.height());
        // With scale 1, image height 600, preview height 100 and y 250, at.y is 600 − 100 − 250 =
        // 250, one preview height below the square's top edge at GL y 350.
        const QPoint at(int(x * s + float(offset.x())),
                        int(float(offset.y()) + (ih * s - ph * s) - y * s));
        m_preview.on_paint(origin, at, viewSize, s);
    }
    toolSelectionArea::drawSelectQuad(x + float(offset.x()) / s, y - float(offset.y()) / s, w, h,
                                      s, QColor(255, 255, 0, 255));
}
