// The main window hosting operation dialogs: stand-in dialogs (made by an
// installed dialog factory) ask for previews and results the way the real
// ones do, and the tests watch the document, the history, the view's tool,
// the window's actions and the display exposure.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>
#include <QToolBar>
#include <QTest>
#include <QToolButton>

#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "core/facade/doraravovoz.h"
#include "core/merge/merge_hdr_operation.h"
#include "core/batch/batch_recipe_service.h"
#include "core/recipes/recipe.h"
#include "editor/support/main_window_fixture.h"
#include "editor/support/merge_brackets.h"
#include "editor/support/oversize_recipe.h"
#include "ui/status_bar/display_exposure.h"
#include "ui/view/gl_scene.h"
#include "ui/operations/operation_dialog_factory.h"
#include "ui/status_bar/q_push_button_status_bar.h"
#include "ui/view/tools/tool_crop.h"
#include "ui/view/tools/tool_noise.h"
#include "ui/status_bar/u_status_bar.h"
#include "ui/services/url_opener.h"
#include <QShortcut>
#include <QUrl>
#include "ui/history/undo_redo_dlg.h"
#include "ui/history/undo_redo_menu.h"

namespace {

using e_type = _operation_ui::e_operation_type;
using status = operationBaseDlg::preview_status;
using vov::configuration::_config_params;

using vov_test::brightness;

// A dialog that asks for what the test tells it to, as a real dialog's
// buttons would. It records what the window does to it.
class standInDialog : public operationBaseDlg {
    Q_OBJECT
public:
    // Keeps op as the one operation that both the preview signal and _get_operations hand to the
    // window, whatever type the dialog was opened as.
    standInDialog(QWidget* parent, e_type type, _operation_ui op)
        : operationBaseDlg(parent, type), m_op(std::move(op)) {
        resize(200, 120);
    }
    // The signal name is qualified with the base class because the no-argument slot
    // operationPreview declared below hides the inherited name inside this class.
    void preview(status s) { emit operationBaseDlg::operationPreview(m_op, s); }
    // Always asks for the pipette to be turned on; the tests turn it off through the window
    // instead.
    void askPipette(enumToolType tool) { emit setCurrentPipetteTool(tool, true); }
    // Emits the same signal a dialog's own brightness control sends; the cancel test expects the
    // status bar's exposure to follow it.
    void changeExposure(float ev) { emit changeDisplayBrightness(ev); }
    // Records every click in arrival order, so the pipette test can compare the whole list and
    // show that points outside the image never reach the dialog.
    void clickedPipette(const QPoint& p) override { clicks.push_back(p); }
    // Counts how often the window releases this dialog's pipette, for example when the bright
    // point is chosen.
    void uncheckPipette() override { ++unchecked; }

    std::vector<QPoint> clicks;
    int unchecked = 0;
    // Stays null until the window hands over its crop tool through setToolCrop; the crop case
    // compares it with the view's own tool.
    toolCrop* cropTool = nullptr;
    // Counts calls of the no-argument operationPreview slot, which the noise tool's signal is
    // expected to reach when a square is dropped.
    int noiseRequests = 0;
    // Counts setup calls; the manual white-balance paths expect exactly one each time the dialog
    // is hosted.
    int setups = 0;

public slots:
    // Named as the crop, noise and manual white-balance dialogs name them.
    void setToolCrop(toolCrop* tool) { cropTool = tool; }
    // Shares its name with the base class signal but takes no arguments, so it is a separate
    // member; only the noise tool's request is expected to land here.
    void operationPreview() { ++noiseRequests; }
    void setup() { ++setups; }

protected:
    // Returns the operation fixed at construction, so an OK commits exactly what the test chose
    // and nothing the window computes.
    _operation_ui _get_operations() override { return m_op; }

private:
    _operation_ui m_op;
};

// Makes stand-ins for every operation, asking for +1 EV as an operation of
// the dialog's type.
struct standInFactory : operationDialogFactory {
    // A QPointer reads null once the dialog is deleted, for example with the window that parents
    // it. It is mutable because create is const.
    mutable QPointer<standInDialog> last;
    // Counts every create call. Tests use it to show that a blocked trigger opened nothing (it
    // stays at 1) and that rotations open no dialog (it stays at 0).
    mutable int made = 0;
    // Builds a +1 EV brightness operation tagged with the requested type, so any action's dialog
    // previews and commits a brightening. Only the manual white balance gets a different
    // operation.
    operationBaseDlg* create(e_operation_type type, QWidget* parent) const override {
        ++made;
        _operation_ui op(brightness(1.f).get_operation_list(), type);
        // Gives the committed step the history text "Brightness(1)" that several tests compare
        // against.
        op.setRecipe("Brightness(1)");
        if (type == e_operation_type::OT_WHITE_BALANCE_MANUAL) {
            // The manual balance names the white the user picked.
            _config_params white;
            white.set_float("wb.srce", 0.05f);
            white.set_float("wb.srcf", 0.03f);
            op = _operation_ui(_operation_lib("wb", white), type);
        }
        // The dialog is made a child of the given parent, so Qt deletes it along with the window;
        // the quit test relies on that when it sees the pointer go null.
        last = new standInDialog(parent, type, op);
        return last;
    }
};

// The names window, dialogs, modal, prompts, files, dir and state() used below are not declared in
// this class, so they come from the MainWindowWithDialogs base, instantiated with this factory.
class MainWindowDialogs : public MainWindowWithDialogs<standInFactory> {
protected:
    // The window is destroyed first, so any hosted dialog goes with it before the base fixture
    // tears down.
    void TearDown() override {
        window.reset();
        // The image converter is a single shared instance whose highlight the tests move (to 2, -1
        // and 20). Zeroing it keeps a leftover exposure from changing the pixels a later test
        // reads.
        _doraravovoz::instance()->getImageConverter()->set_highlight(0.f);
        MainWindowWithDialogs::TearDown();
    }
    // The default 64 x 48 size matters: the pipette and rotation tests rely on those bounds, for
    // example a click at x = 64 falling just outside.
    void openPhoto(int w = 64, int h = 48) {
        window->openImage(jpeg("photo.jpg", w, h), vov::ui::common_types::WB_DEFAULT);
    }
    // Opens the operation's dialog through its action, as a click does.
    // A merge of a JPEG bracket in the temporary folder into a document
    // named "bracket".
    mergeHDROperation bracketMerge(int mapping, int wb = 0) {
        // mapping 0 merges without a dynamic-range step and 1 adds "Dynamic Range Mapping Fast"
        // (see kMappingCases). A wb of 2 is what the manual white-balance tests pass to get the
        // balance dialog.
        mergeHDROperation op;
        op.m_files = vov_test::write_jpeg_bracket(dir.path().toStdString());
        op.m_dynamic_range = mapping;
        op.m_wb_type = wb;
        op.m_custom_file_name = "bracket";
        op._convert_params();
        return op;
    }
    // The dialog, the document as it was before the preview, and the image the view shows once the
    // preview has run.
    struct shownPreview {
        standInDialog* dialog;
        _historic_image* document;
        _historic_image* preview;
    };
    // The photograph open, with a Brightness/Contrast dialog showing its
    // preview.
    shownPreview openPreview() {
        openPhoto();
        // Read before the dialog opens, so document is the opened photo rather than the preview.
        _historic_image* document = state();
        standInDialog* dlg = openDialog("Brightness/Contrast");
        // A BUSY request makes the window compute the preview. Only after that does
        // getCurrentImage return the preview image, which is why it is read last.
        dlg->preview(status::PREVIEW_BUSY);
        return {dlg, document, window->getCurrentImage()};
    }
    // Uses EXPECT rather than ASSERT because gtest's fatal assertions only work in functions
    // returning void. If the trigger opened nothing, dialogs.last is still the earlier dialog or
    // null.
    standInDialog* openDialog(const QString& action) {
        QAction* a = operationAction(action);
        EXPECT_NE(a, nullptr) << action.toStdString();
        if (!a) return nullptr;
        a->trigger();
        return dialogs.last;
    }

