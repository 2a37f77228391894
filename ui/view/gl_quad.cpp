/*
 * Draws the rectangle as one flat-shaded quad with texturing off and alpha blending set, leaving
 * both blending and flat shading on for later drawing.
 */
#include "ui/view/gl_quad.h"

#include <GL/gl.h>

void glQuad::setRect(float x1, float y1, float x2, float y2) {
    m_x1 = x1;
    m_y1 = y1;
    m_x2 = x2;
    m_y2 = y2;
}

void glQuad::on_paint() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glShadeModel(GL_FLAT);
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glColor4f(r(), g(), b(), a());
    glVertex2f(m_x1, m_y1);
    glVertex2f(m_x2, m_y1);
    glVertex2f(m_x2, m_y2);
    glVertex2f(m_x1, m_y2);
    glEnd();
}
