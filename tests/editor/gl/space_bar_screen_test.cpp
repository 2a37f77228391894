// The space bar over the photograph in the shown main window under Xvfb,
// with an operation dialog beside it that has the keyboard: with the pointer
// over the photo the bar lends the scrolling hand and a drag scrolls, while
// the dialog's focused control is left alone, a number field as a button; a
// field that types text keeps its space; with the pointer elsewhere the
// focused control takes it.

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include "editor/gl/quad_fixture.h"
#include "editor/support/main_window_fixture.h"
#include "ui/operations/geometry/crop_dlg.h"
#include "ui/operations/operation_base_dlg.h"
#include "ui/view/c_quad.h"
#include "ui/view/gl_scene.h"
#include "ui/view/tools/tool_crop.h"
#include "ui/widgets/edit_validator_int.h"
#include "ui/window/window_actions.h"

namespace {

class SpaceBarScreen : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with the xcb platform";
        window->resize(1000, 700);
        window->move(0, 0);
        window->QWidget::show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->openImage(jpeg("photo.jpg", 1600, 1200), vov::ui::common_types::WB_DEFAULT);
        // Larger than the view: a drag scrolls it.
        window->action(_window_action::ActualPixels)->trigger();
        QTest::qWait(50);
        // A menu that comes up is counted and closed with Escape, as a person
        // would close it; the test goes on.
        QObject::connect(&m_popupWatch, &QTimer::timeout, [this] {
            QWidget* popup = QApplication::activePopupWidget();
            if (popup == m_lastPopup) return;
            m_lastPopup = popup;
            if (!popup) return;
            ++popups;
            QTest::keyClick(popup, Qt::Key_Escape);
            if (!popup->isVisible()) m_lastPopup = nullptr;
        });
        m_popupWatch.start(50);
    }
    void TearDown() override {
        m_popupWatch.stop();
        MainWindowTest::TearDown();
    }

    glScene* view() const { return window->view(); }
    QPoint scroll() const { return {view()->horizontalValue(), view()->verticalValue()}; }

    // Opens the operation's dialog from its tool-bar action; the dialog then
    // has the keyboard.
    operationBaseDlg* openDialog(const QString& operation) {
        QAction* action = operationAction(operation);
        if (!action) return nullptr;
        action->trigger();
        operationBaseDlg* dlg = window->operationDialog();
        if (!dlg) return nullptr;
        EXPECT_TRUE(QTest::qWaitFor([dlg] { return QGuiApplication::focusWindow() == dlg->windowHandle(); }));
        return dlg;
    }
    // Gives `widget` of the active dialog the keyboard focus, as Tab does.
    static void focus(QWidget* widget) {
        widget->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(widget->hasFocus());
    }

    // A point of the view, in global coordinates, that no window covers.
    QPoint photoPoint() const {
        const QRect area = view()->rect();
        for (int y = area.height() / 2; y < area.height() - 20; y += 20)
            for (int x = area.width() - 100; x > 20; x -= 20) {
                const QPoint global = view()->mapToGlobal(QPoint(x, y));
                if (QApplication::widgetAt(global) == view()) return global;
            }
        ADD_FAILURE() << "the view is covered";
        return {};
    }
    static void pointAt(QPoint global) {
        QCursor::setPos(global);
        EXPECT_TRUE(QTest::qWaitFor([global] { return QCursor::pos() == global; }));
    }
    // A person's keys go to the window that has the keyboard.
    static void space(bool press) {
        QWindow* keys = QGuiApplication::focusWindow();
        ASSERT_NE(keys, nullptr);
        if (press)
            QTest::keyPress(keys, Qt::Key_Space);
        else
            QTest::keyRelease(keys, Qt::Key_Space);
    }
    // The left button over the main window at a global position.
    void mouse(QEvent::Type type, QPoint global) {
        QWindow* main = window->windowHandle();
        const QPoint at = main->mapFromGlobal(global);
        if (type == QEvent::MouseButtonPress)
            QTest::mousePress(main, Qt::LeftButton, {}, at);
        else if (type == QEvent::MouseMove)
            QTest::mouseMove(main, at);
        else
            QTest::mouseRelease(main, Qt::LeftButton, {}, at);
    }
    // A click on the photograph activates the main window, as a window
    // manager does.
    void activateMainWindow() {
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([this] { return QGuiApplication::focusWindow() == window->windowHandle(); }));
    }

    int popups = 0;