    // The RGB32 rendering the view shows for a state. This is what display brightness and the
    // monitor profile change, while the internal image stays the same.
    const _bitmap_image_rgb32* display(_historic_image* s) const { return _historic_image::get_rgb_image(s); }
    QRgb pixel(_historic_image* s, int x = 10, int y = 10) const {
        // Reads a pixel at index y * width + x; the default (10, 10) on a 64-wide photo is element
        // 650. Tests compare only green, or red against blue, so the order of the red and blue
        // bytes does not matter to them.
        return reinterpret_cast<const QRgb*>(display(s)->rgba())[y * display(s)->width() + x];
    }
};

// The followers are the file actions plus every operation action; all are expected disabled while
// a dialog is hosted and enabled again after it closes.
TEST_F(MainWindowDialogs, HostingDisablesTheWindowUntilTheDialogCloses) {
    openPhoto();
    std::vector<QAction*> followers = {window->actionSave(), window->actionSaveAs(), window->actionClose(),
                                       window->actionOpen()};
    for (QAction* a : window->operationActionList()) followers.push_back(a);

    standInDialog* dlg = openDialog("Brightness/Contrast");
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(window->operationDialog(), dlg);
    for (QAction* a : followers) EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();

    // A second operation while one is up opens nothing.
    operationAction("Tint")->setEnabled(true);
    operationAction("Tint")->trigger();
    EXPECT_EQ(dialogs.made, 1);

    dlg->close();
    EXPECT_EQ(window->operationDialog(), nullptr);
    for (QAction* a : followers) EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
}

TEST_F(MainWindowDialogs, EscapeCancelsEnterCommitsAndEitherGivesTheWindowBack) {
    openPhoto();
    standInDialog* dlg = openDialog("Brightness/Contrast");
    ASSERT_NE(dlg, nullptr);
    // Escape cancels: the undo count stays at 1, the single state of the opened photo.
    QTest::keyClick(dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(window->undoManager()->get_undo_count(), 1u);
    EXPECT_TRUE(window->actionSave()->isEnabled());

    dlg = openDialog("Brightness/Contrast");
    ASSERT_NE(dlg, nullptr);
    // accept commits the +1 EV step, giving two states, and hands the save and open actions back.
    dlg->accept();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(window->undoManager()->get_undo_count(), 2u);
    EXPECT_TRUE(window->actionSave()->isEnabled());
    EXPECT_TRUE(window->actionOpen()->isEnabled());
}

TEST_F(MainWindowDialogs, QuittingOrClosingTheWindowWithADialogUpTakesTheDialogAlong) {
    openPhoto();
    QPointer<standInDialog> dlg = openDialog("Brightness/Contrast");
    dlg->preview(status::PREVIEW_BUSY);
    // Closing the window with a busy preview still succeeds, hides the dialog and leaves no
    // current document.
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(window->undoManager()->get_current(), nullptr);

    // A window going away with its dialog still up.
    openPhoto();
    dlg = openDialog("Tint");
    dlg->preview(status::PREVIEW_BUSY);
    // Destroying the window deletes its child dialog, which the QPointer shows by turning null.
    window.reset();
    EXPECT_TRUE(dlg.isNull());
}

TEST_F(MainWindowDialogs, PreviewThenOkCommitsThePreviewWithoutRecomputing) {
    openPhoto();
    _historic_image* opened = state();
    const QRgb before = pixel(opened);
    standInDialog* dlg = openDialog("Brightness/Contrast");
    ASSERT_NE(dlg, nullptr);

    // modal.calls rises whenever the window runs work. The counts before and after each phase show
    // where computation happened.
    const int started = modal.calls;
    dlg->preview(status::PREVIEW_BUSY);
    // A BUSY request is expected to end with the dialog reporting RESULT once the preview exists.
    EXPECT_EQ(dlg->getPreviewStatus(), status::PREVIEW_RESULT);
    _historic_image* preview = window->getCurrentImage();
    // The preview is a new state that the view shows, while the original image remains the opened
    // one.
    ASSERT_NE(preview, opened);
    EXPECT_GT(qGreen(pixel(preview)), qGreen(before));
    EXPECT_EQ(window->getOriginalImage(), opened);

    // Showing the source, then the result again, computes nothing.
    dlg->preview(status::PREVIEW_SOURCE);
    dlg->preview(status::PREVIEW_RESULT);
    // Taken after the source and result toggles, so the comparison after OK covers the OK alone.
    const int afterPreview = modal.calls;
    EXPECT_GT(afterPreview, started);

    dlg->on_okButton_clicked();
    EXPECT_EQ(modal.calls, afterPreview) << "OK after a preview ran the operation again";
    // Pointer equality shows the committed state is the preview object itself, not a recomputed
    // copy.
    EXPECT_EQ(state(), preview);
    EXPECT_TRUE(window->isModified());
    // After a commit the view falls back to the hand tool.
    EXPECT_EQ(window->view()->currentTool(), toolHand);
    EXPECT_TRUE(window->actionSave()->isEnabled());
    EXPECT_EQ(window->getCurrentHistory(), QStringList({"Brightness(1)"}));
}

// With no preview to reuse, OK must run the operation: the calls rise, green brightens and a
// second state appears.
TEST_F(MainWindowDialogs, OkWithoutAPreviewComputesFirst) {
    openPhoto();
    const QRgb before = pixel(state());
    standInDialog* dlg = openDialog("Brightness/Contrast");
    const int started = modal.calls;
    dlg->on_okButton_clicked();
    EXPECT_GT(modal.calls, started);
    EXPECT_GT(qGreen(pixel(state())), qGreen(before));
    EXPECT_EQ(window->undoManager()->get_undo_count(), 2u);
}

TEST_F(MainWindowDialogs, CancelRestoresTheViewAndTheDisplayExposure) {
    openPhoto();
    _historic_image* opened = state();
    const QRgb before = pixel(opened);
    standInDialog* dlg = openDialog("Brightness/Contrast");
    dlg->preview(status::PREVIEW_BUSY);
    // The dialog's own brightness control moves the status bar's exposure,
    // which the window then applies.
    dlg->changeExposure(2.f);
    EXPECT_FLOAT_EQ(window->uStatusBar()->getExposureValue(), 2.f);
    // The test applies the status bar's value itself, as the window would on the bar's change, and
    // then checks the shared converter's highlight.
    window->displayBrightnessChanged(window->uStatusBar()->getExposureValue());
    EXPECT_FLOAT_EQ(_doraravovoz::instance()->getImageConverter()->get_highlight(), 2.f);
    // The highlight changes the rendering of the opened document too, while the shown preview
    // keeps the photo's width of 64.
    EXPECT_NE(pixel(opened), before);
    EXPECT_EQ(display(window->getCurrentImage())->width(), 64);

    // Closing cancels: the highlight and status bar return to 0, the pixel returns to its old
    // value, and the view shows the opened document with one state and no modification.
    dlg->close();
    EXPECT_FLOAT_EQ(_doraravovoz::instance()->getImageConverter()->get_highlight(), 0.f);
    EXPECT_FLOAT_EQ(window->uStatusBar()->getExposureValue(), 0.f);
    EXPECT_EQ(pixel(opened), before);
    EXPECT_EQ(window->getCurrentImage(), opened);
    EXPECT_EQ(window->undoManager()->get_undo_count(), 1u);
    EXPECT_FALSE(window->isModified());
}

TEST_F(MainWindowDialogs, DisplayBrightnessRendersTheDocumentAndTheShownPreview) {
    const auto [dlg, opened, preview] = openPreview();
    const QRgb docBefore = pixel(opened), previewBefore = pixel(preview);

    int updates = 0;
    // Counts updateImages emissions; one brightness change should redraw both images with a single
    // signal.
    QObject::connect(window.get(), &MainWindow::updateImages, [&] { ++updates; });
    window->displayBrightnessChanged(-1.f);
    EXPECT_LT(qGreen(pixel(opened)), qGreen(docBefore));
    EXPECT_LT(qGreen(pixel(preview)), qGreen(previewBefore));
    EXPECT_EQ(updates, 1);

    // The same value again starts nothing; values beyond the range are held.
    const int calls = modal.calls;
    // Repeating -1 starts no work. Then 80 is held at 20, the upper end of the range, and NaN
    // falls back to 0.
    window->displayBrightnessChanged(-1.f);
    EXPECT_EQ(modal.calls, calls);
    window->displayBrightnessChanged(80.f);
    EXPECT_FLOAT_EQ(_doraravovoz::instance()->getImageConverter()->get_highlight(), 20.f);
    window->displayBrightnessChanged(std::nanf(""));
    EXPECT_FLOAT_EQ(_doraravovoz::instance()->getImageConverter()->get_highlight(), 0.f);
}

TEST_F(MainWindowDialogs, ANewMonitorProfileRendersTheDocumentAndTheShownPreview) {
    const QString wide = vov_test::kColordAdobeRGB;
    // The test is skipped where the wide-gamut profile file is absent, since the rendering cannot
    // change without it.
    if (!QFileInfo::exists(wide)) GTEST_SKIP() << wide.toStdString() << " is not installed";
    const auto [dlg, opened, preview] = openPreview();
    const QRgb docBefore = pixel(opened), previewBefore = pixel(preview);

    // The profile path is stored in the settings before colorspaceChanged, which re-renders both
    // the preview and the document.
    QSettings().setValue("Settings/ICC Profile", wide);
    window->colorspaceChanged();
    EXPECT_NE(pixel(preview), previewBefore);
    // The document too, so that it is right again after a Cancel.
    EXPECT_NE(pixel(opened), docBefore);
    dlg->close();
    // The key is removed before the second colorspaceChanged, so the re-render uses the default
    // again and the original pixel comes back.
    QSettings().remove("Settings/ICC Profile");
    window->colorspaceChanged();
    EXPECT_EQ(pixel(opened), docBefore);
}

TEST_F(MainWindowDialogs, ToolsOfCropFreeRotateAndNoiseDialogs) {
    // A 400 x 300 photo gives the geometry and noise tools room to work.
    openPhoto(400, 300);
    struct Case {
        const char* action;
        enumToolType tool;
    };
    // Each action maps to the tool the view should take up. Sharpness stands for an ordinary
    // dialog that leaves the hand tool.
    const Case kCases[] = {{"Crop", toolCropRectangle},
                           {"Free Rotate", toolFreeRotateLine},
                           {"Noise Elimination", toolNoiseSquare},
                           {"Sharpness", toolHand}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.action);
        // Halving the scale first lets the noise case show that the dialog resets it to 1.
        if (std::string(c.action) == "Noise Elimination") window->view()->setScale(0.5f);
        standInDialog* dlg = openDialog(c.action);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(window->currentTool(), c.tool);
        EXPECT_EQ(window->view()->currentTool(), c.tool);
        if (c.tool == toolCropRectangle) { EXPECT_EQ(dlg->cropTool, window->view()->getCropTool()); }
        if (c.tool == toolNoiseSquare) {
            // Noise is judged at actual pixels, and a dropped square asks the
            // dialog for a new preview.
            EXPECT_FLOAT_EQ(window->view()->getScale(), 1.f);
            emit window->view()->getNoiseTool()->operationPreview();
            EXPECT_EQ(dlg->noiseRequests, 1);
        }
        // The geometry tools take the display brightness controls away.
        EXPECT_EQ(window->uStatusBar()->brightPointButton()->isEnabled(), c.tool == toolHand);
        dlg->close();
        EXPECT_EQ(window->currentTool(), toolHand);
        EXPECT_TRUE(window->uStatusBar()->brightPointButton()->isEnabled());
    }
}

TEST_F(MainWindowDialogs, ANoisePreviewCoversOnlyItsSquareAndOkComputesTheWholeImage) {
    openPhoto(400, 300);
    standInDialog* dlg = openDialog("Noise Elimination");
    ASSERT_NE(dlg, nullptr);
    dlg->preview(status::PREVIEW_BUSY);
    EXPECT_EQ(dlg->getPreviewStatus(), status::PREVIEW_RESULT);
    toolNoise* noise = window->view()->getNoiseTool();
    // A noise preview lives in the noise tool's square, not in a new document state.
    EXPECT_TRUE(noise->isPreviewVisible());
    // The view keeps the document.
    EXPECT_EQ(window->getCurrentImage(), state());

    dlg->on_okButton_clicked();
    // The committed image keeps the full 400 x 300 size, showing that OK ran over the whole
    // picture rather than the square.
    const auto* image = _historic_image::get_internal_image(state());
    EXPECT_EQ(image->get_width(), 400);
    EXPECT_EQ(image->get_height(), 300);
    EXPECT_EQ(window->undoManager()->get_undo_count(), 2u);
}

TEST_F(MainWindowDialogs, PipettesAndTheBrightPoint) {
    openPhoto();
    standInDialog* dlg = openDialog("White Balance");
    dlg->askPipette(toolDialogPipette3);
    EXPECT_EQ(window->view()->currentTool(), toolDialogPipette3);

    // Clicks inside the image reach the dialog; outside they are ignored.
    for (QPoint p : {QPoint(5, 6), QPoint(-1, 0), QPoint(64, 0), QPoint(0, 48), QPoint(63, 47)})
        window->clickLeftMouse(p);
    EXPECT_EQ(dlg->clicks, std::vector<QPoint>({QPoint(5, 6), QPoint(63, 47)}));

    // Choosing the bright point releases the dialog's own pipette; the
    // toggle works for such a dialog.
    window->setCurrentPipetteTool(toolBrightPointPipette, true);
    EXPECT_EQ(dlg->unchecked, 1);
    window->setCurrentPipetteTool(toolBrightPointPipette, false);
    EXPECT_EQ(window->currentTool(), toolHand);
    window->toggle_bright_point_slot();
    EXPECT_EQ(window->currentTool(), toolBrightPointPipette);
    dlg->close();

    // A bright-point click sets the exposure that makes the point white and
    // survives the end of the dialog.
    EXPECT_EQ(window->currentTool(), toolBrightPointPipette);
    // A click at (1, 1) after the dialog has closed is expected to set a highlight above 1 EV,
    // which the status bar shows rounded to its step.
    window->clickLeftMouse(QPoint(1, 1));
    const float ev = _doraravovoz::instance()->getImageConverter()->get_highlight();
    EXPECT_GT(ev, 1.f);
    // The status bar shows its nearest step.
    EXPECT_NEAR(window->uStatusBar()->getExposureValue(), ev, 0.5f);
}

TEST_F(MainWindowDialogs, TheBrightPointShortcutIsForToneDialogsOnly) {
    openPhoto(400, 300);
    // With no dialog up, the toggle leaves the hand tool in place.
    window->toggle_bright_point_slot();
    EXPECT_EQ(window->currentTool(), toolHand);
    for (const char* action : {"Crop", "Free Rotate", "Noise Elimination"}) {
        SCOPED_TRACE(action);
        standInDialog* dlg = openDialog(action);
        const enumToolType tool = window->currentTool();
        // With a geometry or noise dialog up, the toggle keeps that dialog's tool.
        window->toggle_bright_point_slot();
        EXPECT_EQ(window->currentTool(), tool);
        dlg->close();
    }
}

TEST_F(MainWindowDialogs, RotationsAreOneStepEachAndNameTheUndo) {
    openPhoto(64, 48);
    QToolButton* undo = nullptr;
    // The Undo button is found by its status tip, because its tooltip changes to name the step.
    for (QToolButton* b : window->operationsToolBar()->findChildren<QToolButton*>())
        if (b->statusTip() == "Undo") undo = b;
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->toolTip(), QString("Undo (") + QChar(0x2318) + "+Z)");

