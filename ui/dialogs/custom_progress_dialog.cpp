/*
 * Passes the label, cancel text, range, parent and window flags straight to QProgressDialog,
 * adding no behaviour.
 */
#include "ui/dialogs/custom_progress_dialog.h"

CustomProgressDialog::CustomProgressDialog(const QString& label, const QString& cancelText,
                                           int minimum, int maximum, QWidget* parent,
                                           Qt::WindowFlags flags)
    : QProgressDialog(label, cancelText, minimum, maximum, parent, flags) {}

CustomProgressDialog::~CustomProgressDialog() = default;
