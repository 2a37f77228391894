#pragma once
// Base of the main window's modal message boxes.

#include <QMessageBox>

class CustomMessageBox : public QMessageBox {
    Q_OBJECT
public:
    CustomMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                     QMessageBox::StandardButtons buttons, QWidget* parent,
                     Qt::WindowFlags flags);
    ~CustomMessageBox() override;
};