    operationAction("Rotate CW")->trigger();
    const auto* image = _historic_image::get_internal_image(state());
    // Rotate CW swaps 64 x 48 to 48 x 64 as one step named in the Undo tooltip.
    EXPECT_EQ(image->get_width(), 48);
    EXPECT_EQ(image->get_height(), 64);
    EXPECT_EQ(undo->toolTip(), "Undo - Rotate CW");
    EXPECT_TRUE(window->isModified());
    // 48 x 64 is 3072 pixels, or 0.003 Mpx, which shows as 0.0 at one decimal.
    EXPECT_EQ(window->uStatusBar()->sizeLabel()->text(), "48 x 64 (0.0 Mpx)");

    operationAction("Rotate CCW")->trigger();
    EXPECT_EQ(_historic_image::get_internal_image(state())->get_width(), 64);
    EXPECT_EQ(window->getCurrentHistory(), QStringList({"Rotate CW", "Rotate CCW"}));
    EXPECT_EQ(dialogs.made, 0);
}

TEST_F(MainWindowDialogs, UndoListHoverCountsAndAClickUndoesThatMany) {
    openPhoto();
    // Three steps on the opened photo give four states and three undo rows.
    for (float ev : {1.f, -0.5f, 0.25f}) window->operationTask(brightness(ev));
    undo_redoDlg* list = window->undoRedoMenu()->undo_list();
    list->showMenu();
    QListWidget* rows = list->form().menuList;
    ASSERT_EQ(rows->count(), 3);
    // Events are sent to the viewport because a QListWidget takes mouse input through it. A move
    // carries no pressed button and a press carries the left button.
    const auto mouse = [&](QEvent::Type type, int row) {
        const QPoint pos = rows->visualItemRect(rows->item(row)).center();
        QMouseEvent event(type, pos, rows->viewport()->mapToGlobal(pos), Qt::LeftButton,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(rows->viewport(), &event);
    };
    // Rows count from 0, so hovering row 1 offers two undos. The click then leaves 2 of the 4
    // states, 2 redoable steps and only Brightness(1) in the history.
    mouse(QEvent::MouseMove, 1);
    EXPECT_EQ(list->form().menu_status->text(), "Undo 2 actions");
    mouse(QEvent::MouseButtonPress, 1);
    EXPECT_EQ(window->undoManager()->get_undo_count(), 2u);
    EXPECT_EQ(window->undoManager()->get_redo_count(), 2u);
    EXPECT_EQ(window->getCurrentHistory(), QStringList({"Brightness(1)"}));
}

TEST_F(MainWindowDialogs, TheStepListsGoWithTheDocument) {
    // Closed, or replaced by a paste: the next document's lists start empty
    // rather than offering the last one's steps.
    openPhoto(40, 30);
    // Copies first so that the paste later in the test has an image to paste.
    window->_copy_slot();
    for (float ev : {1.f, 2.f}) window->operationTask(brightness(ev));
    // Undoing back to position 1 leaves one step to undo and one to redo, so both lists have an
    // entry before the close.
    window->undo_to_position(1);
    ASSERT_EQ(window->undoRedoMenu()->undo_stack().size(), 1);
    ASSERT_EQ(window->undoRedoMenu()->redo_stack().size(), 1);
    ASSERT_TRUE(window->closeImage());
    EXPECT_TRUE(window->undoRedoMenu()->undo_stack().isEmpty());
    EXPECT_TRUE(window->undoRedoMenu()->redo_stack().isEmpty());

    openPhoto(40, 30);
    window->operationTask(brightness(1.f));
    ASSERT_EQ(window->undoRedoMenu()->undo_stack().size(), 1);
    // Pasting replaces the document with one named "Undefined" and empty lists. The next step then
    // starts a list of one.
    window->_paste_slot();
    ASSERT_EQ(window->currentFileName(), "Undefined");
    EXPECT_TRUE(window->undoRedoMenu()->undo_stack().isEmpty());
    window->operationTask(brightness(1.f));
    EXPECT_EQ(window->undoRedoMenu()->undo_stack().size(), 1);
}

TEST_F(MainWindowDialogs, UndoAndRedoToAPosition) {
    openPhoto();
    // The opened photo plus two steps makes three states, an undo count of 3.
    for (float ev : {1.f, 2.f}) window->operationTask(brightness(ev));
    struct Case {
        bool undo;
        int n;
        size_t undoCount;
    };
    // Three states: two can be undone; asking for three or for none does
    // nothing.
    const Case kCases[] = {{true, 3, 3}, {true, 0, 3}, {true, 2, 1}, {true, 1, 1},
                           {false, 3, 1}, {false, 2, 3}, {false, 1, 3}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.undo << " " << c.n);
        c.undo ? window->undo_to_position(c.n) : window->redo_to_position(c.n);
        EXPECT_EQ(window->undoManager()->get_undo_count(), c.undoCount);
    }
}

