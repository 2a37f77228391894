#pragma once
// The crop rectangle over the image: drawn, moved and resized with the
// mouse, optionally bound to an aspect ratio or a fixed size, always kept
// inside the image, and reported to the crop dialog on every change.

#include <QCursor>
#include <QSize>

#include "ui/view/tools/tool_selection_area.h"

class glScene;
class QMouseEvent;

class toolCrop : public toolSelectionArea {
    Q_OBJECT
public:
    // parent is the scene, through which the tool shows its cursors.
    explicit toolCrop(QWidget* parent);

    // Empty selection, without signals.
    void resetTool();
    void setDefaultCursor(const QCursor& cursor);
    // A disabled tool ignores hover and drag moves.
    void setEnable(bool on);
    // Where a press begins a drag.
    void setClickPoint(const QPoint& p);

    // Hit test of the selection's edges (7 image pixels either side) and
    // inside at (x, y); shows the matching cursor. With remember set the
    // parts hit become what the next drag moves.
    void setSelectedQuadCursor(int x, int y, bool remember);
    // Applies a mouse move at image position p (clamped in place to the image).
    void mouseSelectQuard(QMouseEvent* event, QPoint& p);

    bool onLeftQuadBorder(int x, int y) const;
    bool onRightQuadBorder(int x, int y) const;
    bool onTopQuadBorder(int x, int y) const;
    bool onBottomQuadBorder(int x, int y) const;

    void setCropArea(const cQuad& area);
    cQuad* getSelectedQuad() { return &m_selection; }

    void setIsAspectRatio(bool on);
    void setIsFixedSize(bool on);
    void setCropFixedSize(QSize size);
    // Swapping the two numbers of the current ratio turns the selection;
    // any other ratio refits its height.
    void setAspectRatio(QSize ratio);
    bool isAspectRatio() const { return m_aspectMode; }
    QSize aspectRatio() const { return m_aspectRatio; }
    bool isCropFixedSize() const { return m_fixedMode; }
    QSize cropFixedSize() const { return m_fixedSize; }
    bool isQuadAnchor() const { return m_anchors; }
    bool isQuadNet() const { return m_net; }
    void setQuadAnchor(bool on);
    void setQuadNet(bool on);

    // The rectangle from the click point to p, in any direction.
    void setQuadByPoint(QPoint p);
    // Fits the height to the aspect ratio (keeping the width) and applies the
    // fixed size; fromAbove keeps the lower edge at the click point.
    void setAreaByLimits(bool fromAbove);
    void setAreaBySymmetric();
    void topByAspect();

    using toolSelectionArea::drawSelectQuad;
    using toolSelectionArea::on_paint;
    void on_paint(const QPoint& origin, const QPoint& offset, const QSize& viewSize,
                  float scale) override;
    void drawSelectQuad(float x, float y, float w, float h, bool anchors, bool net, float scale);
    void drawAnchor(float x, float y);

public slots:
    // Keeps the selection inside the image after each setter.
    void changeSelectedQuadParams(quadChangeParam which);

signals:
    void changingQuadArea(cQuad* selection);

private:
    // The aspect fit is on only for a usable ratio: a negative number means
    // none, and a width of 0 would divide by zero.
    bool aspectFitUsable() const;
    void showCursor(const QCursor& cursor);

    QSize m_aspectRatio{-1, -1};
    bool m_aspectMode = false;
    bool m_fixedMode = false;
    QSize m_fixedSize{-1, -1};
    glScene* m_scene = nullptr;
    QCursor m_defaultCursor;
    bool m_enabled = false;
    bool m_grabLeft = false;
    bool m_grabRight = false;
    bool m_grabTop = false;
    bool m_grabBottom = false;
    bool m_grabInside = false;
    QPoint m_clickPoint{0, 0};
    QPoint m_lastPoint{0, 0};
    bool m_anchors = false;
    bool m_net = false;
    bool m_adjusting = false;
    bool m_connected = false;
};
