#include "ui/status_bar/q_push_button_status_bar.h"

#include <QKeyEvent>

void QPushButtonStatusBar::keyPressEvent(QKeyEvent* event) {
    // The base handler is never called, so no key presses the button.
    if (event->key() == Qt::Key_Space) event->ignore();
}