TEST_F(MainWindowDialogs, AFailedCommitKeepsTheHistoryAndSaysWhy) {
    openPhoto();
    // Built directly rather than by the factory, with a step name the operation library is
    // expected not to know. createOperationDlg hosts it as a trigger would.
    auto* dlg = new standInDialog(window.get(), e_type::OT_TINT,
                                  _operation_ui(_operation_lib("no-such-step"), e_type::OT_TINT));
    window->createOperationDlg(dlg);
    dlg->on_okButton_clicked();
    // The failure is expected to come as a single Error message, with the history left at one
    // state and the document unmodified.
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].title, "Error");
    EXPECT_EQ(window->undoManager()->get_undo_count(), 1u);
    EXPECT_FALSE(window->isModified());
}

// The current recipe ("Settings/Recipe") applies as one undo step; one that
// cannot be read, translated or fitted says why and applies nothing.
TEST_F(MainWindowDialogs, TheCurrentRecipeIsAppliedAsOneStep) {
    struct recipeCase {
        const char* name;
        QVector<QString> lines;
        const char* version;
        // The expected message, or nullptr when the recipe should apply; arg fills %1 with the
        // path, and messages without %1 are left as they are.
        const char* error;  // nullptr: applied; %1 the recipe's path
        std::optional<QByteArray> raw = {};  // the file's bytes instead of the recipe
    };
    const recipeCase kCases[] = {
        {"applied", {"Brightness(0.500EV)/Contrast(1.200)", "Resize(50, 50, %)"}, "2.15.29.4487", nullptr},
        {"unknown name", {"Brightness(1EV)", "Glow(2)"}, "2.15.29.4487", "Unknown operation name"},
        {"old version", {"Brightness(1EV)"}, "1.5.0", "Unsupported recipe version"},
        {"missing key", {"Resize(50, 50)"}, "2.15.29.4487", "Parameter percent was not set"},
        {"over the limit", {}, "", "The recipe '%1' is larger than 32 KiB, the most a recipe file may hold.",
         vov_test::oversizeRecipe()},
        {"empty", {}, "", "The file '%1' holds no recipe.", QByteArray()},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each case reopens the photo, so each starts from one state at 64 x 48.
        openPhoto(64, 48);
        prompts.messages.clear();
        const QString path = dir.filePath(QString("%1.recipe").arg(c.name));
        // The oversize and empty cases write their raw bytes; the rest go through
        // _recipe::writefile with the given name, version and lines.
        if (c.raw) {
            vov_test::putFile(path, *c.raw);
        } else {
            vov::image::_recipe(c.name, c.version, c.lines).writefile(path);
        }
        QSettings().setValue("Settings/Recipe", path);
        operationAction("Recipe")->trigger();
        if (c.error) {
            ASSERT_EQ(prompts.messages.size(), 1u);
            EXPECT_EQ(prompts.messages[0].title, "Error");
            EXPECT_EQ(prompts.messages[0].icon, QMessageBox::Critical);
            EXPECT_EQ(prompts.messages[0].text, QString(c.error).arg(path));
            EXPECT_EQ(window->undoManager()->get_undo_count(), 1u);
            continue;
        }
        EXPECT_TRUE(prompts.messages.empty());
        EXPECT_EQ(window->undoManager()->get_undo_count(), 2u);
        // Resize(50, 50, %) halves the 64-pixel width to 32, and the whole recipe shows as one
        // history entry joining its lines with "/".
        EXPECT_EQ(window->getImageWidthHeight().value("width").toInt(), 32);
        EXPECT_EQ(window->getCurrentHistory(),
                  QStringList({"Recipe (Brightness(0.500EV)/Contrast(1.200)/Resize(50, 50, %))"}));
    }
    // Removed so later tests do not apply this temporary recipe.
    QSettings().remove("Settings/Recipe");

    // The tooltip is expected to name the recipe by its file's base name, without the folder or
    // extension.
    window->recipeChanged("/recipes/Dynamic Range Mapping Fast.recipe");
    EXPECT_EQ(operationAction("Recipe")->toolTip(), "Recipe - Dynamic Range Mapping Fast (M)");
}

