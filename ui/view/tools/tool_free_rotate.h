#pragma once
// The reference line of the free-rotate dialog: two end points in image
// pixels that the user places or drags, and the line's angle to the
// horizontal or the vertical in degrees.

#include <QWidget>

#include "ui/view/gl_line.h"
#include "ui/view/gl_quad.h"

// Matches the dialog's choices under "Align image to the line".
enum enumFreeRotateMode : int {
    freeRotateAutomatic = 0,
    freeRotateHorizontal = 1,
    freeRotateVertical = 2,
};

class toolFreeRotate : public QWidget {
    Q_OBJECT
public:
    explicit toolFreeRotate(QWidget* parent);

    void setImageDimensions(int w, int h);
    // Places the line across the middle of the image, a quarter to three
    // quarters of its width, and releases any grabbed end.
    void setupTool(const QPoint& scroll, const QPoint& viewSize, float scale);

    // Image coordinates from the scene.
    void mousePressEvent(const QPoint& p);
    void mouseMoveEvent(const QPoint& p);
    void mouseReleaseEvent(const QPoint& p);

    // 1 or 2 inside the 8 by 8 box around that end, else 0.
    int detect_point_type(const QPoint& p) const;
    void set_point_value(const QPoint& p);
    // Degrees; a line whose two ends coincide has no direction and gives 0.
    float get_rotate_angle() const;

    QPoint point1() const { return m_point1; }
    QPoint point2() const { return m_point2; }
    int activePoint() const { return m_activePoint; }
    enumFreeRotateMode rotateMode() const { return m_mode; }

    virtual void on_paint(const QPoint& origin, const QPoint& offset, const QSize& viewSize,
                          float scale);

public slots:
    void changedRotateMode(enumFreeRotateMode mode);

signals:
    void changingRotateAngle(float angle);
    void updateImage();

private:
    using QWidget::mouseMoveEvent;
    using QWidget::mousePressEvent;
    using QWidget::mouseReleaseEvent;

    glLine m_line;
    glQuad m_handle;
    QPoint m_point1{0, 0};
    QPoint m_point2{0, 0};
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    int m_activePoint = 0;
    enumFreeRotateMode m_mode = freeRotateAutomatic;
};
