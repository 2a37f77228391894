#pragma once
// A cQuad with all four fields set, as the crop dialog and the tools build
// one through its setters.

#include <ostream>

#include "ui/view/c_quad.h"

namespace editor_test {

inline cQuad makeQuad(int x, int y, int w, int h) {
    cQuad q;
    q.setX(x);
    q.setY(y);
    q.setWidth(w);
    q.setHeight(h);
    return q;
}

}  // namespace editor_test

// How a failing comparison shows a rectangle.
inline void PrintTo(const cQuad& q, std::ostream* os) {
    *os << "(" << q.x() << ", " << q.y() << ", " << q.width() << " x " << q.height() << ")";
}
