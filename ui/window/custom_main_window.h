#pragma once
// Base of the editor's main window.

#include <QMainWindow>

class CustomMainWindow : public QMainWindow {
    Q_OBJECT
public:
    CustomMainWindow(QWidget* parent, Qt::WindowFlags flags);
    ~CustomMainWindow() override;
};
