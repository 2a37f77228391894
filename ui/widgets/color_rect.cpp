#include "ui/widgets/color_rect.h"

#include <QPaintEvent>
#include <QPainter>

// Painted through the ordinary backing store: a widget that paints on screen
// shows nothing on xcb, and grab() would hide that.
_color_rect::_color_rect(QWidget* parent) : QWidget(parent) {}

void _color_rect::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), m_fill);
}
