#pragma once
// The layout of the undo/redo drop-down list: the step names above a status
// line ("Undo 3 actions"). Rows are 13 pixels high, the status line 20.

class QFrame;
class QLabel;
class QListWidget;
class QVBoxLayout;

class Ui_undo_redoDlg {
public:
    QVBoxLayout* verticalLayout = nullptr;
    QListWidget* menuList = nullptr;
    QLabel* menu_status = nullptr;

    void setupUi(QFrame* frame);
};
