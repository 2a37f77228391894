/*
 * Supplies the image size and selection shared by the rectangular tools, plus immediate-mode GL
 * helpers that each reset blending through enableShade before drawing. drawSelectQuad tiles the
 * image around the selection with eight translucent black bands at depth 0.5. It then outlines the
 * selection at depth 1.0 through drawScope.
 */
#include "ui/view/tools/tool_selection_area.h"

#include <GL/gl.h>

toolSelectionArea::toolSelectionArea(QWidget* parent) : QWidget(parent) {
    setGeometry(0, 0, 0, 0);
}

void toolSelectionArea::setImageDimensions(int w, int h) {
    m_imageWidth = w;
    m_imageHeight = h;
}

// Draws nothing; the tools override it.
void toolSelectionArea::on_paint(const QPoint&, const QPoint&, const QSize&, float) {}

bool toolSelectionArea::isInQuad(int x, int y) {
    return m_selection.pointInQuad(QPoint(x, y));
}

void toolSelectionArea::enableShade() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glShadeModel(GL_FLAT);
    glDisable(GL_TEXTURE_2D);
}

void toolSelectionArea::drawShadeQuad(double x, double y, double w, double h) {
    enableShade();
    const float z = 0.5f;
    glBegin(GL_QUADS);
    glColor4f(0.0f, 0.0f, 0.0f, 0.35f);
    glVertex3f(float(x), float(y), z);
    glVertex3f(float(x + w), float(y), z);
    glVertex3f(float(x + w), float(y + h), z);
    glVertex3f(float(x), float(y + h), z);
    glEnd();
}

void toolSelectionArea::drawLine(double x1, double y1, double x2, double y2, QColor colour) {
    enableShade();
    glLineWidth(1.2f);
    glBegin(GL_LINES);
    glColor4ub(GLubyte(colour.red()), GLubyte(colour.green()), GLubyte(colour.blue()),
               GLubyte(colour.alpha()));
    glVertex3f(float(x1), float(y1), 1.0f);
    glVertex3f(float(x2), float(y2), 1.0f);
    glEnd();
}

void toolSelectionArea::drawScope(double x1, double y1, double x2, double y2, QColor colour) {
    enableShade();
    glLineWidth(1.2f);
    const GLubyte r = GLubyte(colour.red()), g = GLubyte(colour.green()),
                  b = GLubyte(colour.blue()), a = GLubyte(colour.alpha());
    // The first corner is repeated so the line strip closes the outline; the same five vertices
    // then mark the corners as points.
    const float corners[5][2] = {{float(x1), float(y1)},
                                 {float(x2), float(y1)},
                                 {float(x2), float(y2)},
                                 {float(x1), float(y2)},
                                 {float(x1), float(y1)}};
    glBegin(GL_LINE_STRIP);
    glColor4ub(r, g, b, a);
    for (const auto& c : corners) glVertex3f(c[0], c[1], 1.0f);
    glEnd();
    glBegin(GL_POINTS);
    glColor4ub(r, g, b, a);
    for (const auto& c : corners) glVertex3f(c[0], c[1], 1.0f);
    glEnd();
}

void toolSelectionArea::drawSelectQuad(double x, double y, double w, double h, double s,
                                       QColor colour) {
    const double iw = m_imageWidth;
    const double ih = m_imageHeight;
    const double below = ih - y - h;  // height of the band under the rectangle
    const double right = iw - x - w;  // width of the band right of it
    // For a 400 by 300 image and a rectangle (100, 50, 200, 100), below is 150 and right is 100.
    // The band rows span GL y 0 to 150, 150 to 250 and 250 to 300, and the columns are 100, 200
    // and 100 wide.
    const double shades[8][4] = {
        {0, 0, x, below},          {x, 0, w, below},           {x + w, 0, right, below},
        {0, below, x, h},          {x + w, below, right, h},   {0, ih - y, x, y},
        {x, ih - y, w, y},         {x + w, ih - y, right, y},
    };
    for (const auto& q : shades) drawShadeQuad(q[0] * s, q[1] * s, q[2] * s, q[3] * s);
    // The outline sits one GL unit left of and below the rectangle's scaled corners.
    drawScope(x * s - 1, below * s - 1, (x + w) * s - 1, (ih - y) * s - 1, colour);
}
