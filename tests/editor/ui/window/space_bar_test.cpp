// The space bar in the real main window: typed where text is entered it is
// text, with the view's tool untouched; everywhere else it lends the view
// the scrolling hand for as long as it is held, and no button acts on it.

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

#include <gtest/gtest.h>

#include "editor/support/real_dialog_fixture.h"
#include "ui/presets/add_preset_dlg.h"
#include "ui/operations/geometry/crop_dlg.h"
#include "ui/view/gl_scene.h"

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

TEST_F(SpaceBar, ElsewhereLendsTheHandWhileHeld) {
    QDialog dialog(window.get());
    auto* button = new QPushButton("OK", &dialog);
    dialog.show();
    QSignalSpy clicked(button, &QPushButton::clicked);
    struct Case {
        const char* name;
        QWidget* target;
    };
    const Case kCases[] = {{"the view", window->view()}, {"a dialog's button", button}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        spaceCounter spaces(c.target);
        QTest::keyPress(c.target, Qt::Key_Space);
        EXPECT_EQ(tool(), toolHand);
        QTest::keyRelease(c.target, Qt::Key_Space);
        EXPECT_EQ(tool(), toolCropRectangle);
        EXPECT_EQ(spaces.presses, 0);
    }
    EXPECT_EQ(clicked.count(), 0);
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
