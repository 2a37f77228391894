/*
 * Draws the segment with texturing off. Pushing and popping the line attributes restores the
 * previous line width afterwards, so other drawing keeps its own width.
 */
#include "ui/view/gl_line.h"

#include <GL/gl.h>

void glLine::setPoint1(float x, float y) {
    m_x1 = x;
    m_y1 = y;
}

void glLine::setPoint2(float x, float y) {
    m_x2 = x;
    m_y2 = y;
}

void glLine::on_paint() {
    glDisable(GL_TEXTURE_2D);
    glPushAttrib(GL_LINE_BIT);
    glLineWidth(m_width);
    glBegin(GL_LINES);
    glColor4f(r(), g(), b(), a());
    glVertex3f(m_x1, m_y1, 0.0f);
    glVertex3f(m_x2, m_y2, 0.0f);
    glEnd();
    glPopAttrib();
}
