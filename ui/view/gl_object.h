#pragma once
// Root of everything that draws itself in the image view's GL space:
// glOrtho(0, view width, 0, view height, -1, 1), y growing upward, the
// model-view matrix already translated to the view's centre origin.

#include <QPoint>
#include <QSize>

class glObject {
public:
    virtual ~glObject() = default;
    // origin: the view's centre origin; offset: the scroll offset; scale:
    // screen pixels per image pixel. Draws nothing here.
    virtual void on_paint(const QPoint& origin, const QPoint& offset, const QSize& viewSize,
                          float scale) {
        (void)origin, (void)offset, (void)viewSize, (void)scale;
    }
    virtual void on_paint() {}
};
