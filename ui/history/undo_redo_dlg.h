#pragma once
// The drop-down list of an Undo or Redo tool button: the names of the steps
// that can be undone (or redone), newest first, with a status line. Moving
// the mouse over a row selects it and every row above it ("Undo 3
// actions"); a click sends menuItemClicked(rows) and closes the list.
//
// The list is a frameless child window of the main window; the button's own
// (empty) menu opens it through showMenu(), and it closes on a click, when
// focus leaves its rows, or on a second showMenu().

#include <QAction>
#include <QFrame>
#include <QStack>
#include <QString>

#include "ui/history/undo_redo_dlg_form.h"

class undo_redoDlg : public QFrame {
    Q_OBJECT
public:
    // prefix: "Undo " or "Redo "; button: the tool button it drops from.
    undo_redoDlg(const QString& prefix, QWidget* button, QWidget* mainWindow);
    ~undo_redoDlg() override;

    void tieToWidget(QWidget* widget);
    // The actions' texts from the top of the stack down, at most 256 rows.
    void setMenuList(QStack<QAction*> actions);

    // prefix + n + " actions" (always the plural).
    static QString generate_status_name(const QString& prefix, int n);

    // The most rows the list keeps.
    static constexpr int max_items = 256;

    const Ui_undo_redoDlg& form() const { return m_ui; }

public slots:
    void showMenu();
    void toHide();
    void closeOffFocus(QWidget* old, QWidget* now);

signals:
    // The number of steps picked (the clicked row + 1).
    void menuItemClicked(int count);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int rowAt(const QPoint& viewportPos) const;

    Ui_undo_redoDlg m_ui;
    QWidget* m_tied = nullptr;
    QString m_prefix;
    int m_longest_length = 0;
    QString m_longest_text;
};
