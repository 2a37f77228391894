/*
 * Keeps a crop rectangle in image pixels, edits it with the mouse and draws it over the view.
 * setEnable connects the rectangle's change signal, once, to a handler that clamps each changed
 * field to the image. The grab flags are set only by setSelectedQuadCursor with remember on, and
 * the click point only by setClickPoint. mouseSelectQuard then resizes grabbed edges, moves the
 * rectangle or draws a new one, and reapplies the aspect and fixed-size limits. m_adjusting keeps
 * the clamp handler from redrawing during a move, which repaints once at its end.
 */
#include "ui/view/tools/tool_crop.h"

#include <cstdlib>

#include <GL/gl.h>
#include <QMouseEvent>

#include "ui/view/gl_scene.h"

namespace {
// How close, in image pixels, the mouse must come to an edge to grab it.
constexpr int kEdgeTolerance = 7;
// Half the side of a resize handle, in screen pixels.
constexpr float kAnchorHalf = 3.0f;

// p within the tolerance of the edge line at `edge`.
bool nearEdgeLine(int p, int edge) {
    // The bounds are strict, so a point grabs an edge within 6 pixels: 94 to 106 for an edge at
    // 100.
    return edge - kEdgeTolerance < p && p < edge + kEdgeTolerance;
}
// p along an edge that runs from `start` to `end`, the tolerance added at both ends.
bool alongEdge(int p, int start, int end) {
    return start - kEdgeTolerance < p && p < end + kEdgeTolerance;
}
}  // namespace

toolCrop::toolCrop(QWidget* parent)
    : toolSelectionArea(parent), m_scene(qobject_cast<glScene*>(parent)) {}

void toolCrop::resetTool() {
    m_selection.emptyQuad();
}

void toolCrop::setDefaultCursor(const QCursor& cursor) {
    m_defaultCursor = cursor;
}

void toolCrop::setEnable(bool on) {
    // The connection is made only once, so repeated calls don't run the clamp handler twice per
    // change.
    if (!m_connected) {
        connect(&m_selection, &cQuad::changeQuadParams, this, &toolCrop::changeSelectedQuadParams);
        m_connected = true;
    }
    m_enabled = on;
}

void toolCrop::setClickPoint(const QPoint& p) {
    m_clickPoint = p;
    // The drag's first move counts from its press: no hover move may have
    // come since the tool came back (after the hand held on the space bar
    // scrolled the image under a pointer that stayed put).
    m_lastPoint = p;
}

bool toolCrop::onLeftQuadBorder(int px, int py) const {
    const cQuad& q = m_selection;
    return alongEdge(py, q.top(), q.bottom()) && nearEdgeLine(px, q.left());
}

bool toolCrop::onRightQuadBorder(int px, int py) const {
    const cQuad& q = m_selection;
    return alongEdge(py, q.top(), q.bottom()) && nearEdgeLine(px, q.right());
}

bool toolCrop::onTopQuadBorder(int px, int py) const {
    const cQuad& q = m_selection;
    return alongEdge(px, q.left(), q.right()) && nearEdgeLine(py, q.top());
}

bool toolCrop::onBottomQuadBorder(int px, int py) const {
    const cQuad& q = m_selection;
    return alongEdge(px, q.left(), q.right()) && nearEdgeLine(py, q.bottom());
}

void toolCrop::showCursor(const QCursor& cursor) {
    if (m_scene) m_scene->setCursor(cursor);
}

// Corners are tested first so they win over single edges. Fixed size shows only the move cursor
// inside, and aspect mode offers corners but no single edges.
void toolCrop::setSelectedQuadCursor(int px, int py, bool remember) {
    if (!m_enabled) return;
    const bool left = onLeftQuadBorder(px, py);
    const bool right = onRightQuadBorder(px, py);
    const bool top = onTopQuadBorder(px, py);
    const bool bottom = onBottomQuadBorder(px, py);
    const bool inside = isInQuad(px, py);
    // Only this call records what a drag will change; mouseSelectQuard reads these flags but never
    // sets them.
    if (remember) {
        m_grabLeft = left;
        m_grabRight = right;
        m_grabTop = top;
        m_grabBottom = bottom;
        m_grabInside = inside;
    }
    const bool F = m_fixedMode, A = m_aspectMode;
    if (top && left && !F)
        showCursor(Qt::SizeFDiagCursor);
    else if (top && right && !F)
        showCursor(Qt::SizeBDiagCursor);
    else if (bottom && left && !F)
        showCursor(Qt::SizeBDiagCursor);
    else if (bottom && right && !F)
        showCursor(Qt::SizeFDiagCursor);
    else if ((left || right) && !F && !A)
        showCursor(Qt::SizeHorCursor);
    else if ((top || bottom) && !F && !A)
        showCursor(Qt::SizeVerCursor);
    else if (inside)
        showCursor(Qt::SizeAllCursor);
    else
        showCursor(m_defaultCursor);
}