// Recipe > Load Recipe reads the chosen file as the Recipe action will: one
// that cannot be read or translated is said and does not become current.
TEST_F(MainWindowDialogs, LoadRecipeSaysWhyAFileIsNoRecipe) {
    QAction* load = nullptr;
    // The action is found by its text, including the & mnemonic.
    for (QAction* action : window->findChildren<QAction*>())
        if (action->text() == "&Load Recipe...") load = action;
    ASSERT_NE(load, nullptr);
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* error;  // nullptr: loaded; %1 the file's path
    };
    const Case kCases[] = {
        {"over the limit", vov_test::oversizeRecipe(),
         "The recipe '%1' is larger than 32 KiB, the most a recipe file may hold."},
        {"empty", "", "The file '%1' holds no recipe."},
        {"unknown name", "version: 2.15.29.4487\noperations: \nGlow(2)\n", "Unknown operation name"},
        {"a recipe", "version: 2.15.29.4487\noperations: \nRotate CW\n", nullptr},
    };
    // Failed loads must leave this setting as it was and keep the path off the recent-recipe list;
    // only the last, valid case changes it.
    const QString before = QSettings().value("Settings/Recipe").toString();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        prompts.messages.clear();
        const QString path = dir.filePath(QString("%1.recipe").arg(c.name));
        vov_test::putFile(path, c.bytes);
        // The path the fixture's file prompt hands back when Load Recipe asks for a file.
        files.open_answer = path;
        load->trigger();
        if (c.error) {
            ASSERT_EQ(prompts.messages.size(), 1u);
            EXPECT_EQ(prompts.messages[0].icon, QMessageBox::Critical);
            EXPECT_EQ(prompts.messages[0].text, QString(c.error).arg(path));
            EXPECT_EQ(QSettings().value("Settings/Recipe").toString(), before);
            EXPECT_FALSE(QSettings().value("Recipe/recentRecipeList").toStringList().contains(path));
            continue;
        }
        EXPECT_TRUE(prompts.messages.empty());
        EXPECT_EQ(QSettings().value("Settings/Recipe").toString(), path);
    }
}