private:
    QTimer m_popupWatch;
    QPointer<QWidget> m_lastPopup;
};

// A control of the dialog and whether it acted.
struct Control {
    QWidget* widget;
    std::function<bool()> acted;
};

// Whether the space bar's press and release reached a widget itself.
class spaceSeen : public QObject {
public:
    explicit spaceSeen(QWidget* widget) : QObject(widget), m_widget(widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
        if (watched == m_widget && key && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) ++m_events;
        return false;
    }
    bool both() const { return m_events == 2; }
    bool reached() const { return m_events > 0; }

private:
    QWidget* m_widget;
    int m_events = 0;
};

// A field that acted: the space bar reached it, or its text changed.
Control fieldControl(QLineEdit* field) {
    if (!field) return {nullptr, {}};
    auto* seen = new spaceSeen(field);
    return Control{field, [seen, field, text = field->text()] { return seen->reached() || field->text() != text; }};
}

TEST_F(SpaceBarScreen, OverThePhotoTheHandIsLentWhileADialogControlHasTheKeyboard) {
    struct Case {
        const char* name;
        std::function<Control(operationBaseDlg&)> find;
    };
    const Case kCases[] = {
        {"the Presets button", [](operationBaseDlg& d) {
             return Control{d.findChild<QPushButton*>("toolButtonPresets"), [] { return false; }};
         }},
        {"the Preview box", [](operationBaseDlg& d) {
             auto* box = d.findChild<QCheckBox*>("previewButton");
             const bool was = box && box->isChecked();
             return Control{box, [box, was] { return box->isChecked() != was; }};
         }},
        {"a pipette button", [](operationBaseDlg& d) {
             auto* pipette = d.findChild<QToolButton*>("brightPipette");
             return Control{pipette, [pipette] { return pipette->isChecked(); }};
         }},
        {"the Cancel button", [](operationBaseDlg& d) {
             auto* cancel = d.findChild<QPushButton*>("cancelButton");
             auto clicks = std::make_shared<QSignalSpy>(cancel, &QPushButton::clicked);
             return Control{cancel, [clicks] { return clicks->count() > 0; }};
         }},
        // A number field would refuse the space.
        {"the brightness field",
         [](operationBaseDlg& d) { return fieldControl(d.findChild<QLineEdit*>("brightnessEdit")); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const QPointer<operationBaseDlg> dlg = openDialog("Brightness/Contrast");
        ASSERT_FALSE(dlg.isNull());
        // A tool the hand is lent over and that comes back.
        window->setCurrentPipetteTool(toolCropRectangle, true);
        const Control control = c.find(*dlg);
        ASSERT_NE(control.widget, nullptr);
        focus(control.widget);
        const enumToolType tool = view()->currentTool();
        const int popupsBefore = popups;
        const QPoint at = photoPoint();
        pointAt(at);

        space(true);
        EXPECT_EQ(view()->currentTool(), toolHand);
        const QPoint before = scroll();
        activateMainWindow();
        mouse(QEvent::MouseButtonPress, at);
        mouse(QEvent::MouseMove, at + QPoint(-60, -40));
        mouse(QEvent::MouseButtonRelease, at + QPoint(-60, -40));
        EXPECT_EQ(scroll(), before + QPoint(60, 40)) << "the drag scrolls";
        space(false);
        QTest::qWait(150);

        EXPECT_EQ(view()->currentTool(), tool);
        EXPECT_FALSE(control.acted());
        EXPECT_EQ(popups, popupsBefore) << "no menu came up";
        ASSERT_FALSE(dlg.isNull());
        EXPECT_TRUE(dlg->isVisible());
        dlg->close();
        QTest::qWait(100);  // the dialog goes
    }
}

// In Crop a drag with the hand lent scrolls the photo and leaves the crop
// rectangle where it is, even when the bar is let go before the button: the
// drag scrolls to its end, and the rectangle is the crop tool's again.
TEST_F(SpaceBarScreen, InCropTheDragScrollsAndTheRectangleStays) {
    const QPointer<operationBaseDlg> dlg = openDialog("Crop");
    ASSERT_FALSE(dlg.isNull());
    ASSERT_EQ(view()->currentTool(), toolCropRectangle);
    focus(dlg->findChild<QPushButton*>("toolButtonPresets"));
    const QPoint at = photoPoint();
    pointAt(at);
    // A rectangle drawn before, under the pointer: a crop drag would move it.
    const QPoint pixel = view()->getPixelCoord(view()->mapFromGlobal(at));
    toolCrop* crop = view()->getCropTool();
    crop->setCropArea(editor_test::makeQuad(pixel.x() - 150, pixel.y() - 100, 300, 200));
    const cQuad drawn = *crop->getSelectedQuad();
    ASSERT_FALSE(drawn.isEmpty());

    space(true);
    EXPECT_EQ(view()->currentTool(), toolHand);
    activateMainWindow();
    EXPECT_EQ(view()->currentTool(), toolHand) << "the keyboard stays in the editor";
    const QPoint before = scroll();
    mouse(QEvent::MouseButtonPress, at);
    mouse(QEvent::MouseMove, at + QPoint(-50, -30));
    EXPECT_EQ(scroll(), before + QPoint(50, 30));
    space(false);
    mouse(QEvent::MouseMove, at + QPoint(-80, -30));
    EXPECT_EQ(scroll(), before + QPoint(80, 30)) << "the drag goes on scrolling";
    EXPECT_EQ(*crop->getSelectedQuad(), drawn);
    mouse(QEvent::MouseButtonRelease, at + QPoint(-80, -30));

    EXPECT_EQ(view()->currentTool(), toolCropRectangle);
    EXPECT_EQ(*crop->getSelectedQuad(), drawn);
    EXPECT_EQ(popups, 0);
    ASSERT_FALSE(dlg.isNull());
    EXPECT_TRUE(dlg->isVisible());
}

// In Crop, with the Height field focused (a number field, which refuses a
// space), the bar over the photo lends the hand: the drag scrolls, the
// rectangle and the field's value stay; the field keeps its focus, and
// digits typed into it afterwards size the rectangle.
TEST_F(SpaceBarScreen, InCropTheHeightFieldLendsTheHandAndKeepsItsValue) {
    const QPointer<operationBaseDlg> dlg = openDialog("Crop");
    ASSERT_FALSE(dlg.isNull());
    auto* cropDialog = qobject_cast<cropDlg*>(dlg.data());
    ASSERT_NE(cropDialog, nullptr);
    const QPoint at = photoPoint();
    pointAt(at);
    // A rectangle drawn before, under the pointer: a crop drag would move it.
    const QPoint pixel = view()->getPixelCoord(view()->mapFromGlobal(at));
    toolCrop* crop = view()->getCropTool();
    crop->setCropArea(editor_test::makeQuad(pixel.x() - 150, pixel.y() - 100, 300, 200));
    cropDialog->changingQuadArea(crop->getSelectedQuad());
    const cQuad drawn = *crop->getSelectedQuad();
    QLineEdit* height = cropDialog->heightEdit();
    ASSERT_EQ(height->text(), "200");
    focus(height);
    height->setCursorPosition(1);
    const spaceSeen* seen = new spaceSeen(height);

    space(true);
    EXPECT_EQ(view()->currentTool(), toolHand);
    activateMainWindow();
    const QPoint before = scroll();
    mouse(QEvent::MouseButtonPress, at);
    mouse(QEvent::MouseMove, at + QPoint(-50, -30));
    mouse(QEvent::MouseButtonRelease, at + QPoint(-50, -30));
    EXPECT_EQ(scroll(), before + QPoint(50, 30)) << "the drag scrolls";
    space(false);
    QTest::qWait(150);

    EXPECT_EQ(view()->currentTool(), toolCropRectangle);
    EXPECT_EQ(*crop->getSelectedQuad(), drawn);
    EXPECT_EQ(height->text(), "200");
    EXPECT_FALSE(seen->reached()) << "the field never saw the bar";
    ASSERT_FALSE(dlg.isNull());
    EXPECT_EQ(dlg->focusWidget(), height);

    // Back in the dialog, digits go to the field.
    dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == dlg->windowHandle(); }));
    ASSERT_TRUE(height->hasFocus());
    QTest::keyClick(dlg->windowHandle(), Qt::Key_A, Qt::ControlModifier);
    for (const char digit : {'1', '5', '0'}) QTest::keyClick(dlg->windowHandle(), digit);
    EXPECT_EQ(height->text(), "150");
    EXPECT_EQ(crop->getSelectedQuad()->height(), 150);
    EXPECT_EQ(popups, 0);
}

