#pragma once
// Base of the editor's dialogs. The theme's style sheet reaches it like any
// other widget; the only thing it adds is a way to hide the size grip.

#include <QDialog>

class CustomDialog : public QDialog {
    Q_OBJECT
public:
    explicit CustomDialog(QWidget* parent);
    ~CustomDialog() override;

    // Expanding both ways with a size grip of size 0 by 0: the dialog keeps
    // the grip's resizing behaviour, but no grip is drawn.
    void disableResizing();
};
