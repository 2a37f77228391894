// The Crop dialog opened from its tool-bar action in the real main window,
// working with the view's crop tool.

#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

#include "core/presets/preset_item.h"
#include "editor/support/main_window_fixture.h"
#include "ui/view/c_quad.h"
#include "ui/operations/geometry/crop_dlg.h"
#include "ui/widgets/edit_validator_int.h"
#include "ui/view/gl_scene.h"
#include "ui/presets/q_preset_menu.h"
#include "ui/view/tools/tool_crop.h"

namespace {

// Fixture that opens a photograph, clicks the Crop action and keeps a pointer to the view's crop
// tool, which the helpers drive and read.
class CropDialog : public MainWindowTest {
protected:
    // The dialog over a w x h photograph, opened as a click on its button.
    cropDlg* open(int w = 1000, int h = 800) {
        window->openImage(jpeg("crop.jpg", w, h), vov::ui::common_types::WB_DEFAULT);
        operationAction("Crop")->trigger();
        auto* dlg = qobject_cast<cropDlg*>(window->operationDialog());
        // The tool pointer is read again on every open, because a test may open the dialog several
        // times over fresh images.
        tool = window->view()->getCropTool();
        return dlg;
    }
    // A drag with the crop tool from one image point to another.
    void drag(QPoint from, QPoint to) {
        // A drag: the press point and cursor are set at the start, two moves with the left button
        // held go through mouseSelectQuard, and the cursor is set at the end.
        tool->setClickPoint(from);
        tool->setSelectedQuadCursor(from.x(), from.y(), true);
        for (QPoint p : {from, to}) {
            // The event's own positions are zero; the image point travels as the separate
            // argument.
            QMouseEvent move(QEvent::MouseMove, QPointF(0, 0), QPointF(0, 0), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            tool->mouseSelectQuard(&move, p);
        }
        tool->setSelectedQuadCursor(to.x(), to.y(), true);
    }
    QRect selection() const {
        const cQuad* q = tool->getSelectedQuad();
        return {q->x(), q->y(), q->width(), q->height()};
    }
    static void choose(QComboBox* list, int index) {
        list->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, so the signal is emitted by hand, as a
        // user's choice would emit it.
        emit list->activated(index);
    }
    static bool okEnabled(cropDlg* dlg) {
        // checkButtons refreshes OK, so the button is read only after it runs.
        dlg->checkButtons();
        return dlg->findChild<QPushButton*>("okButton")->isEnabled();
    }

    toolCrop* tool = nullptr;
};

TEST_F(CropDialog, OpensEmptyAndADragFillsTheEditsAndTheirLimits) {
    cropDlg* dlg = open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(window->view()->currentTool(), toolCropRectangle);
    EXPECT_EQ(dlg->widthEdit()->text(), "0");
    EXPECT_EQ(dlg->heightEdit()->text(), "0");
    EXPECT_FALSE(dlg->getComboAspect()->isEnabled());
    EXPECT_FALSE(okEnabled(dlg));

    drag({50, 40}, {350, 240});
    EXPECT_EQ(selection(), QRect(50, 40, 300, 200));
    EXPECT_EQ(dlg->widthEdit()->text(), "300");
    EXPECT_EQ(dlg->widthEdit()->minimum(), 1);
    // The limits come from the position: width up to 1000 − 50 = 950, and height up to 800 − 40 =
    // 760.
    EXPECT_EQ(dlg->widthEdit()->maximum(), 950);
    EXPECT_EQ(dlg->heightEdit()->text(), "200");
    EXPECT_EQ(dlg->heightEdit()->maximum(), 760);
    EXPECT_TRUE(okEnabled(dlg));

    // Typing in Free Select resizes the selection.
    dlg->widthEdit()->setText("120");
    EXPECT_EQ(selection(), QRect(50, 40, 120, 200));
    // Only the right edge moves; the left edge stays at 50.
    EXPECT_EQ(dlg->right(), dlg->left() + 120);
    EXPECT_EQ(dlg->left(), 50);
}

TEST_F(CropDialog, FixedSizeTakesTheEditsAndAspectRatioTurnsTheSelection) {
    cropDlg* dlg = open();
    drag({50, 40}, {350, 240});
    dlg->widthEdit()->setText("200");
    dlg->heightEdit()->setText("100");
    choose(dlg->getComboType(), cropDlg::MODE_FIXED_SIZE);
    // The fixed size comes from the two edits, and later edits keep updating it.
    EXPECT_TRUE(tool->isCropFixedSize());
    EXPECT_EQ(tool->cropFixedSize(), QSize(200, 100));
    dlg->widthEdit()->setText("150");
    EXPECT_EQ(tool->cropFixedSize(), QSize(150, 100));

    choose(dlg->getComboType(), cropDlg::MODE_ASPECT_RATIO);
    EXPECT_FALSE(dlg->widthEdit()->isEnabled());
    EXPECT_FALSE(dlg->heightEdit()->isEnabled());
    EXPECT_TRUE(dlg->getComboAspect()->isEnabled());
    EXPECT_FALSE(tool->isCropFixedSize());
    EXPECT_TRUE(tool->isAspectRatio());
    // Switching to a ratio reshapes the current selection to 3:2; choosing 2:3 then swaps its
    // width and height, and the edits follow.
    const QRect wide = selection();
    EXPECT_EQ(wide.width() * 2, wide.height() * 3) << "3:2";
    choose(dlg->getComboAspect(), 1);  // 2:3
    EXPECT_EQ(selection().size(), wide.size().transposed());
    EXPECT_EQ(dlg->widthEdit()->text().toInt(), wide.height()) << "the edits follow";
}

TEST_F(CropDialog, ASelectionWithoutAreaKeepsOkDisabled) {
    cropDlg* dlg = open();
    // A horizontal drag leaves the selection with zero height.
    drag({50, 40}, {350, 40});
    EXPECT_EQ(selection().height(), 0);
    dlg->heightEdit()->setInt(5);  // valid edits, yet no area
    dlg->heightEdit()->setInt(0);
    dlg->heightEdit()->setText("5");
    // The edits are made valid by typing, then the quad's height is forced back to 0 directly, so
    // the ranges pass while the selection still has no area.
    tool->getSelectedQuad()->setHeight(0);
    EXPECT_TRUE(dlg->checkRanges());
    EXPECT_FALSE(okEnabled(dlg));
}

TEST_F(CropDialog, PresetsStoreAndRestoreTheRectangleModeAndRatio) {
    cropDlg* dlg = open();
    drag({50, 40}, {350, 240});
    _preset_item stored(vov::ui::common_types::_operation_type::OT_CROP);
    dlg->createPreset(stored);
    const auto params = stored.get_params();
    EXPECT_EQ(params.get_int("left"), 50);
    // Right and bottom are stored as coordinates, not sizes: bottom 240 is 40 + 200.
    EXPECT_EQ(params.get_int("bottom"), 240);
    EXPECT_EQ(params.get_int("mode"), 0);

    // Applied while another selection shows: the preset's own rectangle.
    auto changed = params;
    changed.set_int("left", 600);
    changed.set_int("top", 500);
    changed.set_int("right", 700);
    changed.set_int("bottom", 550);
    changed.set_int("mode", cropDlg::MODE_ASPECT_RATIO);
    changed.set_int("aspect_ratio", 14);
    _preset_item preset(stored);
    preset.set_params(changed);
    dlg->applyPreset(preset);
    EXPECT_EQ(dlg->getComboAspect()->currentText(), "7:5");
    EXPECT_EQ(dlg->getComboType()->currentIndex(), cropDlg::MODE_ASPECT_RATIO);
    EXPECT_EQ(selection().topLeft(), QPoint(600, 500));
    // The width is the preset's right minus left, 700 − 600 = 100, and it replaces the dragged
    // rectangle.
    EXPECT_EQ(selection().width(), 100);

    dlg->defaultPreset();
    EXPECT_EQ(dlg->getComboType()->currentIndex(), cropDlg::MODE_FREE);
    EXPECT_FALSE(tool->isAspectRatio());
    // The default goes back to free selection without a ratio, and OK is off afterwards.
    EXPECT_FALSE(okEnabled(dlg));
}

// The space bar held gives the view its scrolling hand for a moment, also
// while a preset's name is typed; neither it nor a preset added takes the
// rectangle away from the dialog.
TEST_F(CropDialog, TheTemporaryHandAndAnAddedPresetKeepTheRectangleAndOk) {
    cropDlg* dlg = open();
    recordingModalRunner prompt;
    // The runner answers the preset-name prompt when it is shown: it types a name and presses the
    // prompt's OK.
    prompt.on_shown = [](QDialog& named, QObject&) {
        QTest::keyClicks(named.findChild<QLineEdit*>("lineEdit"), "My crop");
        named.findChild<QPushButton*>("pushButtonOk")->click();
    };
    dlg->presetMenu()->setModalRunner(prompt);
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"the space bar over the view",
         [this] {
             // While the space bar is held, the view shows the hand tool.
             QTest::keyPress(window->view(), Qt::Key_Space);
             EXPECT_EQ(window->view()->currentTool(), toolHand);
             QTest::keyRelease(window->view(), Qt::Key_Space);
         }},
        {"a preset added", [dlg] { dlg->presetMenu()->addAction()->trigger(); }},
    };
    // The action count taken before the cases shows later that exactly one preset was added.
    const auto listed = dlg->presetMenu()->actions().size();
    drag({50, 40}, {350, 240});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        // After each action the crop tool is back, the dragged rectangle is unchanged and OK is
        // still on.
        EXPECT_EQ(window->view()->currentTool(), toolCropRectangle);
        EXPECT_EQ(selection(), QRect(50, 40, 300, 200));
        EXPECT_TRUE(okEnabled(dlg));
    }
    // Only the added preset asked for a name.
    EXPECT_EQ(prompt.calls, 1);
    EXPECT_EQ(dlg->presetMenu()->actions().size(), listed + 1) << "the preset was added";
}