// The Presets menu, opened by the space bar with the pointer on the dialog
// and closed with Escape, is not opened again by the space bar over the
// photo; the dialog stays.
TEST_F(SpaceBarScreen, AMenuClosedWithEscapeIsNotReopenedOverThePhoto) {
    const QPointer<operationBaseDlg> dlg = openDialog("Brightness/Contrast");
    ASSERT_FALSE(dlg.isNull());
    window->setCurrentPipetteTool(toolCropRectangle, true);
    QPushButton* presets = dlg->findChild<QPushButton*>("toolButtonPresets");
    ASSERT_NE(presets, nullptr);
    focus(presets);
    const QPoint photo = photoPoint();

    pointAt(dlg->mapToGlobal(dlg->rect().center()));
    space(true);  // the menu comes up, and Escape closes it
    space(false);
    EXPECT_EQ(popups, 1) << "the focused button takes the bar with the pointer on its dialog";
    EXPECT_EQ(view()->currentTool(), toolCropRectangle);
    ASSERT_FALSE(dlg.isNull()) << "Escape closed only the menu";
    ASSERT_TRUE(presets->hasFocus());

    pointAt(photo);
    space(true);
    EXPECT_EQ(view()->currentTool(), toolHand);
    QTest::qWait(150);
    space(false);
    QTest::qWait(150);
    EXPECT_EQ(popups, 1) << "no menu again";
    EXPECT_EQ(view()->currentTool(), toolCropRectangle);
    ASSERT_FALSE(dlg.isNull());
    EXPECT_TRUE(dlg->isVisible());
}

