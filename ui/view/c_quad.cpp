/*
 * Implements cQuad's copying, comparison and setters. Only the setters emit changeQuadParams, and
 * each names the one field it wrote, so listeners can react field by field.
 */
#include "ui/view/c_quad.h"

cQuad::cQuad(QObject* parent) : QObject(parent) {}

cQuad::cQuad(const cQuad& other)
    : QObject(nullptr), m_x(other.m_x), m_y(other.m_y), m_width(other.m_width),
      m_height(other.m_height) {}

cQuad& cQuad::operator=(const cQuad& other) {
    if (this != &other) {
        m_x = other.m_x;
        m_y = other.m_y;
        m_width = other.m_width;
        m_height = other.m_height;
    }
    return *this;
}

// Identity short-circuits. Otherwise two quads are equal when all four fields match, whatever
// their parents or connections.
bool cQuad::operator==(const cQuad& other) const {
    return this == &other || (m_x == other.m_x && m_y == other.m_y &&
                              m_width == other.m_width && m_height == other.m_height);
}

void cQuad::emptyQuad() {
    m_x = m_y = m_width = m_height = 0;
}

void cQuad::setX(int x) {
    m_x = x;
    emit changeQuadParams(quadChangeX);
}

void cQuad::setY(int y) {
    m_y = y;
    emit changeQuadParams(quadChangeY);
}

void cQuad::setWidth(int width) {
    m_width = width;
    emit changeQuadParams(quadChangeWidth);
}

void cQuad::setHeight(int height) {
    m_height = height;
    emit changeQuadParams(quadChangeHeight);
}

// With x 10 and width 5, p.x values of 10 and 15 both fall outside; only 11 to 14 count.
bool cQuad::pointInQuad(const QPoint& p) const {
    return m_x < p.x() && p.x() < right() && m_y < p.y() && p.y() < bottom();
}
