#pragma once
// An integer rectangle in image pixels that announces every change. Right
// and bottom are one past the last pixel. The image tiles, the view's tools,
// the crop dialog and the crop operation share it.

#include <QObject>
#include <QPoint>

// Which field a setter of cQuad changed.
enum quadChangeParam : int {
    quadChangeWidth = 0,
    quadChangeHeight = 1,
    quadChangeX = 2,
    quadChangeY = 3,
};

class cQuad : public QObject {
    Q_OBJECT
public:
    explicit cQuad(QObject* parent = nullptr);
    // A copy has no parent; neither copying nor assigning emits anything.
    cQuad(const cQuad& other);
    cQuad& operator=(const cQuad& other);
    bool operator==(const cQuad& other) const;

    int x() const { return m_x; }
    int y() const { return m_y; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int left() const { return m_x; }
    int top() const { return m_y; }
    int right() const { return m_x + m_width; }
    int bottom() const { return m_y + m_height; }

    // Width 0 counts as empty whatever the height.
    bool isEmpty() const { return m_width == 0; }
    // All four fields 0, without a signal.
    void emptyQuad();

    // Each setter emits changeQuadParams, also when the value is unchanged.
    // Listeners may call the setters again from the signal (the crop tool
    // clamps that way), so the emission is synchronous.
    void setX(int x);
    void setY(int y);
    void setWidth(int width);
    void setHeight(int height);

    // Strictly inside: the left and top edges do not count.
    bool pointInQuad(const QPoint& p) const;

signals:
    void changeQuadParams(quadChangeParam which);

private:
    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
};
