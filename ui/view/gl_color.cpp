/*
 * Stores the four components as given, without clamping them to any range.
 */
#include "ui/view/gl_color.h"

void glColor::setColor(float r, float g, float b, float a) {
    m_r = r;
    m_g = g;
    m_b = b;
    m_a = a;
}
