/*
 * Keeps two stacks of QActions in step with the main window's history and feeds them to an undo
 * and a redo undo_redoDlg. Each action is connected to the mapper of the stack it sits in, and
 * mapDepths numbers it by depth there. Each mapper turns a trigger into undo_to_position(depth) or
 * redo_to_position(depth), called on the main window by name. After undo_menu or redo_menu,
 * update_menu must run so depths and lists match the stacks.
 */
#include "ui/history/undo_redo_menu.h"

#include <QAction>
#include <QMenu>
#include <QSignalMapper>
#include <QToolButton>

#include "ui/history/undo_redo_dlg.h"

namespace {

// Depth 1 is the top: for [a, b, c], c maps to 1, b to 2, a to 3. A new setMapping replaces an
// action's earlier number.
void mapDepths(QSignalMapper* mapper, const QStack<QAction*>& stack) {
    for (int i = stack.size() - 1, depth = 1; i >= 0; --i, ++depth) mapper->setMapping(stack.at(i), depth);
}

// The drop-down wiring shared by both buttons.
void attachMenu(QMenu* menu, QToolButton* button, undo_redoDlg* list) {
    // The button only needs a menu for its arrow and aboutToShow. The menu is moved under the
    // list, keeping its own window flags, and sized 0×0 so nothing of it shows.
    button->setMenu(menu);
    menu->setParent(list, menu->windowFlags());
    menu->setFixedSize(0, 0);
    QObject::connect(menu, &QMenu::aboutToShow, list, &undo_redoDlg::showMenu);
}

}  // namespace

undo_redo_menu::undo_redo_menu(QWidget* mainWindow)
    : m_undo_menu(new QMenu(mainWindow)),
      m_redo_menu(new QMenu(mainWindow)),
      m_undo_mapper(new QSignalMapper(this)),
      m_redo_mapper(new QSignalMapper(this)),
      m_main_window(mainWindow) {
    // The slots are invoked by name, so the main window must expose undo_to_position(int) and
    // redo_to_position(int) as invokable.
    connect(m_undo_mapper, &QSignalMapper::mappedInt, mainWindow,
            [mainWindow](int depth) { QMetaObject::invokeMethod(mainWindow, "undo_to_position", Q_ARG(int, depth)); });
    connect(m_redo_mapper, &QSignalMapper::mappedInt, mainWindow,
            [mainWindow](int depth) { QMetaObject::invokeMethod(mainWindow, "redo_to_position", Q_ARG(int, depth)); });
    // No list exists yet, so this does nothing until create_undo_menu and create_redo_menu have
    // run.
    update_menu();
}

undo_redo_menu::~undo_redo_menu() = default;

void undo_redo_menu::create_undo_menu(QToolButton* button) {
    // The string-based connection lets clicked() reach the slot without an argument, so a plain
    // click undoes one step through the slot's default.
    connect(button, SIGNAL(clicked()), m_main_window, SLOT(undo_to_position()));
    m_undo_list = new undo_redoDlg("Undo ", button, m_main_window);
    attachMenu(m_undo_menu, button, m_undo_list);
    // The undo list closes together with the button's menu.
    connect(m_undo_menu, &QMenu::aboutToHide, m_undo_list, &undo_redoDlg::toHide);
    connect(m_undo_list, SIGNAL(menuItemClicked(int)), m_main_window, SLOT(undo_to_position(int)));
}

void undo_redo_menu::create_redo_menu(QToolButton* button) {
    connect(button, SIGNAL(clicked()), m_main_window, SLOT(redo_to_position()));
    m_redo_list = new undo_redoDlg("Redo ", button, m_main_window);
    // The redo list closes by a click, by losing focus or by a second
    // showMenu(), not when the button's menu hides.
    attachMenu(m_redo_menu, button, m_redo_list);
    connect(m_redo_list, SIGNAL(menuItemClicked(int)), m_main_window, SLOT(redo_to_position(int)));
}

// The action is owned by the main window and joins the undo mapper. The redo actions are deleted,
// since a new step makes them unreachable, and update_menu then numbers and lists the stacks.
void undo_redo_menu::push_to_menu(QString text) {
    auto* action = new QAction(text, m_main_window);
    connect(action, &QAction::triggered, m_undo_mapper, qOverload<>(&QSignalMapper::map));
    m_undo_stack.push(action);
    drop(m_redo_stack);
    update_menu();
}

void undo_redo_menu::undo_menu() { moveTop(m_undo_stack, m_undo_mapper, m_redo_stack, m_redo_mapper); }

void undo_redo_menu::redo_menu() { moveTop(m_redo_stack, m_redo_mapper, m_undo_stack, m_undo_mapper); }

// Depths are left stale: the moved action has no number in its new mapper until update_menu. The
// emptiness check holds in debug builds only.
void undo_redo_menu::moveTop(QStack<QAction*>& from, QSignalMapper* fromMapper, QStack<QAction*>& to,
                             QSignalMapper* toMapper) {
    Q_ASSERT(!from.isEmpty());
    QAction* action = from.pop();
    to.push(action);
    // Both the mapping and the connection leave the old mapper; otherwise one trigger would reach
    // undo and redo alike.
    fromMapper->removeMappings(action);
    QObject::disconnect(action, nullptr, fromMapper, nullptr);
    connect(action, &QAction::triggered, toMapper, qOverload<>(&QSignalMapper::map));
}

void undo_redo_menu::update_menu() {
    if (m_undo_list) {
        mapDepths(m_undo_mapper, m_undo_stack);
        m_undo_list->setMenuList(m_undo_stack);
    }
    if (m_redo_list) {
        mapDepths(m_redo_mapper, m_redo_stack);
        m_redo_list->setMenuList(m_redo_stack);
    }
}

void undo_redo_menu::release() {
    drop(m_undo_stack);
    drop(m_redo_stack);
    update_menu();
}

// Dropped steps can never come back, so their actions go at once rather
// than piling up under the main window for the rest of the session.
void undo_redo_menu::drop(QStack<QAction*>& stack) {
    while (!stack.isEmpty()) delete stack.pop();
}