void toolCrop::mouseSelectQuard(QMouseEvent* event, QPoint& p) {
    if (!m_enabled) return;
    // p is clamped in place to 0 through the image size, so the caller sees the clamped point too.
    if (p.x() > m_imageWidth) p.setX(m_imageWidth);
    if (p.x() < 0) p.setX(0);
    if (p.y() > m_imageHeight) p.setY(m_imageHeight);
    if (p.y() < 0) p.setY(0);

    // This holds back the redraw that each field change would trigger, until the single update at
    // the end.
    m_adjusting = true;
    bool fresh = false;
    if (!(event->buttons() & Qt::LeftButton)) {
        setSelectedQuadCursor(p.x(), p.y(), false);
    } else {
        // Deltas count from the previous enabled call, hover moves included, since m_lastPoint
        // follows each of them.
        const int dx = p.x() - m_lastPoint.x();
        const int dy = p.y() - m_lastPoint.y();
        const bool F = m_fixedMode, A = m_aspectMode;
        bool edgeMoved = false;
        // Moving the left edge shifts x and shrinks the width by the same amount, so the right
        // edge stays. In aspect mode the width changes only while the bottom is above the image's
        // bottom edge.
        if (m_grabLeft && !F) {
            if (m_selection.bottom() < m_imageHeight || !A) {
                const int x = m_selection.x(), w = m_selection.width();
                m_selection.setX(x + dx);
                m_selection.setWidth(w - dx);
            }
            topByAspect();
            edgeMoved = true;
        }
        if (m_grabTop && !F) {
            edgeMoved = true;
            if (!A) {
                const int y = m_selection.y(), h = m_selection.height();
                m_selection.setY(y + dy);
                m_selection.setHeight(h - dy);
            }
        }
        if (m_grabRight && !F) {
            if (m_selection.bottom() < m_imageHeight || !A)
                m_selection.setWidth(m_selection.width() + dx);
            topByAspect();
            edgeMoved = true;
        }
        // With a usable ratio in aspect mode, a bottom-only drag is undone by setAreaByLimits,
        // which sets the height back from the width.
        if (m_grabBottom && !F) {
            m_selection.setHeight(m_selection.height() + dy);
        } else if (edgeMoved) {
            // the edges above are all this move changes
        } else if (m_grabInside) {
            const int x = m_selection.x(), y = m_selection.y();
            m_selection.setX(x + dx);
            m_selection.setY(y + dy);
        } else {
            // With no edge and no inside grabbed, a new rectangle spans the click point and the
            // pointer.
            setQuadByPoint(p);
            fresh = true;
        }
    }
    m_lastPoint = p;
    // A new rectangle drawn upward keeps its bottom at the click point once the aspect limit
    // resets its height.
    setAreaByLimits(fresh && m_clickPoint.y() > p.y());
    emit changingQuadArea(&m_selection);
    m_adjusting = false;
    emit updateImage();
}

void toolCrop::setCropArea(const cQuad& area) {
    m_selection.setX(area.x());
    m_selection.setY(area.y());
    m_selection.setWidth(area.width());
    m_selection.setHeight(area.height());
    emit updateImage();
}

void toolCrop::setIsAspectRatio(bool on) {
    m_aspectMode = on;
    setAreaByLimits(false);
}

void toolCrop::setIsFixedSize(bool on) {
    m_fixedMode = on;
    setAreaByLimits(false);
}

void toolCrop::setCropFixedSize(QSize size) {
    m_fixedSize = size;
    setAreaByLimits(false);
}

void toolCrop::setAspectRatio(QSize ratio) {
    // A new width equal to the old height is taken as a turned ratio, such as 4:3 to 3:4, and the
    // rectangle's sides are swapped rather than refitted.
    if (ratio.width() == m_aspectRatio.height()) {
        m_aspectRatio = ratio;
        setAreaBySymmetric();
    } else {
        m_aspectRatio = ratio;
        setAreaByLimits(false);
    }
}

void toolCrop::setQuadAnchor(bool on) {
    m_anchors = on;
    emit updateImage();
}

void toolCrop::setQuadNet(bool on) {
    m_net = on;
    emit updateImage();
}

void toolCrop::setQuadByPoint(QPoint p) {
    m_selection.setX(std::min(m_clickPoint.x(), p.x()));
    m_selection.setY(std::min(m_clickPoint.y(), p.y()));
    // In aspect mode the size is kept once the bottom, at the current height, reaches the image
    // bottom.
    if (m_selection.bottom() < m_imageHeight || !m_aspectMode) {
        m_selection.setWidth(std::abs(p.x() - m_clickPoint.x()));
        m_selection.setHeight(std::abs(p.y() - m_clickPoint.y()));
    }
}

bool toolCrop::aspectFitUsable() const {
    return m_aspectRatio.width() > 0 && m_aspectRatio.height() >= 0;
}