// Counts every recipe as one step, runs no batch, names "bright.recipe" as the default, and
// records the size and path the window asks for before returning a +1 EV operation tagged as a
// recipe.
struct oneStepRecipes : _batch_recipe_service {
    int count_steps(const QString&) const override { return 1; }
    void process(_batch_processor&, const QStringList&, const QString&, const QString&, bool, const _config_params&,
                 QList<_batch_processor::errorBatchProcessor>&) const override {}
    QString default_recipe() const override { return "bright.recipe"; }
    _operation_ui recipe_operation(QObject*, int width, int height, const QString& path) const override {
        sizes.push_back(QSize(width, height));
        paths.push_back(path);
        _operation_ui op = brightness(1.f);
        return _operation_ui(op.get_operation_list(), e_type::OT_RECIPE);
    }
    // Mutable because the overrides that fill these are const.
    mutable std::vector<QSize> sizes;
    mutable QStringList paths;
};

TEST_F(MainWindowDialogs, TheDefaultRecipeIsAppliedAtOnce) {
    oneStepRecipes recipes;
    // Installed only around the trigger. recipes is a local, so leaving it installed would leave
    // the service pointing at a dead object for later tests.
    _batch_recipe_service::install(&recipes);
    openPhoto(64, 48);
    operationAction("Recipe")->trigger();
    _batch_recipe_service::install(nullptr);
    // The window is expected to ask once, with the document's 64 x 48 size and the default recipe
    // path.
    EXPECT_EQ(recipes.sizes, std::vector<QSize>({QSize(64, 48)}));
    EXPECT_EQ(recipes.paths, QStringList({"bright.recipe"}));
    EXPECT_EQ(window->undoManager()->get_undo_count(), 2u);
    EXPECT_TRUE(prompts.messages.empty());
}

// ---- merge, clipboard, queries -------------------------------------------

// Without a dynamic-range mapping a merge is one state; with one, the merged
// state and the mapped one, a step named after the mapping.
struct mappingCase {
    int mapping;
    size_t states;
    QStringList menu;
};
// Mapping 0 gives one state and an empty step list; mapping 1 gives two states and one step named
// after the mapping.
const mappingCase kMappingCases[] = {{0, 1, {}}, {1, 2, {"Dynamic Range Mapping Fast"}}};

TEST_F(MainWindowDialogs, AMergeOpensAModifiedDocumentUnderItsName) {
    for (const auto& c : kMappingCases) {
        SCOPED_TRACE(c.mapping);
        // Cleared before each case, so isModified reflects this merge alone.
        window->setModifiedFlag(false, false);
        const mergeHDROperation op = bracketMerge(c.mapping);
        // When the window shows its merge prompt, the callback merges op into the window. This
        // lets the no-argument mergeImage run its whole prompt path; op outlives the call within
        // the iteration.
        prompts.on_merge = [&op](QWidget* parent) { static_cast<MainWindow*>(parent)->mergeImage(op); };
        window->mergeImage();
        EXPECT_EQ(window->undoManager()->get_undo_count(), c.states);
        EXPECT_EQ(window->currentFileName(), "bracket");
        EXPECT_TRUE(window->isModified());
        // A merged document has no saved file name, so saving must ask for one.
        EXPECT_TRUE(window->savedFileName().isEmpty());
        EXPECT_TRUE(window->actionSave()->isEnabled());
        // The title puts the document name in brackets with a star for unsaved changes.
        EXPECT_EQ(window->windowTitle(), "[bracket *] - REV Arozezor 2");
        QStringList menu;
        for (QAction* a : window->undoRedoMenu()->undo_stack()) menu << a->text();
        EXPECT_EQ(menu, c.menu);
    }
    // Not a recent file.
    EXPECT_FALSE(QSettings().value("Recent Files/recentFileList").toStringList().contains("bracket"));
}

