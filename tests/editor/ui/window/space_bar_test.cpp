// The space bar in the real main window, with the pointer away from the
// photo (the window is not shown here; space_bar_screen_test.cpp has the
// pointer over it): typed where text is entered it is text, with the view's
// tool untouched; a focused button, check box, combo box or item view is
// operated by it; where no widget uses it, it lends the view the scrolling
// hand for as long as it is held, or until the keyboard leaves the program.

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "editor/support/real_dialog_fixture.h"
#include "ui/presets/add_preset_dlg.h"
#include "ui/operations/detail/sharpness_dlg.h"
#include "ui/operations/geometry/crop_dlg.h"
#include "ui/status_bar/q_push_button_status_bar.h"
#include "ui/status_bar/u_status_bar.h"
#include "ui/view/gl_scene.h"
#include "ui/widgets/slider_dblclk.h"

namespace {

// Counts the space bar's presses that reach a widget.
class spaceCounter : public QObject {
public:
    explicit spaceCounter(QObject* watched) : QObject(watched) { watched->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) ++presses;
        return false;
    }
    int presses = 0;
};

class SpaceBar : public RealDialogTest {
protected:
    void SetUp() override {
        RealDialogTest::SetUp();
        openPhoto();
        // A tool the hand is lent over and that comes back.
        window->setCurrentPipetteTool(toolCropRectangle, true);
    }
    enumToolType tool() const { return window->view()->currentTool(); }
};

// Gives `widget` the keyboard, as a click on its dialog and a Tab to it do:
// the dialog shown and active, the focus on the widget. (The main window is
// never shown here: its view needs OpenGL; keys go to its widgets
// directly.)
void giveKeyboard(QWidget* widget) {
    QWidget* top = widget->window();
    top->show();
    top->activateWindow();
    // Its own: a dialog counts as active while another dialog of the same
    // main window is.
    ASSERT_TRUE(QTest::qWaitFor([top] { return QGuiApplication::focusWindow() == top->windowHandle(); }));
    widget->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(widget->hasFocus());
}

// Where a person's keys go: the window that holds `widget`, which hands
// them to its focus widget.
QWindow* keysOf(QWidget* widget) { return widget->window()->windowHandle(); }

struct TextCase {
    const char* name;
    // Makes the widget text is typed into, inside `dialog`.
    std::function<QWidget*(QDialog& dialog)> make;
    const char* typed;
    // What the widget holds afterwards; null: only that every space reached it.
    std::function<QString(QWidget*)> text;
};

QWidget* inDialog(QDialog& dialog, QWidget* widget) {
    dialog.layout()->addWidget(widget);
    return widget;
}

const TextCase kTextCases[] = {
    {"the preset name of the add-preset dialog",
     [](QDialog& dialog) -> QWidget* {
         auto* prompt = new addPresetDlg(&dialog);
         prompt->show();
         return prompt->findChild<QLineEdit*>("lineEdit");
     },
     "My crop", [](QWidget* w) { return static_cast<QLineEdit*>(w)->text(); }},
    {"a line edit", [](QDialog& d) { return inDialog(d, new QLineEdit); }, "/home/me/My photos",
     [](QWidget* w) { return static_cast<QLineEdit*>(w)->text(); }},
    {"an editable combo box",
     [](QDialog& d) {
         auto* combo = new QComboBox;
         combo->setEditable(true);
         return inDialog(d, combo);
     },
     "Sepia tone", [](QWidget* w) { return static_cast<QComboBox*>(w)->currentText(); }},
    {"a spin box", [](QDialog& d) { return inDialog(d, new QSpinBox); }, "1 2", nullptr},
    {"a text edit", [](QDialog& d) { return inDialog(d, new QPlainTextEdit); }, "two words",
     [](QWidget* w) { return static_cast<QPlainTextEdit*>(w)->toPlainText(); }},
    {"the file dialog's name field",
     [](QDialog& d) -> QWidget* {
         auto* files = new QFileDialog(&d);
         files->setOption(QFileDialog::DontUseNativeDialog);
         files->show();
         return files->findChild<QLineEdit*>("fileNameEdit");
     },
     "My photo.jpg", [](QWidget* w) { return static_cast<QLineEdit*>(w)->text(); }},
};

