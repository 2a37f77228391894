#pragma once
// The image in the view: the uploaded display image at a zoom factor, the
// two scroll bars and the mapping between view and image coordinates.
//
// The scroll bars are children of the scene's parent widget (the host,
// cSceneWidget), which keeps a 15-pixel strip free for each visible bar.
// A scroll value of -1 means no scrolling in that direction.

#include <QPoint>

#include "ui/view/gl_context.h"
#include "ui/view/gl_image.h"

class QScrollBar;

class glScrollImage : public glContext, public glObject {
    Q_OBJECT
public:
    // Width of the strip a scroll bar takes, in pixels.
    static constexpr int kScrollBarExtent = 15;

    explicit glScrollImage(QWidget* parent);
    ~glScrollImage() override;

    // Uploads the bitmap (the view's context is made current for it) and
    // reports the new fit factor; the caller sets the zoom afterwards.
    void setImage(const _bitmap_image_rgb32& bitmap);
    void closeImage();
    const glImage& getImage() const { return m_image; }

    float getScale() const { return m_scale; }
    float getZoomToFitValue() const;

    void setVisibleScrollBars(bool visible);
    bool visibleScrollBars() const { return m_scrollBarsVisible; }
    void setFullScreenFlag(bool on) { m_fullScreen = on; }
    void setBlockOnResize(bool on) { m_blockOnResize = on; }
    bool blockOnResize() const { return m_blockOnResize; }
    QPoint getDragScroll() const { return m_dragStart; }
    void setDragScroll(const QPoint& p) { m_dragStart = p; }

    bool verticalScrollBarVisible() const;
    bool horizontalScrollBarVisible() const;
    QScrollBar* verticalScrollBar() const { return m_vbar; }
    QScrollBar* horizontalScrollBar() const { return m_hbar; }
    int verticalValue() const { return m_vValue; }
    int horizontalValue() const { return m_hValue; }

    bool isHorizontalByCenter() const;
    bool isVerticalByCenter() const;
    void setScrollByCenter(QScrollBar* bar, bool centre);
    void moveImage(const QPoint& globalPos);
    // Image pixel under a widget position; not clamped to the image.
    QPoint getPixelCoord(const QPoint& pos) const;

    void setScrollArea();
    void setScrollLength(QScrollBar* bar, bool horizontal);
    void setScrollPosition(QSize viewSize);

public slots:
    void setScale(float scale);
    void verticalScrollBarValueChanged(int value);
    void horizontalScrollBarValueChanged(int value);

signals:
    void chageGeometryToFit(float fitScale);
    void scrollVisibleChange(bool visible, Qt::Orientation orientation);

protected:
    using glObject::on_paint;
    // Draws the image, then the overlay.
    void on_paint() override;
    void on_resize() override;
    void on_paint(const QPoint& origin, const QPoint& offset, const QSize& viewSize,
                  float scale) override = 0;
    void resizeEvent(QResizeEvent* event) override;

    // The drag start and the scroll values when the drag began.
    QPoint m_dragStart{0, 0};
    int m_dragScrollV = 0;
    int m_dragScrollH = 0;

private:
    QScrollBar* makeBar(Qt::Orientation orientation);
    void connectBars();
    void disconnectBars();

    int m_savedV = 0;
    int m_savedH = 0;
    bool m_blockOnResize = false;
    bool m_fullScreen = false;
    glImage m_image;
    QScrollBar* m_vbar = nullptr;
    QScrollBar* m_hbar = nullptr;
    float m_scale = 1.0f;
    float m_previousScale = 1.0f;
    int m_vValue = -1;
    int m_hValue = -1;
    bool m_scrollBarsVisible = true;
};
