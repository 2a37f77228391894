#pragma once
// The preview square of the noise-elimination dialog: at most 100 by 100
// image pixels, dragged over the image and kept inside it. When it is
// dropped the dialog is asked to recompute; the processed square comes back
// as an image that is drawn over the square at one image pixel per pixel.

#include "ui/view/gl_image.h"
#include "ui/view/tools/tool_selection_area.h"

class QMouseEvent;

class toolNoise : public toolSelectionArea {
    Q_OBJECT
public:
    // Largest side of the square in image pixels.
    static constexpr int kSide = 100;

    explicit toolNoise(QWidget* parent);
    ~toolNoise() override;

    // Stores the size and centres the square in it.
    void setImageDimensions(int w, int h) override;

    bool isInQuad() const { return m_inQuad; }
    bool isInQuad(QPoint p) { return toolSelectionArea::isInQuad(p.x(), p.y()); }
    using toolSelectionArea::isInQuad;

    // A press at p: the drag starts there and the preview hides for it.
    void setClickPoint(const QPoint& p);
    void mouseMoveQuard(QMouseEvent* event, const QPoint& p);
    // A left-button release: asks for a new preview after a press in the square.
    void mouseRelease(const QPoint& p);

    cQuad getPreviewArea() const { return m_selection; }
    void setPreviewArea(const cQuad& area) { m_selection = area; }
    // Uploads the processed square into the scene's context.
    void setPreviewImage(const _bitmap_image_rgb32& bitmap);
    void setVisiblePreview(bool visible);
    bool isPreviewVisible() const { return m_previewVisible; }
    const glImage& previewImage() const { return m_preview; }

    void setQuadByPoint(const QPoint& p);

    using toolSelectionArea::on_paint;
    void on_paint(const QPoint& origin, const QPoint& offset, const QSize& viewSize,
                  float scale) override;

signals:
    void operationPreview();

private:
    QWidget* m_view;
    glImage m_preview;
    QPoint m_clickPoint{0, 0};
    QPoint m_lastPoint{0, 0};
    bool m_inQuad = false;
    bool m_previewVisible = false;
};