void toolCrop::setAreaByLimits(bool fromAbove) {
    if (m_aspectMode && aspectFitUsable()) {
        const int aw = m_aspectRatio.width(), ah = m_aspectRatio.height();
        const int w = m_selection.width(), h = m_selection.height();
        // A height of 0 counts as different and keeps the ratio test from dividing by zero. The
        // new height uses integer division: width 100 at 16:9 gives 900 / 16 = 56.
        const bool differs =
            h == 0 || static_cast<float>(w) / static_cast<float>(h) !=
                          static_cast<float>(aw) / static_cast<float>(ah);
        if (differs) m_selection.setHeight(w * ah / aw);
        if (fromAbove) m_selection.setY(m_clickPoint.y() - m_selection.height());
    }
    // Fixed size is applied last, so it overrides the aspect fit.
    if (m_fixedMode) {
        m_selection.setWidth(m_fixedSize.width());
        m_selection.setHeight(m_fixedSize.height());
    }
}

void toolCrop::topByAspect() {
    if (!m_aspectMode || !m_grabTop || m_aspectRatio.width() == 0) return;
    const int aw = m_aspectRatio.width(), ah = m_aspectRatio.height();
    // Moves the top so the bottom stays put when the height becomes width * ah / aw: y 50, height
    // 40 and width 90 at 3:2 give y = 50 + 40 - 60 = 30, with the bottom still at 90.
    m_selection.setY(m_selection.y() + m_selection.height() - m_selection.width() * ah / aw);
}

void toolCrop::setAreaBySymmetric() {
    const int w = m_selection.width(), h = m_selection.height();
    m_selection.setWidth(h);
    m_selection.setHeight(w);
}

void toolCrop::changeSelectedQuadParams(quadChangeParam which) {
    cQuad& q = m_selection;
    switch (which) {
    case quadChangeX:
        if (q.x() < 0) q.setX(0);
        // The rectangle is shifted rather than shrunk: in an image 500 wide, a width of 200 at x
        // 400 moves to x 300.
        if (q.x() + q.width() > m_imageWidth) q.setX(m_imageWidth - q.width());
        break;
    case quadChangeY:
        if (q.y() < 0) q.setY(0);
        if (q.y() + q.height() > m_imageHeight) q.setY(m_imageHeight - q.height());
        break;
    case quadChangeWidth:
        if (q.width() < 0) q.setWidth(0);
        if (q.x() + q.width() > m_imageWidth) q.setWidth(m_imageWidth - q.x());
        break;
    case quadChangeHeight:
        if (q.height() < 0) q.setHeight(0);
        if (q.y() + q.height() > m_imageHeight) q.setHeight(m_imageHeight - q.y());
        break;
    }
    // During a mouse move, the single update at its end does the repainting instead.
    if (!m_adjusting) emit updateImage();
}

void toolCrop::on_paint(const QPoint&, const QPoint& offset, const QSize&, float s) {
    // An empty rectangle, as after resetTool, draws nothing; the handles and the grid need both
    // sides nonzero.
    if (m_selection.width() == 0) return;
    const bool hasArea = m_selection.width() != 0 && m_selection.height() != 0;
    // The scroll offset is in screen pixels, so it is divided by the scale. y subtracts it because
    // GL's y runs opposite to the image's.
    drawSelectQuad(float(m_selection.x()) + float(offset.x()) / s,
                   float(m_selection.y()) - float(offset.y()) / s, float(m_selection.width()),
                   float(m_selection.height()), m_anchors && hasArea, m_net && hasArea, s);
}

void toolCrop::drawSelectQuad(float x, float y, float w, float h, bool anchors, bool net,
                              float s) {
    toolSelectionArea::drawSelectQuad(x, y, w, h, s, QColor(0, 0, 0, 210));
    const float ih = float(m_imageHeight);
    if (anchors) {
        // Image y runs down from the top and GL y runs up from the bottom, hence ih - y,
        // multiplied by s for screen pixels. The handles sit at the four corners and the four edge
        // midpoints.
        const float L = x * s, C = (x + w * 0.5f) * s, R = (x + w) * s;
        const float T = (ih - y) * s, M = (ih - y - h * 0.5f) * s, B = (ih - y - h) * s;
        const float handles[8][2] = {{L, T}, {C, T}, {R, T}, {L, B},
                                     {L, M}, {R, B}, {C, B}, {R, M}};
        for (const auto& a : handles) drawAnchor(a[0], a[1]);
    }
    if (net) {
        const QColor grey(128, 128, 128, 210);
        for (const float Y : {(ih - y - 2 * h / 3) * s, (ih - y - h / 3) * s})
            drawLine(x * s + 1, Y, (x + w) * s, Y, grey);
        for (const float X : {(x + 2 * w / 3) * s, (x + w / 3) * s})
            drawLine(X, (ih - y - h) * s + 1, X, (ih - y) * s, grey);
    }
}

void toolCrop::drawAnchor(float ax, float ay) {
    enableShade();
    const float z = 0.7f;
    glBegin(GL_QUADS);
    glColor4f(1.0f, 1.0f, 0.0f, 0.8f);
    glVertex3f(ax - kAnchorHalf, ay - kAnchorHalf, z);
    glVertex3f(ax + kAnchorHalf, ay - kAnchorHalf, z);
    glVertex3f(ax + kAnchorHalf, ay + kAnchorHalf, z);
    glVertex3f(ax - kAnchorHalf, ay + kAnchorHalf, z);
    glEnd();
}