// With the pointer over the photo a field that types text (a name, here
// one of the test's own in the Crop dialog) keeps the space bar. (A modal
// window that blocks the view keeps it too: the view is not under the
// pointer then, ImageView.IsUnderThePointerOnlyWhereAPressReachesIt.)
TEST_F(SpaceBarScreen, OverThePhotoATextFieldKeepsTheBar) {
    const QPointer<operationBaseDlg> dlg = openDialog("Crop");
    ASSERT_FALSE(dlg.isNull());
    auto* name = new QLineEdit("Dusk", dlg);
    name->show();
    const Control control = fieldControl(name);
    focus(name);
    name->end(false);
    pointAt(photoPoint());
    space(true);
    EXPECT_EQ(view()->currentTool(), toolCropRectangle) << "no hand";
    space(false);
    EXPECT_EQ(name->text(), "Dusk ");
    EXPECT_EQ(view()->currentTool(), toolCropRectangle);
}

// The keyboard going to another program while the bar is held over the
// photo ends the hand: that program gets the release.
TEST_F(SpaceBarScreen, TheHandEndsWhenTheKeyboardLeavesTheProgram) {
    const QPointer<operationBaseDlg> dlg = openDialog("Crop");
    ASSERT_FALSE(dlg.isNull());
    pointAt(photoPoint());
    space(true);
    ASSERT_EQ(view()->currentTool(), toolHand);

    // Another program's window takes the keyboard.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(other), 0);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(other)).data;
    const xcb_window_t win = xcb_generate_id(other);
    xcb_create_window(other, XCB_COPY_FROM_PARENT, win, screen->root, 0, 0, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(other, win);
    free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
    xcb_set_input_focus(other, XCB_INPUT_FOCUS_POINTER_ROOT, win, XCB_CURRENT_TIME);
    xcb_flush(other);
    EXPECT_TRUE(QTest::qWaitFor([] { return QGuiApplication::focusWindow() == nullptr; }, 5000));
    EXPECT_EQ(view()->currentTool(), toolCropRectangle);
    xcb_destroy_window(other, win);
    xcb_disconnect(other);
}

}  // namespace
