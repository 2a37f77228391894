/*
 * Passes the parent and window flags to QMainWindow and adds nothing else.
 */
#include "ui/window/custom_main_window.h"

CustomMainWindow::CustomMainWindow(QWidget* parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags) {}

CustomMainWindow::~CustomMainWindow() = default;
