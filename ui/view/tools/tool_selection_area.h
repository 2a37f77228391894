#pragma once
// Common base of the view's rectangular tools: a selection in image pixels
// (x to the right, y downward) and the GL drawing of a shaded selection.
//
// The tools draw in the view's GL space: one image pixel is s GL units and
// GL y grows upward, so an image rectangle (x, y, w, h) has its left edge at
// x·s and its top edge at (IH − y)·s. The caller shifts the rectangle by the
// scroll offset first, to (x + dx ÷ s, y − dy ÷ s).
//
// The widget itself never paints (it has size 0 by 0); it is the tool's
// signal source and is parented to the scene.

#include <QColor>
#include <QWidget>

#include "ui/view/c_quad.h"
#include "ui/view/gl_object.h"

class toolSelectionArea : public QWidget, public glObject {
    Q_OBJECT
public:
    explicit toolSelectionArea(QWidget* parent);

    virtual void setImageDimensions(int w, int h);
    int imageWidth() const { return m_imageWidth; }
    int imageHeight() const { return m_imageHeight; }

    using glObject::on_paint;
    void on_paint(const QPoint& origin, const QPoint& offset, const QSize& viewSize,
                  float scale) override;

    // Alpha blending on, flat shading, no texturing.
    virtual void enableShade();
    virtual void drawLine(double x1, double y1, double x2, double y2, QColor colour);
    // The outline of a rectangle through both corners, with its corner points.
    virtual void drawScope(double x1, double y1, double x2, double y2, QColor colour);
    // A darkening quad from (x, y) of size w by h, in GL units.
    virtual void drawShadeQuad(double x, double y, double w, double h);
    // The image outside (x, y, w, h) darkened and the rectangle outlined; the
    // rectangle is in image pixels, already shifted by the scroll offset.
    virtual void drawSelectQuad(double x, double y, double w, double h, double scale,
                                QColor colour);
    // Strictly inside the selection; its edges do not count.
    virtual bool isInQuad(int x, int y);

signals:
    void updateImage();

protected:
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    cQuad m_selection;
};
