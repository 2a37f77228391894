#pragma once
// A status-bar push button that ignores the keyboard: no key press, Space
// included, presses it, and Space travels on to the parent widgets (so it
// still reaches the main window's own key handling).

#include <QPushButton>

class QPushButtonStatusBar : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
