#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QSettings>
#include <QStack>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ui/window/c_popup_menu.h"
#include "ui/history/undo_redo_dlg.h"
#include "ui/history/undo_redo_menu.h"

namespace {

// Stands in for the main window: records the steps asked for.
class HistoryWindow : public QWidget {
    Q_OBJECT
public:
    // One entry per slot call, in call order, holding the n that was asked for, so tests compare
    // whole vectors.
    std::vector<int> undone, redone;
public slots:
    // The default of 1 is what a plain button click records, as
    // ButtonClickAndRedoListReachTheWindow expects.
    void undo_to_position(int n = 1) { undone.push_back(n); }
    void redo_to_position(int n = 1) { redone.push_back(n); }
};

// Reads the list top to bottom; the tests show the newest step first.
QStringList rows(const undo_redoDlg* list) {
    QStringList out;
    for (int i = 0; i < list->form().menuList->count(); ++i) out << list->form().menuList->item(i)->text();
    return out;
}

QStringList selectedRows(const undo_redoDlg* list) {
    QStringList out;
    for (int i = 0; i < list->form().menuList->count(); ++i)
        if (list->form().menuList->item(i)->isSelected()) out << list->form().menuList->item(i)->text();
    return out;
}

// Aims at the centre of the row's rectangle in viewport coordinates. A move carries no pressed
// button so it reads as a hover, while a press carries the left button.
void sendMouse(undo_redoDlg* list, QEvent::Type type, int row) {
    QWidget* viewport = list->form().menuList->viewport();
    const QPoint pos = list->form().menuList->visualItemRect(list->form().menuList->item(row)).center();
    QMouseEvent event(type, pos, viewport->mapToGlobal(pos), Qt::LeftButton,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

// Members are built in declaration order, so the window exists before the buttons and the menu
// take it as parent; the buttons are owned and deleted by the window.
struct UndoRedoFixture : ::testing::Test {
    HistoryWindow window;
    QToolButton* undo_button = new QToolButton(&window);
    QToolButton* redo_button = new QToolButton(&window);
    undo_redo_menu menu{&window};

    UndoRedoFixture() {
        window.resize(400, 300);
        menu.create_undo_menu(undo_button);
        menu.create_redo_menu(redo_button);
    }
    // What the main window does after undoing or redoing n steps.
    void undoSteps(int n) {
        // One call per step moves one entry across; the lists are only compared after update_menu
        // has refreshed them.
        for (int i = 0; i < n; ++i) menu.undo_menu();
        menu.update_menu();
    }
    void redoSteps(int n) {
        for (int i = 0; i < n; ++i) menu.redo_menu();
        menu.update_menu();
    }
};

}  // namespace

TEST_F(UndoRedoFixture, HoverSelectsDownToTheRowAndAClickUndoesThatMany) {
    for (const char* step : {"Crop", "Resize", "Tint"}) menu.push_to_menu(step);
    undo_redoDlg* list = menu.undo_list();
    EXPECT_EQ(rows(list), QStringList({"Tint", "Resize", "Crop"}));

    list->showMenu();
    ASSERT_TRUE(list->isVisible());
    // Before any hover nothing is selected, so the count is 0.
    EXPECT_EQ(list->form().menu_status->text(), "Undo 0 actions");
    sendMouse(list, QEvent::MouseMove, 0);
    EXPECT_EQ(list->form().menu_status->text(), "Undo 1 actions");
    sendMouse(list, QEvent::MouseMove, 1);
    // Hovering row 1 selects every row from the top down to it, so the count is row + 1 = 2.
    EXPECT_EQ(list->form().menu_status->text(), "Undo 2 actions");
    EXPECT_EQ(selectedRows(list), QStringList({"Tint", "Resize"}));

    // A press on row 1 only asks the window to undo 2 steps and closes the list; the stacks move
    // only in undoSteps below.
    sendMouse(list, QEvent::MouseButtonPress, 1);
    EXPECT_EQ(window.undone, std::vector<int>({2}));
    EXPECT_FALSE(list->isVisible());

    undoSteps(2);
    // Tint is undone first and Resize second, so Resize, the last one undone, heads the redo list.
    EXPECT_EQ(rows(menu.redo_list()), QStringList({"Resize", "Tint"}));
    EXPECT_EQ(rows(menu.undo_list()), QStringList({"Crop"}));
}

TEST_F(UndoRedoFixture, StepActionsUndoAndRedoToTheirDepth) {
    for (const char* step : {"Crop", "Resize", "Tint"}) menu.push_to_menu(step);
    // Index 0 is the bottom of the stack, the oldest step, so reaching it takes all 3 undos.
    menu.undo_stack().at(0)->trigger();  // Crop, the deepest
    EXPECT_EQ(window.undone, std::vector<int>({3}));

    undoSteps(2);  // Tint and Resize move over
    // Tint went over first and lies deepest on the redo stack, so it needs 2 redos; Resize at
    // index 1 needs 1.
    menu.redo_stack().at(0)->trigger();  // Tint, redone last
    menu.redo_stack().at(1)->trigger();  // Resize, redone first
    EXPECT_EQ(window.redone, std::vector<int>({2, 1}));
    EXPECT_EQ(window.undone, std::vector<int>({3}));

    redoSteps(1);
    EXPECT_EQ(rows(menu.undo_list()), QStringList({"Resize", "Crop"}));
    EXPECT_EQ(rows(menu.redo_list()), QStringList({"Tint"}));
    // After one redo Resize is on top again, so its depth is 1.
    menu.undo_stack().top()->trigger();
    EXPECT_EQ(window.undone, std::vector<int>({3, 1}));
}

TEST_F(UndoRedoFixture, ButtonClickAndRedoListReachTheWindow) {
    for (const char* step : {"Crop", "Resize"}) menu.push_to_menu(step);
    undo_button->click();
    undoSteps(2);
    redo_button->click();
    EXPECT_EQ(window.undone, std::vector<int>({1}));

    undo_redoDlg* list = menu.redo_list();
    list->showMenu();
    sendMouse(list, QEvent::MouseMove, 1);
    EXPECT_EQ(list->form().menu_status->text(), "Redo 2 actions");
    sendMouse(list, QEvent::MouseButtonPress, 1);
    // The leading 1 is the redo button's click; hovering row 1 and pressing asks for 2 redos.
    EXPECT_EQ(window.redone, std::vector<int>({1, 2}));
}

TEST_F(UndoRedoFixture, NewStepAfterUndoEmptiesRedoAndReleaseEmptiesBoth) {
    for (const char* step : {"Crop", "Resize"}) menu.push_to_menu(step);
    undoSteps(1);
    ASSERT_EQ(rows(menu.redo_list()), QStringList({"Resize"}));
    // A new step after an undo clears the redo stack, as an edit history does.
    menu.push_to_menu("Tint");
    EXPECT_TRUE(rows(menu.redo_list()).isEmpty());
    EXPECT_EQ(rows(menu.undo_list()), QStringList({"Tint", "Crop"}));

    undoSteps(1);
    menu.release();
    EXPECT_TRUE(menu.undo_stack().isEmpty());
    EXPECT_TRUE(menu.redo_stack().isEmpty());
    EXPECT_TRUE(rows(menu.undo_list()).isEmpty());
    EXPECT_TRUE(rows(menu.redo_list()).isEmpty());
}

TEST_F(UndoRedoFixture, ListKeepsTheNewest256Steps) {
    for (int i = 0; i < 300; ++i) menu.push_to_menu(QString("Step %1").arg(i));
    const QStringList shown = rows(menu.undo_list());
    ASSERT_EQ(shown.size(), 256);
    EXPECT_EQ(shown.front(), "Step 299");
    // 300 pushes keep only the newest 256, so the oldest shown is Step 300 − 256 = 44.
    EXPECT_EQ(shown.back(), "Step 44");
}

TEST_F(UndoRedoFixture, HeightFollowsTheRowsUpToTheCap) {
    struct Case { int steps; int height; };
    // Two rows give 13 × 2 + 25 = 51 pixels; twenty rows would need 285, so the height stops at
    // 167.
    for (const Case c : {Case{2, 13 * 2 + 20 + 5}, Case{20, 167}}) {
        SCOPED_TRACE(c.steps);
        // Clears the steps of the previous case so each case counts only its own rows.
        menu.release();
        for (int i = 0; i < c.steps; ++i) menu.push_to_menu("Brightness/Contrast");
        undo_redoDlg* list = menu.undo_list();
        list->showMenu();
        EXPECT_EQ(list->height(), c.height);
        EXPECT_EQ(list->width(), 175);
        list->showMenu();  // a second call closes it
        EXPECT_FALSE(list->isVisible());
    }
}

TEST_F(UndoRedoFixture, ListOpensBesideTheButtonAndStaysOnScreen) {
    menu.push_to_menu("Crop");
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    window.move(area.topLeft());
    window.show();
    undo_redoDlg* list = menu.undo_list();

    undo_button->setGeometry(10, 10, 30, 30);
    list->showMenu();
    const QPoint button = undo_button->mapToGlobal(QPoint(0, 0));
    // The list opens at the button's top-right corner: its x is the button's left plus its width
    // of 30.
    EXPECT_EQ(list->pos(), QPoint(button.x() + 30, button.y()));
    list->hide();

    // At the right edge of the available area.
    window.setGeometry(area.right() - 100 + 1, area.top(), 100, 100);
    undo_button->setGeometry(70, 10, 30, 30);
    list->showMenu();
    // The list is pushed left until its right edge meets the available area's right edge.
    EXPECT_EQ(list->geometry().right(), area.right());
    list->hide();
    window.hide();
}

TEST(UndoRedoList, StatusNameIsAlwaysPlural) {
    EXPECT_EQ(undo_redoDlg::generate_status_name("Undo ", 1), "Undo 1 actions");
    EXPECT_EQ(undo_redoDlg::generate_status_name("Redo ", 12), "Redo 12 actions");
}

TEST(PopupMenu, ReadsItsTogglesFromTheSettingsAndHidesTheSceneEntries) {
    // A stored false unchecks Show StatusBar, while a missing Use Large Icons key leaves that
    // toggle checked.
    QSettings().setValue("Settings/Show StatusBar", false);
    QSettings().remove("Settings/Use Large Icons");
    QWidget window;
    cPopupMenu popup(&window);
    EXPECT_FALSE(popup.getActionShowStatusBar()->isChecked());
    EXPECT_TRUE(popup.getActionUseLargeIcons()->isChecked());
    EXPECT_EQ(popup.getActionFullscreen()->shortcut(), QKeySequence(Qt::Key_F));
    // Removes the key again so later tests that read it start without it.
    QSettings().remove("Settings/Show StatusBar");

    const QList<QAction*> scene = {popup.getActionShowStatusBar(), popup.getActionUseLargeIcons(),
                                   popup.getActionZoomIn(),        popup.getActionZoomOut(),
                                   popup.getActionZoomToFit(),     popup.getActionActualPixels(),
                                   popup.getActionFullscreen()};
    // Hiding the scene entries hides all seven actions at once, and showing them brings all seven
    // back.
    popup.setVisibleMenuScene(false);
    for (QAction* action : scene) EXPECT_FALSE(action->isVisible()) << action->text().toStdString();
    popup.setVisibleMenuScene(true);
    for (QAction* action : scene) EXPECT_TRUE(action->isVisible()) << action->text().toStdString();

    QMenu file("&File"), edit("&Edit"), view("&View"), recipe("&Recipe"), operations("Operations");
    popup.addMenuFile(&file);
    popup.addMenuEdit(&edit);
    popup.addMenuView(&view);
    popup.addMenuRecipe(&recipe);
    popup.addMenuOperations(&operations);
    QStringList titles;
    for (QAction* action : popup.fullScreenMenu()->actions()) titles << action->text();
    // The full-screen menu lists the submenus in the order they were added.
    EXPECT_EQ(titles, QStringList({"&File", "&Edit", "&View", "&Recipe", "Operations"}));
    EXPECT_EQ(popup.getMenuRecipe(), &recipe);
}

#include "undo_redo_menu_test.moc"
