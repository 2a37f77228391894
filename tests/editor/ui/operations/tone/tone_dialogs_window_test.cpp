// The Brightness/Contrast and Shadow/Highlight dialogs in the real main
// window: each opens from its tool-bar button, previews, commits one undo
// step and closes. (gl/tone_dialog_screenshot_test.cpp pictures them.)

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "editor/support/main_window_fixture.h"
#include "ui/operations/tone/brightness_contrast_dlg.h"
#include "ui/widgets/edit_validator_double.h"
#include "ui/operations/tone/shadow_highlight_dlg.h"

namespace {

using status = operationBaseDlg::preview_status;

// One row per dialog: action is the text of the tool-bar button's default action, dialogClass is
// the Qt class name the opened dialog must report, field is the object name of the edit that gets
// typed into, value is the text typed there, and recipe is the history line expected after OK.
struct DialogCase {
    const char* action;
    const char* dialogClass;
    const char* field;
    const char* value;
    const char* recipe;
    const char* picture;
    // Whether OK is enabled before anything is changed.
    bool okAtFirst;
};

// The cases run in this order on one window. Each case starts from the image the previous case
// committed, so the loop reads the undo count, history and pixels again on every pass.
const DialogCase kDialogs[] = {
    {"Brightness/Contrast", "brightnessContrastDlg", "brightnessEdit", "1",
     "Brightness(1.000EV)/Contrast(1.000)/Local Contrast(1.000, 2.500%, 1)", "brightness_contrast_dialog.png", false},
    {"Shadow/Highlight", "shadowHighlightDlg", "shadowEdit", "1.5",
     "Shadow Highlight(-2.000EV, 1.000, 1.500, 2.500%, 1)", "shadow_highlight_dialog.png", true},
};

class ToneDialogsInTheWindow : public MainWindowTest {
protected:
    void openPhoto() { window->openImage(jpeg("photo.jpg", 64, 48), vov::ui::common_types::WB_DEFAULT); }
    // Matches on the default action's text, not on an object name. It returns null when no button
    // matches, and openByButton turns that into a failure.
    QToolButton* toolButton(const QString& text) const {
        for (QToolButton* b : window->operationsToolBar()->findChildren<QToolButton*>())
            if (b->defaultAction() && b->defaultAction()->text() == text) return b;
        return nullptr;
    }
    // Opens the dialog with a click on its tool-bar button.
    operationBaseDlg* openByButton(const DialogCase& c) {
        QToolButton* button = toolButton(c.action);
        EXPECT_NE(button, nullptr) << c.action;
        // Returns null so that the caller's ASSERT stops the case instead of clicking on a null
        // button.
        if (!button) return nullptr;
        EXPECT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        // The window keeps the dialog it opened. The class-name check through metaObject tells the
        // two dialogs apart even though both come back as operationBaseDlg.
        operationBaseDlg* dlg = window->operationDialog();
        EXPECT_NE(dlg, nullptr) << "no dialog";
        if (dlg) {
            EXPECT_STREQ(dlg->metaObject()->className(), c.dialogClass);
        }
        return dlg;
    }
    // Select all, then Backspace, then key clicks: the field is emptied and filled through key
    // events, so the validator and the dialog's edit handlers react as they would to a user.
    static void type(editValidatorDouble* field, const QString& text) {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
};

TEST_F(ToneDialogsInTheWindow, EachOpensFromItsButtonPreviewsCommitsOneStepAndCloses) {
    openPhoto();
    for (const DialogCase& c : kDialogs) {
        SCOPED_TRACE(c.action);
        // The undo count, history, B0 and the whole b channel are saved before the dialog opens.
        // For the 64×48 photo the copy is 3072 floats, taken so the check after OK can prove the
        // pixels changed.
        const std::size_t steps = window->undoManager()->get_undo_count();
        const QStringList history = window->getCurrentHistory();
        _historic_image* before = state();
        const auto* opened = _historic_image::get_internal_image(before);
        const float opened_B0 = opened->get_B0();
        const std::vector<float> openedB(opened->channelb().data(),
                                         opened->channelb().data() + std::size_t(opened->get_width()) * opened->get_height());
        operationBaseDlg* dlg = openByButton(c);
        ASSERT_NE(dlg, nullptr);
        ASSERT_TRUE(dlg->isVisible());
        auto* ok = dlg->findChild<QPushButton*>("okButton");
        QTest::qWait(150);  // the button timer
        // Brightness/Contrast keeps OK disabled until something changes, while Shadow/Highlight
        // enables it at once.
        EXPECT_EQ(ok->isEnabled(), c.okAtFirst);

        type(dlg->findChild<editValidatorDouble*>(c.field), c.value);
        // The preview box renders into the window: the shown image is no longer the saved state,
        // yet the undo count must not move.
        QTest::mouseClick(dlg->findChild<QCheckBox*>("previewButton"), Qt::LeftButton);
        EXPECT_EQ(dlg->getPreviewStatus(), status::PREVIEW_RESULT);
        EXPECT_NE(window->getCurrentImage(), before) << "the view shows no preview";
        EXPECT_EQ(window->undoManager()->get_undo_count(), steps) << "a preview is no step";
        QTest::qWait(150);
        // ASSERT, because a click on a disabled OK does nothing and the checks that follow would
        // fail in confusing ways.
        ASSERT_TRUE(ok->isEnabled());

        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_EQ(window->operationDialog(), nullptr);
        // gtest evaluates the streamed message only on failure, so front() is called only when the
        // list is non-empty.
        EXPECT_TRUE(prompts.messages.empty()) << prompts.messages.front().text.toStdString();
        EXPECT_EQ(window->undoManager()->get_undo_count(), steps + 1);
        // QStringList(history) appends to a copy, so the expected history is the old one plus
        // exactly one recipe line.
        EXPECT_EQ(window->getCurrentHistory(), QStringList(history) << c.recipe);
        const auto* edited = _historic_image::get_internal_image(state());
        ASSERT_NE(edited, nullptr);
        // (b is relative to B0: a pure exposure shift changes B0 only.)
        EXPECT_TRUE(edited->get_B0() != opened_B0 ||
                    std::memcmp(openedB.data(), edited->channelb().data(), openedB.size() * sizeof(float)) != 0)
            << "the image stayed";
    }
}

}  // namespace