TEST_F(SpaceBar, ReachesWhereTextIsTypedAndLeavesTheViewsTool) {
    for (const TextCase& c : kTextCases) {
        SCOPED_TRACE(c.name);
        QDialog dialog(window.get());
        new QVBoxLayout(&dialog);
        QWidget* field = c.make(dialog);
        ASSERT_NE(field, nullptr);
        dialog.show();
        field->setFocus();
        spaceCounter spaces(field);

        QTest::keyClicks(field, c.typed);

        const int typedSpaces = int(QString(c.typed).count(' '));
        EXPECT_EQ(spaces.presses, typedSpaces);
        if (c.text) { EXPECT_EQ(c.text(field), c.typed); }
        EXPECT_EQ(tool(), toolCropRectangle);
    }
}

// Typed as a person types, through the window: once the field's completion
// list is open (as the file dialog's name field opens one) the keys reach
// the list first, which hands the space on to the field.
TEST_F(SpaceBar, ReachesAFieldThroughItsCompletionList) {
    QDialog dialog(window.get());
    auto* field = new QLineEdit(&dialog);
    field->setCompleter(new QCompleter(QStringList{"beach photo.jpg", "beach.jpg"}, field));
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    field->setFocus();
    bool listOpen = false;
    for (const QChar ch : QString("beach photo")) {
        QTest::keyClick(dialog.windowHandle(), ch.toLatin1());
        listOpen = listOpen || QApplication::activePopupWidget();
    }
    EXPECT_TRUE(listOpen);
    EXPECT_EQ(field->text(), "beach photo");
    EXPECT_EQ(tool(), toolCropRectangle);
}

// A control that Qt operates with the space bar, and whether it acted.
struct Control {
    QWidget* widget;
    std::function<bool()> acted;
};

TEST_F(SpaceBar, OperatesTheFocusedControl) {
    QDialog dialog(window.get());
    new QVBoxLayout(&dialog);
    const auto add = [&dialog](auto* widget) {
        dialog.layout()->addWidget(widget);
        widget->show();
        return widget;
    };
    struct Case {
        const char* name;
        std::function<Control()> make;
    };
    const Case kCases[] = {
        {"an operation dialog's Preview box",
         [this] {
             auto* dlg = clickToolButton<sharpnessDlg>("Sharpness");
             auto* box = dlg ? dlg->findChild<QCheckBox*>("previewButton") : nullptr;
             const bool was = box && box->isChecked();
             return Control{box, [box, was] { return box->isChecked() != was; }};
         }},
        {"a tool button",
         [&] {
             auto* button = add(new QToolButton);
             button->setText("Pick");
             auto clicks = std::make_shared<QSignalSpy>(button, &QToolButton::clicked);
             return Control{button, [clicks] { return clicks->count() == 1; }};
         }},
        {"a radio button",
         [&] {
             add(new QRadioButton("Fast"))->setChecked(true);
             auto* other = add(new QRadioButton("Optimal"));
             return Control{other, [other] { return other->isChecked(); }};
         }},
        {"a combo box",
         [&] {
             auto* combo = add(new QComboBox);
             combo->addItems({"Dark Color Theme", "Light Gray Theme"});
             return Control{combo, [combo] {
                                const bool open = combo->view()->isVisible();
                                combo->hidePopup();
                                return open;
                            }};
         }},
        {"an item view",
         [&] {
             auto* list = add(new QListWidget);
             auto* item = new QListWidgetItem("Crop", list);
             item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
             item->setCheckState(Qt::Unchecked);
             list->setCurrentItem(item);
             return Control{list, [item] { return item->checkState() == Qt::Checked; }};
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Control control = c.make();
        ASSERT_NE(control.widget, nullptr);
        giveKeyboard(control.widget);
        const enumToolType before = tool();
        QTest::keyPress(keysOf(control.widget), Qt::Key_Space);
        EXPECT_EQ(tool(), before) << "no hand is lent";
        QTest::keyRelease(keysOf(control.widget), Qt::Key_Space);
        EXPECT_TRUE(control.acted());
        EXPECT_EQ(tool(), before);
    }
}

// The question before an edited photo is closed, as the user gets it: the
// space bar presses its focused "No", and the photo closes unsaved.
TEST_F(SpaceBar, AnswersTheSaveQuestion) {
    applyOperation();
    _main_window_prompts standard;
    _main_window_prompts::install(&standard);
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        giveKeyboard(box->button(QMessageBox::No));
        QTest::keyClick(keysOf(box), Qt::Key_Space);
        // Unanswered: the question goes as Escape takes it, Cancel.
        if (box->isVisible()) box->reject();
    });
    EXPECT_TRUE(window->closeImage());
    EXPECT_EQ(state(), nullptr);
    EXPECT_EQ(files.calls, 0) << "nothing saved";
}