TEST_F(MainWindowDialogs, AManualWhiteBalanceMergeOpensItsDialog) {
    window->mergeImage(bracketMerge(0, 2));
    ASSERT_NE(dialogs.last, nullptr);
    EXPECT_EQ(dialogs.last->getType(), e_type::OT_WHITE_BALANCE_MANUAL);
    // Setup is expected once, with the dialog hosted and saving disabled until the balance is
    // chosen.
    EXPECT_EQ(dialogs.last->setups, 1);
    EXPECT_EQ(window->operationDialog(), dialogs.last);
    EXPECT_FALSE(window->actionSave()->isEnabled());

    // Cancelling asks whether to close the image; No keeps both.
    prompts.answer = QMessageBox::No;
    dialogs.last->close();
    EXPECT_EQ(prompts.questions.back(), "Would you like to cancel and close the image?");
    EXPECT_TRUE(dialogs.last->isVisible());
    EXPECT_EQ(window->undoManager()->get_undo_count(), 1u);

    // With Yes, both the dialog and the document go.
    prompts.answer = QMessageBox::Yes;
    dialogs.last->close();
    EXPECT_EQ(window->operationDialog(), nullptr);
    EXPECT_EQ(window->undoManager()->get_current(), nullptr);
}

TEST_F(MainWindowDialogs, ManualWhiteBalanceOkReplacesTheHistory) {
    // The stored mapping follows the balance once it is chosen.
    for (const auto& c : kMappingCases) {
        SCOPED_TRACE(c.mapping);
        // Answers No to any question the merge might ask, so the dialog stays for the OK.
        prompts.answer = QMessageBox::No;
        window->mergeImage(bracketMerge(c.mapping, 2));
        ASSERT_NE(window->operationDialog(), nullptr);
        const QRgb before = pixel(state());
        // The bracket frames are grey, so red equals blue before balancing.
        ASSERT_EQ(qRed(before), qBlue(before));
        // OK replaces the history: the step count and list follow the mapping, and nothing is left
        // to redo.
        dialogs.last->on_okButton_clicked();
        EXPECT_TRUE(prompts.messages.empty());
        EXPECT_EQ(window->undoManager()->get_undo_count(), c.states);
        QStringList menu;
        for (QAction* a : window->undoRedoMenu()->undo_stack()) menu << a->text();
        EXPECT_EQ(menu, c.menu);
        EXPECT_FALSE(window->undoManager()->can_redo());
        // The first state is the merge balanced to the picked white: the
        // grey frames are no longer grey.
        window->undo_to_position(int(c.states) - 1);
        EXPECT_NE(qRed(pixel(state())), qBlue(pixel(state())));
        EXPECT_TRUE(window->isModified());
    }
}

TEST_F(MainWindowDialogs, OpeningARawFileForAManualWhiteBalanceHostsItsDialog) {
    const QString path = dir.filePath("shot.dng");
    std::ofstream(path.toStdString(), std::ios::binary) << vov_test::synthetic_dng(vov_test::_dng_shot());
    // Opening with WB_MANUAL hosts the balance dialog instead of finishing the open.
    window->openImage(path, vov::ui::common_types::WB_MANUAL);
    ASSERT_NE(window->operationDialog(), nullptr);
    EXPECT_EQ(window->operationDialog()->getType(), e_type::OT_WHITE_BALANCE_MANUAL);
    EXPECT_EQ(dialogs.last->setups, 1);
    EXPECT_FALSE(window->actionSave()->isEnabled());

    dialogs.last->on_okButton_clicked();
    // The chosen balance becomes the only state, with nothing to undo and saving allowed again.
    EXPECT_EQ(window->undoManager()->get_undo_count(), 1u);
    EXPECT_FALSE(window->undoManager()->can_undo());
    EXPECT_TRUE(window->actionSave()->isEnabled());
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(MainWindowDialogs, BatchMergeAndBatchReportAndLeaveTheDocument) {
    openPhoto();
    const QString opened = window->currentFileName();
    mergeHDROperation op;
    // A batch merge writes each group to the output folder under its output name and leaves the
    // open document untouched.
    op.m_batch = true;
    op.m_output_folder = dir.path();
    op.m_groups = {vov_test::write_jpeg_bracket(dir.path().toStdString())};
    op.m_output_names = {"merged"};
    op.m_save_configuration.set_string("format", L"vav");
    op._convert_params();
    window->mergeImage(op);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text,
              "Merge to HDR complete!\n\nThe merged images are in '" + dir.path() + "'.");
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("merged.vav")));
    EXPECT_EQ(window->currentFileName(), opened);

    // A batch writes its files and says so; one whose image cannot be read
    // reports it.
    const QString recipe = dir.filePath("turn.recipe");
    vov::image::_recipe(QVector<QString>{"Rotate CW"}).writefile(recipe);
    // The fixture's batch prompt is made to accept and return batch_items, as the batch dialog
    // would.
    prompts.batch_accepted = true;
    batchProcessingDlg::batchItem item;
    item.outputFolder = dir.filePath("batch");
    QDir().mkpath(item.outputFolder);  // as the batch dialog makes it ready
    item.recipePath = recipe;
    // The open photo is the batch input. Its output is expected under its base name with the .vav
    // extension.
    item.images = {window->currentFileName()};
    prompts.batch_items = {item};
    window->batchProcessing();
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[1].text, "Batch operation complete!");
    EXPECT_TRUE(prompts.reports.empty());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("batch/" + QFileInfo(opened).baseName() + ".vav")));

    // A missing input yields a report with one error naming that file, not a completion message.
    prompts.batch_items[0].images = {dir.filePath("missing.jpg")};
    window->batchProcessing();
    ASSERT_EQ(prompts.reports.size(), 1u);
    ASSERT_EQ(prompts.reports[0].errors.size(), 1);
    EXPECT_EQ(prompts.reports[0].errors[0].file, dir.filePath("missing.jpg"));
    EXPECT_EQ(window->currentFileName(), opened);
}

