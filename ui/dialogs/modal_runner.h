#pragma once
// The seam through which the editor runs a window modally (dialogs, message
// boxes): exec() shows the dialog and returns its result once it is closed.
// Production code uses standard(), which calls QDialog::exec(); tests put a
// double in its place that never waits for a user.

class QDialog;

class modalRunner {
public:
    virtual ~modalRunner();
    virtual int exec(QDialog& dialog) = 0;

    // QDialog::exec().
    static modalRunner& standard();
};
