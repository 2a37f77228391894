#pragma once
// The step names behind the main window's Undo and Redo tool buttons.
//
// Two stacks of actions mirror the undo/redo history, top = the step that
// would be undone (or redone) first; each action's text is the step's
// description and triggering it undoes (redoes) down to its depth. The
// buttons get an empty menu, only for the arrow and its aboutToShow(), which
// drops down an undo_redoDlg listing the stack. The main window keeps the
// stacks in step with its history:
//
//   push_to_menu(description);               // after a committed step
//   for (n steps) undo_menu(); update_menu(); // after undoing n steps
//   release();                                // a new document
//
// The main window must have the slots undo_to_position(int = 1) and
// redo_to_position(int = 1).

#include <QStack>
#include <QString>
#include <QWidget>

class QAction;
class QMenu;
class QSignalMapper;
class QToolButton;
class undo_redoDlg;

class undo_redo_menu : public QWidget {
    Q_OBJECT
public:
    explicit undo_redo_menu(QWidget* mainWindow);
    ~undo_redo_menu() override;

    // Hands the button its drop-down list; call once per button.
    void create_undo_menu(QToolButton* button);
    void create_redo_menu(QToolButton* button);

    // A new undoable step; the redo stack is emptied.
    void push_to_menu(QString text);
    // Moves the top step to the other stack; the source must not be empty.
    void undo_menu();
    void redo_menu();
    // Renumbers the depths and refreshes the lists.
    void update_menu();
    // Empties both stacks.
    void release();

    const QStack<QAction*>& undo_stack() const { return m_undo_stack; }
    const QStack<QAction*>& redo_stack() const { return m_redo_stack; }
    undo_redoDlg* undo_list() const { return m_undo_list; }
    undo_redoDlg* redo_list() const { return m_redo_list; }

private:
    void drop(QStack<QAction*>& stack);
    // Moves the top action of `from` onto `to`, its trigger from one mapper
    // to the other.
    static void moveTop(QStack<QAction*>& from, QSignalMapper* fromMapper, QStack<QAction*>& to,
                        QSignalMapper* toMapper);

    QStack<QAction*> m_undo_stack;
    QStack<QAction*> m_redo_stack;
    QMenu* m_undo_menu = nullptr;
    QMenu* m_redo_menu = nullptr;
    undo_redoDlg* m_undo_list = nullptr;
    undo_redoDlg* m_redo_list = nullptr;
    QSignalMapper* m_undo_mapper = nullptr;
    QSignalMapper* m_redo_mapper = nullptr;
    QWidget* m_main_window = nullptr;
};