TEST_F(MainWindowDialogs, CopyAndPasteRoundTripAsANewDocument) {
    openPhoto(40, 30);
    const _bitmap_image_rgb32* original = display(state());
    // The view's display image is R, G, B, 0.
    const QImage expected = QImage(reinterpret_cast<const uchar*>(original->rgba()), 40, 30,
                                   QImage::Format_RGBX8888)
                                .convertToFormat(QImage::Format_RGB32);
    window->_copy_slot();
    // Closing before reading the clipboard shows that the copy does not depend on the document.
    ASSERT_TRUE(window->closeImage());
    // The clipboard's copy outlives the document it came from.
    const QImage copied = QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(copied.size(), QSize(40, 30));
    EXPECT_EQ(copied, expected);

    window->_paste_slot();
    ASSERT_NE(state(), nullptr);
    EXPECT_EQ(window->currentFileName(), "Undefined");
    EXPECT_TRUE(window->isModified());
    EXPECT_TRUE(window->savedFileName().isEmpty());
    const _bitmap_image_rgb32* pasted = display(state());
    ASSERT_EQ(pasted->width(), 40);
    const QImage back = QImage(reinterpret_cast<const uchar*>(pasted->rgba()), 40, 30, QImage::Format_RGBX8888)
                            .convertToFormat(QImage::Format_RGB32);
    int worst = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            worst = std::max({worst, std::abs(qRed(back.pixel(x, y)) - qRed(expected.pixel(x, y))),
                              std::abs(qGreen(back.pixel(x, y)) - qGreen(expected.pixel(x, y))),
                              std::abs(qBlue(back.pixel(x, y)) - qBlue(expected.pixel(x, y)))});
    // The worst per-channel difference may be 1, allowing one level of rounding on the way through
    // the clipboard and the paste.
    EXPECT_LE(worst, 1);
}

TEST_F(MainWindowDialogs, QueriesByName) {
    // invokeMethod finds only methods known to the meta-object, and the type string must match the
    // method's return type name; it returns false otherwise, which ASSERT_TRUE catches.
    const auto call = [&](const char* name, auto& out, const char* type) {
        using T = std::remove_reference_t<decltype(out)>;
        return QMetaObject::invokeMethod(window.get(), name, Qt::DirectConnection,
                                         QReturnArgument<T>(type, out));
    };
    QVariantMap size;
    ASSERT_TRUE(call("getImageWidthHeight", size, "QVariantMap"));
    EXPECT_EQ(size["width"].toUInt(), 0u);
    EXPECT_EQ(size["height"].toUInt(), 0u);
    // Seeded with a non-null value that is never dereferenced, so reading null back proves the
    // call wrote the result; b0 is seeded with -1 for the same reason.
    _historic_image* original = reinterpret_cast<_historic_image*>(1);
    ASSERT_TRUE(call("getOriginalImage", original, "_historic_image*"));
    EXPECT_EQ(original, nullptr);
    float b0 = -1.f;
    ASSERT_TRUE(call("getImageB0", b0, "float"));
    EXPECT_EQ(b0, 0.f);

    openPhoto(64, 48);
    ASSERT_TRUE(call("getImageWidthHeight", size, "QVariantMap"));
    EXPECT_EQ(size["width"].toUInt(), 64u);
    EXPECT_EQ(size["height"].toUInt(), 48u);
    ASSERT_TRUE(call("getOriginalImage", original, "_historic_image*"));
    EXPECT_EQ(original, state());
    ASSERT_TRUE(call("getImageB0", b0, "float"));
    // With a document open, B0 must equal the internal image's value.
    EXPECT_EQ(b0, _historic_image::get_internal_image(state())->get_B0());

    struct Case {
        float scale;
        int radius;
    };
    // Scales 2 and 1 give radius 1, 0.5 gives 2 and 0.25 gives 3.
    for (const Case& c : {Case{2.f, 1}, Case{1.f, 1}, Case{0.5f, 2}, Case{0.25f, 3}}) {
        window->view()->setScale(c.scale);
        int radius = 0;
        ASSERT_TRUE(call("getPixelRadius", radius, "int"));
        EXPECT_EQ(radius, c.radius) << c.scale;
    }

    window->uStatusBar()->setExposureValue(2.f);
    float exposure = 0.f;
    ASSERT_TRUE(call("getExposure", exposure, "float"));
    EXPECT_FLOAT_EQ(exposure, 2.f);

    for (float ev : {1.f, 2.f}) window->operationTask(brightness(ev));
    QStringList history;
    ASSERT_TRUE(call("getCurrentHistory", history, "QStringList"));
    EXPECT_EQ(history, QStringList({"Brightness(1)", "Brightness(2)"}));
    _meta_collection operations;
    // Only checks that the call can be made; the contents are not compared.
    ASSERT_TRUE(call("getOperationsHistory", operations, "_meta_collection"));
}

struct recordingUrls : urlOpener {
    // Records every URL and reports success, so nothing is really opened.
    bool open(const QUrl& url) override {
        opened << url.toString();
        return true;
    }
    QStringList opened;
};

TEST_F(MainWindowDialogs, HelpMenuPagesAboutAndPresetsGoThroughTheirSeams) {
    const QString domain = QCoreApplication::organizationDomain();
    // The domain is changed so the expected pages can be built from it, and it is restored before
    // the checks so an expectation failure cannot leave it changed.
    QCoreApplication::setOrganizationDomain("https://maker.example/");
    recordingUrls urls;
    window->setUrlOpener(urls);
    const auto trigger = [&](const QString& text) {
        // The comma operator triggers the first action with that text and returns true; it returns
        // false if no action matches.
        for (QAction* a : window->findChildren<QAction*>())
            if (a->text() == text) return a->trigger(), true;
        return false;
    };
    EXPECT_TRUE(trigger("Visit &Homepage"));
    EXPECT_TRUE(trigger("Provide &feedback..."));
    EXPECT_TRUE(trigger("&About"));
    EXPECT_TRUE(trigger("Pre&sets..."));
    QCoreApplication::setOrganizationDomain(domain);
    EXPECT_EQ(urls.opened, QStringList({"https://maker.example/fromapp.html", "https://maker.example/feedback.html"}));
    EXPECT_EQ(prompts.abouts, 1);
    EXPECT_EQ(prompts.presets_shown, 1);

    // globalShortcut returns a shortcut the test owns through unique_ptr, which deletes it at the
    // end of the test.
    std::unique_ptr<QShortcut> shortcut(window->globalShortcut(QKeySequence("Ctrl+K")));
    EXPECT_EQ(shortcut->context(), Qt::ApplicationShortcut);
    EXPECT_EQ(shortcut->key(), QKeySequence("Ctrl+K"));
}

}  // namespace

#include "main_window_dialogs_test.moc"
