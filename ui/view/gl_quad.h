#pragma once
// A filled axis-parallel rectangle in its colour, blended by its alpha.
// Blending stays enabled after drawing.

#include "ui/view/gl_color.h"
#include "ui/view/gl_object.h"

class glQuad : public glObject, public glColor {
public:
    // The two opposite corners; set before the first drawing.
    void setRect(float x1, float y1, float x2, float y2);

    using glObject::on_paint;
    void on_paint() override;

private:
    float m_x1 = 0.0f;
    float m_x2 = 0.0f;
    float m_y1 = 0.0f;
    float m_y2 = 0.0f;
};
