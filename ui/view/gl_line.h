/*
 * Declares a segment that takes its colour from glColor and draws through the parameterless
 * on_paint. Its endpoints and width are plain fields, set before drawing.
 */
#pragma once
// One line segment of a given width in its colour.

#include "ui/view/gl_color.h"
#include "ui/view/gl_object.h"

class glLine : public glObject, public glColor {
public:
    void setPoint1(float x, float y);
    void setPoint2(float x, float y);
    void setWidth(float width) { m_width = width; }
    float getX1() const { return m_x1; }
    float getY1() const { return m_y1; }
    float getX2() const { return m_x2; }
    float getY2() const { return m_y2; }

    using glObject::on_paint;
    void on_paint() override;

private:
    float m_width = 1.0f;
    float m_x1 = 0.0f;
    float m_y1 = 0.0f;
    float m_x2 = 0.0f;
    float m_y2 = 0.0f;
};
