/*
 * Declares a QProgressDialog subclass whose constructor takes every argument, flags included, with
 * no defaults. progressDialog builds on it.
 */
#pragma once
// The editor's base for progress windows.

#include <QProgressDialog>

class CustomProgressDialog : public QProgressDialog {
    Q_OBJECT

public:
    CustomProgressDialog(const QString& label, const QString& cancelText, int minimum, int maximum,
                         QWidget* parent, Qt::WindowFlags flags);
    ~CustomProgressDialog() override;
};
