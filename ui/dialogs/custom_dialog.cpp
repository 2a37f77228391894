/*
 * disableResizing finds the grip Qt creates once setSizeGripEnabled is on and shrinks it to
 * nothing.
 */
#include "ui/dialogs/custom_dialog.h"

#include <QSizeGrip>

CustomDialog::CustomDialog(QWidget* parent) : QDialog(parent) {}

CustomDialog::~CustomDialog() = default;

void CustomDialog::disableResizing() {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setSizeGripEnabled(true);
    if (auto* grip = findChild<QSizeGrip*>()) grip->setFixedSize(0, 0);
}