TEST_F(CropDialog, OkCropsAsOneUndoStepAndLeavesTheToolFree) {
    struct Case {
        const char* name;
        bool ok;
    };
    // Each case opens a fresh 640 x 480 photograph and dialog, and closes the image at the end.
    for (const Case c : {Case{"OK", true}, Case{"Cancel", false}}) {
        SCOPED_TRACE(c.name);
        cropDlg* dlg = open(640, 480);
        drag({10, 20}, {110, 70});
        // Fixed-size mode is on before either button is pressed, and both paths are checked to
        // clear it.
        choose(dlg->getComboType(), cropDlg::MODE_FIXED_SIZE);
        if (c.ok) {
            ASSERT_TRUE(okEnabled(dlg));
            QTest::mouseClick(dlg->findChild<QPushButton*>("okButton"), Qt::LeftButton);
        } else {
            QTest::mouseClick(dlg->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
        }
        EXPECT_EQ(window->operationDialog(), nullptr);
        EXPECT_TRUE(tool->getSelectedQuad()->isEmpty());
        EXPECT_FALSE(tool->isCropFixedSize());
        EXPECT_FALSE(tool->isAspectRatio());
        const auto* image = state()->get_internal_image();
        // OK crops to the dragged 100 x 50 rectangle; Cancel leaves the photograph whole.
        EXPECT_EQ(image->get_width(), c.ok ? 100 : 640);
        EXPECT_EQ(image->get_height(), c.ok ? 50 : 480);
        // Opening the photograph is one undo entry; only OK adds a second.
        EXPECT_EQ(window->undoManager()->get_undo_count(), c.ok ? 2u : 1u);
        if (c.ok) {
            // The recipe lists left, top, right and bottom, then the size before cropping.
            EXPECT_EQ(window->undoManager()->get_operation_recipe(0), "Crop(10, 20, 110, 70, 640, 480)");
        }
        window->closeImage();
    }
}

}  // namespace