// Where no widget uses the space bar, holding it lends the hand and its
// release gives the tool back; nothing else acts on it.
TEST_F(SpaceBar, ElsewhereLendsTheHandWhileHeld) {
    auto* dlg = clickToolButton<sharpnessDlg>("Sharpness");
    ASSERT_NE(dlg, nullptr);
    QPushButtonStatusBar* zoomIn = window->uStatusBar()->zoomInButton();
    QSignalSpy zoomed(zoomIn, &QPushButton::clicked);
    const int radius = dlg->radiusSlider()->value();
    struct Case {
        const char* name;
        QWidget* focus;
    };
    const Case kCases[] = {{"the view", window->view()},
                           {"the main window itself", window.get()},
                           {"a status-bar button", zoomIn},
                           {"an operation dialog's slider", dlg->radiusSlider()}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const enumToolType before = tool();
        QTest::keyPress(c.focus, Qt::Key_Space);
        EXPECT_EQ(tool(), toolHand);
        QTest::keyRelease(c.focus, Qt::Key_Space);
        EXPECT_EQ(tool(), before);
    }
    EXPECT_EQ(zoomed.count(), 0);
    EXPECT_EQ(dlg->radiusSlider()->value(), radius);
    EXPECT_TRUE(dlg->isVisible());
}

// The keyboard goes to another of the editor's windows while the bar is
// held (as a click on the photo activates the main window): the hand stays
// until the release, which comes there and is swallowed; the next space
// typed into a field is the field's.
TEST_F(SpaceBar, StaysWhileTheKeyboardMovesBetweenTheEditorsWindows) {
    QTest::keyPress(window->view(), Qt::Key_Space);
    ASSERT_EQ(tool(), toolHand);

    QDialog other(window.get());
    auto* field = new QLineEdit(&other);
    giveKeyboard(field);
    EXPECT_EQ(tool(), toolHand);
    QTest::keyRelease(keysOf(field), Qt::Key_Space);
    EXPECT_EQ(tool(), toolCropRectangle);
    EXPECT_TRUE(field->text().isEmpty());
    QTest::keyClick(keysOf(field), Qt::Key_Space);
    EXPECT_EQ(field->text(), " ");
    EXPECT_EQ(tool(), toolCropRectangle);
}

// A release goes where its press went: the hand comes back even when the
// focus moved to a text field meanwhile, which gets no space.
TEST_F(SpaceBar, TheReleaseFollowsItsPress) {
    QDialog dialog(window.get());
    auto* field = new QLineEdit(&dialog);
    dialog.show();
    QTest::keyPress(window->view(), Qt::Key_Space);
    ASSERT_EQ(tool(), toolHand);
    field->setFocus();
    QTest::keyRelease(field, Qt::Key_Space);
    EXPECT_EQ(tool(), toolCropRectangle);
    EXPECT_TRUE(field->text().isEmpty());
}

// With an operation dialog up and the view holding the focus, the hand is
// lent over the dialog's own tool, and the dialog stays.
TEST_F(SpaceBar, AnOpenOperationDialogKeepsBoth) {
    window->setCurrentPipetteTool(toolCropRectangle, false);
    cropDlg* crop = clickToolButton<cropDlg>("Crop");
    ASSERT_NE(crop, nullptr);
    ASSERT_EQ(tool(), toolCropRectangle);
    window->view()->setFocus();
    QTest::keyPress(window->view(), Qt::Key_Space);
    EXPECT_EQ(tool(), toolHand);
    QTest::keyRelease(window->view(), Qt::Key_Space);
    EXPECT_EQ(tool(), toolCropRectangle);
    EXPECT_TRUE(crop->isVisible());
}

}  // namespace
