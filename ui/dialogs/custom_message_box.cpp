/*
 * Forwards every constructor argument unchanged to QMessageBox. The subclass adds no behaviour,
 * only a shared type.
 */
#include "ui/dialogs/custom_message_box.h"

CustomMessageBox::CustomMessageBox(QMessageBox::Icon icon, const QString& title,
                                   const QString& text, QMessageBox::StandardButtons buttons,
                                   QWidget* parent, Qt::WindowFlags flags)
    : QMessageBox(icon, title, text, buttons, parent, flags) {}

CustomMessageBox::~CustomMessageBox() = default;
